#include "http/request_log.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <unistd.h>

namespace mossgate::vault {
namespace {

// Methods are HTTP tokens, already checked by the parser; the bound only
// keeps a made-up method from stretching the line.
constexpr std::size_t maxMethodLength = 16;

std::string_view boundedMethod(std::string_view method) {
  return method.empty() ? std::string_view("-") : method.substr(0, maxMethodLength);
}

} // namespace

std::string formatRequestLine(const RequestLogEntry& entry) {
  using namespace std::chrono;
  const auto sinceEpoch = duration_cast<milliseconds>(entry.arrived.time_since_epoch()).count();
  const auto seconds = static_cast<std::time_t>(sinceEpoch / 1000);
  std::tm utc{};
  ::gmtime_r(&seconds, &utc);
  const std::string_view method = boundedMethod(entry.method);
  const double ms = duration<double, std::milli>(entry.took).count();
  std::array<char, 512> line{};
  const int length = std::snprintf(
      line.data(), line.size(),
      "time=%04d-%02d-%02dT%02d:%02d:%02d.%03dZ id=%.*s method=%.*s route=%.*s status=%d "
      "ms=%.2f\n",
      utc.tm_year + 1900, utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec,
      static_cast<int>(sinceEpoch % 1000), static_cast<int>(entry.id.size()), entry.id.data(),
      static_cast<int>(method.size()), method.data(), static_cast<int>(entry.route.size()),
      entry.route.data(), entry.status, ms);
  if (length < 0)
    return {};
  return {line.data(), std::min(static_cast<std::size_t>(length), line.size() - 1)};
}

RequestLog::RequestLog(int fd, std::string processTag) : fd_(fd), tag_(std::move(processTag)) {}

std::string RequestLog::randomTag(RandomSource& random) {
  static constexpr std::string_view digits = "0123456789abcdef";
  std::string tag;
  for (const std::uint8_t byte : random.bytes(6)) {
    tag += digits[byte >> 4U];
    tag += digits[byte & 0x0fU];
  }
  return tag;
}

std::string RequestLog::nextId() {
  return tag_ + '-' + std::to_string(count_.fetch_add(1, std::memory_order_relaxed) + 1);
}

void RequestLog::write(const RequestLogEntry& entry) const {
  const std::string line = formatRequestLine(entry);
  // One write(2) of a short line: lines of concurrent requests never mix,
  // and no lock is held while the line goes out.
  ssize_t written = 0;
  do {
    written = ::write(fd_, line.data(), line.size());
  } while (written < 0 && errno == EINTR);
}

} // namespace mossgate::vault
