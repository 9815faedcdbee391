/*
 * Checks the request log's lines and ids: an entry with fixed values is formatted and compared as
 * text, and a predictable random source makes the process tag known in advance.
 */
#include "http/request_log.h"

#include <gtest/gtest.h>
#include <regex>

namespace mossgate::vault {
namespace {

using namespace std::chrono_literals;

// Counts up from 0xa0, so six bytes give the tag "a0a1a2a3a4a5".
class CountingRandom final : public RandomSource {
public:
  Bytes bytes(std::size_t count) override {
    Bytes out(count);
    for (auto& byte : out)
      byte = next_++;
    return out;
  }

private:
  std::uint8_t next_ = 0xa0;
};

RequestLogEntry entry(std::string_view method, std::string_view route) {
  // 2026-12-15T20:30:05.042Z
  const std::chrono::system_clock::time_point arrived{1'797'366'605'042ms};
  // 1,234,567 ns is 1.234567 ms, written with two decimals as 1.23.
  return {arrived, "0a1b2c3d4e5f-7", method, route, 200, 1'234'567ns};
}

TEST(RequestLog, WritesOneLogfmtLinePerRequest) {
  EXPECT_EQ(formatRequestLine(entry("GET", "/api/accounts/:id/code")),
            "time=2026-12-15T20:30:05.042Z id=0a1b2c3d4e5f-7 method=GET "
            "route=/api/accounts/:id/code status=200 ms=1.23\n");
}

TEST(RequestLog, KeepsAnUnreadOrMadeUpMethodShort) {
  // An empty method is written as "-", so the field never lacks a value.
  EXPECT_NE(formatRequestLine(entry("", "-")).find(" method=- route=- "), std::string::npos);
  // The expected text goes on with " route=" right after 16 letters, which proves the cut.
  const std::string line = formatRequestLine(entry(std::string(400, 'X'), "-"));
  EXPECT_NE(line.find(" method=" + std::string(16, 'X') + " route=- "), std::string::npos);
}

TEST(RequestLog, NumbersIdsAfterThisProcesssTag) {
  CountingRandom random;
  const std::string tag = RequestLog::randomTag(random);
  EXPECT_EQ(tag, "a0a1a2a3a4a5");
  RequestLog log(-1, tag);
  EXPECT_EQ(log.nextId(), "a0a1a2a3a4a5-1");
  EXPECT_EQ(log.nextId(), "a0a1a2a3a4a5-2");
  OsRandom os;
  EXPECT_TRUE(std::regex_match(RequestLog::randomTag(os), std::regex("[0-9a-f]{12}")));
}

} // namespace
} // namespace mossgate::vault
