// Which page of events GET "/events" asks for: "?before=ID&limit=N".
#pragma once

#include "service/outcome.h"

#include <cstddef>
#include <string>

namespace mossgate::vault {

inline constexpr std::size_t defaultEventPage = 60;
inline constexpr std::size_t largestEventPage = 200;

struct EventPage {
  std::string before; // the id of the event the page ends before; empty for the newest
  std::size_t limit = defaultEventPage;
};

/** The page from the query's texts; 400 for a limit that is not a whole number from 1 to 200. */
Result<EventPage, Failure> readEventPage(const std::string& before, const std::string& limit);

} // namespace mossgate::vault
