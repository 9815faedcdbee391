/*
 * Reads the paging values of an event query, handing on the starting point as given and keeping
 * the default size when no limit is sent.
 */
#include "service/event_page.h"

#include <charconv>

namespace mossgate::vault {

Result<EventPage, Failure> readEventPage(const std::string& before, const std::string& limit) {
  EventPage page;
  page.before = before;
  if (limit.empty())
    return page;
  std::size_t value = 0;
  const auto* end = limit.data() + limit.size();
  const auto [ptr, ec] = std::from_chars(limit.data(), end, value);
  // Parsing stops at the first character that is not a digit, so "20x" is caught by the pointer
  // test, and a number too big for the type by the error code.
  if (ec != std::errc() || ptr != end || value < 1 || value > largestEventPage) {
    return badInput("invalid-limit", "Ask for 1 to 200 events at a time.");
  }
  page.limit = value;
  return page;
}

} // namespace mossgate::vault
