/*
 * Decides whether a grant is over, strips such grants from an account in memory, and checks the
 * end time that a request asks for, all against a clock reading the caller passes in.
 */
#include "service/access_end.h"

#include <algorithm>
#include <limits>

namespace mossgate::vault {

bool accessEnded(const Grant& grant, std::int64_t nowMs) {
  return grant.expiresAt && *grant.expiresAt <= nowMs;
}

void dropEndedAccess(Account& account, std::int64_t nowMs) {
  // Requests are matched by the email in the grant, so this pass must come before the grants are
  // erased: afterwards the ended emails would be lost.
  for (const Grant& grant : account.grants) {
    if (accessEnded(grant, nowMs))
      std::erase(account.credentialRequests, grant.email);
  }
  std::erase_if(account.grants, [&](const Grant& grant) { return accessEnded(grant, nowMs); });
}

Result<std::optional<std::int64_t>, Failure> accessEndField(const nlohmann::json& body,
                                                            std::int64_t nowMs) {
  const auto found = body.find("expiresAt");
  if (found == body.end() || found->is_null())
    return std::optional<std::int64_t>();
  // A value above the signed maximum, such as 2^63, counts as an integer too, but would turn
  // negative in the conversion below. Fractions like 1.5 are refused here as well.
  if (!found->is_number_integer() ||
      (found->is_number_unsigned() &&
       found->get<std::uint64_t>() >
           static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))) {
    return badInput("invalid-expiry",
                    "Send expiresAt as milliseconds since 1970, or leave it out.");
  }
  const auto end = found->get<std::int64_t>();
  if (end <= nowMs)
    return badInput("expiry-in-past", "Choose an end time in the future.");
  if (end - nowMs > longestAccessMs)
    return badInput("expiry-too-far", "Choose an end time within 366 days.");
  return std::optional<std::int64_t>(end);
}

} // namespace mossgate::vault
