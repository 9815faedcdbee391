/*
 * Starts a POSIX thread with a given stack size and joins it on destruction. The callable moves to
 * the heap, and its ownership passes to the new thread once that thread exists. Destroying the
 * object therefore blocks until the callable returns.
 */
#include "core/sized_thread.h"

#include <memory>
#include <stdexcept>
#include <string.h>
#include <string>

namespace mossgate::vault {
namespace {

void* runThread(void* argument) {
  // Takes ownership, so the callable is freed on this thread when it finishes.
  const std::unique_ptr<std::function<void()>> run(static_cast<std::function<void()>*>(argument));
  (*run)();
  return nullptr;
}

/** Owns a pthread_attr_t for the duration of one start. */
class ThreadAttributes {
public:
  ThreadAttributes() { ::pthread_attr_init(&attributes_); }
  ThreadAttributes(const ThreadAttributes&) = delete;
  ThreadAttributes& operator=(const ThreadAttributes&) = delete;
  ~ThreadAttributes() { ::pthread_attr_destroy(&attributes_); }
  pthread_attr_t* get() { return &attributes_; }

private:
  pthread_attr_t attributes_{};
};

} // namespace

SizedThread::SizedThread(std::size_t stackBytes, std::function<void()> run) {
  ThreadAttributes attributes;
  // The pthread calls return their error number instead of setting errno.
  if (const int failed = ::pthread_attr_setstacksize(attributes.get(), stackBytes); failed != 0)
    throw std::runtime_error(std::string("cannot set a thread's stack size: ") + strerror(failed));
  auto owned = std::make_unique<std::function<void()>>(std::move(run));
  if (const int failed = ::pthread_create(&thread_, attributes.get(), runThread, owned.get());
      failed != 0) {
    throw std::runtime_error(std::string("cannot start a thread: ") + strerror(failed));
  }
  // Only after a successful start: on failure the pointer still frees the callable. The thread may
  // already have deleted it, so it must not be used here.
  owned.release(); // the thread owns it now
  joinable_ = true;
}

SizedThread::SizedThread(SizedThread&& other) noexcept
    : thread_(other.thread_), joinable_(other.joinable_) {
  // Leaves one object to join the thread; joining twice is undefined.
  other.joinable_ = false;
}

SizedThread::~SizedThread() {
  if (joinable_)
    ::pthread_join(thread_, nullptr);
}

} // namespace mossgate::vault
