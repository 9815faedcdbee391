#include "service/account_view.h"

#include <algorithm>

namespace mossgate::vault {

Role roleOf(const Account& account, const Caller& caller) {
  if (account.ownerUid == caller.uid)
    return Role::Owner;
  const auto grant = std::ranges::find(account.grants, caller.email, &Grant::email);
  if (grant == account.grants.end())
    return Role::Stranger;
  return grant->access == Access::Both ? Role::BothMember : Role::TokensMember;
}

nlohmann::json accountView(const Account& account, const Caller& caller,
                           const std::optional<std::optional<TotpCode>>& code) {
  const Role role = roleOf(account, caller);
  const bool own = role == Role::Owner;
  nlohmann::json view = {
      {"id", account.id},
      {"name", account.name},
      {"login", account.login},
      {"category", account.category},
      {"members", nlohmann::json::array()},
      {"shared", !own},
      {"owner", account.ownerEmail},
      {"hasCredentials", account.hasCredentials},
      {"canViewCredentials", own || role == Role::BothMember},
      {"credentialsRequested",
       !own && std::ranges::find(account.credentialRequests, caller.email) !=
                   account.credentialRequests.end()},
  };
  if (own) {
    auto credentialMembers = nlohmann::json::array();
    for (const Grant& grant : account.grants) {
      view["members"].push_back(grant.email);
      if (grant.access == Access::Both)
        credentialMembers.push_back(grant.email);
    }
    view["credentialMembers"] = credentialMembers;
    view["credentialRequests"] = account.credentialRequests;
  }
  if (code) {
    view["code"] = code->has_value() ? nlohmann::json((*code)->code) : nlohmann::json();
    view["expiresAt"] = code->has_value() ? (*code)->expiresAt : 0;
  }
  return view;
}

} // namespace mossgate::vault
