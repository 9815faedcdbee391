// One line per answered request on standard error (journald keeps it), in
// logfmt so that grep and journalctl's field filters read it as it is:
//
//   time=2026-12-15T20:30:00.123Z id=5f1c9a0e2b7d-42 method=GET route=/api/accounts/:id/code
//   status=200 ms=1.37
//
// Only the route's template is written, never the path as sent (it carries
// account ids), its query, a header or the body: tokens, addresses and
// secrets travel in exactly those.
#pragma once

#include "crypto/random.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

namespace mossgate::vault {

struct RequestLogEntry {
  std::chrono::system_clock::time_point arrived;
  std::string_view id;
  std::string_view method; // as the client sent it; "-" when it was never read
  std::string_view route;  // the route's template, "-" when none was reached
  int status = 0;
  std::chrono::steady_clock::duration took{};
};

/** The entry as one logfmt line, newline included. */
std::string formatRequestLine(const RequestLogEntry& entry);

/** Hands out request ids and writes the lines, each with a single write(2). */
class RequestLog {
public:
  /** `processTag` starts every id, so that the ids of several instances never collide. */
  RequestLog(int fd, std::string processTag);

  /** A random tag for one process: 12 hex digits. */
  static std::string randomTag(RandomSource& random);

  /** "<tag>-<n>", n counting this process's requests from 1. */
  std::string nextId();
  /** Writes the line; a line that cannot be written is dropped, the answer still goes out. */
  void write(const RequestLogEntry& entry) const;

private:
  int fd_;
  std::string tag_;
  std::atomic<std::uint64_t> count_{0};
};

} // namespace mossgate::vault
