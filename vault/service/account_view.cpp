/*
 * Works out what a caller is to an account and writes the account as JSON to suit. The role comes
 * from the owner's uid first and then from the grant under the caller's email. The view starts
 * with the same keys for everybody, then branches into the owner's lists or the member's own end
 * time, and closes with the code if one was asked for.
 */
#include "service/account_view.h"

#include <algorithm>

namespace mossgate::vault {

Role roleOf(const Account& account, const Caller& caller) {
  if (account.ownerUid == caller.uid)
    return Role::Owner;
  // The grant's end is not looked at here: one that is over still gives a role until
  // dropEndedAccess has taken it out, so callers that need the present state run that first.
  const auto grant = std::ranges::find(account.grants, caller.email, &Grant::email);
  if (grant == account.grants.end())
    return Role::Stranger;
  return grant->access == Access::Both ? Role::BothMember : Role::TokensMember;
}

void writeAccountView(JsonWriter& out, const Account& account, const Caller& caller,
                      const std::optional<std::optional<TotpCode>>& code) {
  const Role role = roleOf(account, caller);
  const bool own = role == Role::Owner;
  out.beginObject()
      .key("id")
      .value(account.id)
      .key("name")
      .value(account.name)
      .key("login")
      .value(account.login)
      .key("category")
      .value(account.category)
      .key("shared")
      .value(!own)
      .key("owner")
      .value(account.ownerEmail)
      .key("hasCredentials")
      .value(account.hasCredentials)
      .key("canViewCredentials")
      .value(own || role == Role::BothMember)
      .key("credentialsRequested")
      .value(!own && std::ranges::find(account.credentialRequests, caller.email) !=
                         account.credentialRequests.end())
      .key("members");
  // The "members" key is already written, so both branches must start with its value.
  if (own) {
    out.beginArray();
    for (const Grant& grant : account.grants)
      out.value(grant.email);
    out.endArray().key("credentialMembers").beginArray();
    for (const Grant& grant : account.grants) {
      if (grant.access == Access::Both)
        out.value(grant.email);
    }
    out.endArray().key("credentialRequests").textArray(account.credentialRequests);
    // Keyed by email, and only grants with an end appear: a member missing here has access until
    // it is revoked.
    out.key("grantExpiry").beginObject();
    for (const Grant& grant : account.grants) {
      if (grant.expiresAt)
        out.textKey(grant.email).value(*grant.expiresAt);
    }
    out.endObject();
  } else {
    // The list stays empty, so the view has the same key for everyone without naming other
    // members. The end time comes from the caller's own grant, and is null when that has none.
    out.beginArray().endArray().key("accessEndsAt");
    const auto grant = std::ranges::find(account.grants, caller.email, &Grant::email);
    if (grant != account.grants.end() && grant->expiresAt)
      out.value(*grant->expiresAt);
    else
      out.null();
  }
  // Two levels of optional: an empty outer one writes no code keys at all, while an empty inner
  // one writes the three keys with their placeholder values.
  if (code) {
    if (code->has_value()) {
      out.key("code")
          .value((*code)->code)
          .key("expiresAt")
          .value((*code)->expiresAt)
          .key("nextCode")
          .value((*code)->nextCode);
    } else {
      out.key("code").null().key("expiresAt").value(std::int64_t{0}).key("nextCode").null();
    }
  }
  out.endObject();
}

} // namespace mossgate::vault
