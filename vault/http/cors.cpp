/*
 * Matches a request's Origin against a fixed list and builds the CORS headers for its answer.
 */
#include "http/cors.h"

#include <algorithm>

namespace mossgate::vault {

CorsPolicy::CorsPolicy(std::vector<std::string> allowedOrigins)
    : allowed_(std::move(allowedOrigins)) {}

std::vector<std::string> CorsPolicy::defaultOrigins(bool emulatorMode) {
  if (emulatorMode)
    return {"mossgate://localhost", "http://localhost:5173"};
  return {"mossgate://localhost"};
}

bool CorsPolicy::allows(const std::string& origin) const {
  // Compares the whole string, case included, so the same host on another port is another origin.
  return !origin.empty() && std::ranges::find(allowed_, origin) != allowed_.end();
}

HeaderList CorsPolicy::answerHeaders(const std::string& origin) const {
  // Vary: the answer differs by Origin, so caches must not share it.
  if (!allows(origin))
    return {{"Vary", "Origin"}};
  // Echoes the one origin that matched, since this header cannot carry a list.
  return {{"Access-Control-Allow-Origin", origin}, {"Vary", "Origin"}};
}

HeaderList CorsPolicy::preflightHeaders() {
  // A browser may reuse this preflight answer for up to 600 seconds, or ten minutes.
  return {{"Access-Control-Allow-Methods", "GET, POST, DELETE"},
          {"Access-Control-Allow-Headers", "Content-Type, Authorization, Idempotency-Key"},
          {"Access-Control-Max-Age", "600"}};
}

} // namespace mossgate::vault
