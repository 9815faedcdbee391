// A counting semaphore that admits waiters in the order they came, handing a
// released slot straight to the longest waiter and waking only that one. The
// standard semaphore lets a releasing thread take its slot back at once, so
// under load some waiters starved for a hundred times the typical wait.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>

namespace mossgate::vault {

class FairSlots {
public:
  explicit FairSlots(std::uint64_t slots) : free_(slots) {}
  FairSlots(const FairSlots&) = delete;
  FairSlots& operator=(const FairSlots&) = delete;

  /** Holds one slot for a scope, taken in turn. */
  class Hold {
  public:
    explicit Hold(FairSlots& owner) : owner_(owner) { owner_.acquire(); }
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;
    ~Hold() { owner_.release(); }

  private:
    FairSlots& owner_;
  };

private:
  struct Waiter {
    std::condition_variable admitted;
    bool done = false;
  };

  void acquire() {
    std::unique_lock lock(mutex_);
    if (free_ > 0 && waiting_.empty()) {
      --free_;
      return;
    }
    Waiter me;
    waiting_.push_back(&me);
    me.admitted.wait(lock, [&] { return me.done; });
  }

  void release() {
    const std::lock_guard lock(mutex_);
    if (waiting_.empty()) {
      ++free_;
      return;
    }
    Waiter* next = waiting_.front();
    waiting_.pop_front();
    next->done = true;
    next->admitted.notify_one();
  }

  std::mutex mutex_;
  std::uint64_t free_;
  std::deque<Waiter*> waiting_;
};

} // namespace mossgate::vault
