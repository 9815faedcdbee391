// A thread whose stack size is chosen rather than inherited from the
// process's stack limit, which differs between a shell, systemd and a
// container: every thread that handles requests gets the same, known room.
#pragma once

#include <cstddef>
#include <functional>
#include <pthread.h>

namespace mossgate::vault {

class SizedThread {
public:
  /** Starts `run` on a thread with `stackBytes` of stack; throws if the thread cannot start. */
  SizedThread(std::size_t stackBytes, std::function<void()> run);
  SizedThread(const SizedThread&) = delete;
  SizedThread& operator=(const SizedThread&) = delete;
  SizedThread(SizedThread&& other) noexcept;
  SizedThread& operator=(SizedThread&&) = delete;
  /** Waits for the thread to end. */
  ~SizedThread();

private:
  pthread_t thread_{};
  bool joinable_ = false;
};

} // namespace mossgate::vault
