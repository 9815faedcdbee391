/*
 * Runs build_context on a short-lived thread with a larger stack and hands its result back through
 * an optional on the caller's stack.
 */
#include "app/context.hpp"

#include <cstring>
#include <optional>
#include <pthread.h>

namespace mossgate::app {
namespace {

constexpr std::size_t context_stack_bytes = std::size_t{8} * 1024 * 1024;

void* build_into(void* slot) {
  auto* result = static_cast<std::optional<Result<AppContext>>*>(slot);
  // An exception leaving a thread's start function would end the program, so it becomes an error
  // result here.
  try {
    result->emplace(build_context());
  } catch (const std::exception& error) {
    result->emplace(Error{error.what()});
  }
  return nullptr;
}

// pthread calls return their error number instead of setting errno, so it is passed in.
Error thread_error(int code) {
  return {"unable to create thread with 8MiB stack: " + std::string(std::strerror(code))};
}

} // namespace

Result<AppContext> build_context_on_large_stack() {
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  int code = pthread_attr_setstacksize(&attributes, context_stack_bytes);
  std::optional<Result<AppContext>> result;
  pthread_t thread{};
  if (code == 0) {
    code = pthread_create(&thread, &attributes, build_into, &result);
  }
  pthread_attr_destroy(&attributes);
  if (code != 0) {
    return thread_error(code);
  }
  pthread_setname_np(thread, "app-context"); // shown by debuggers and top -H
  // The join must come before result is read or goes out of scope. After it the optional holds a
  // value, since both paths of build_into fill it.
  pthread_join(thread, nullptr);
  if (!result->ok()) {
    return Error{"creating the generated application context failed: " + result->error()};
  }
  return std::move(*result);
}

} // namespace mossgate::app
