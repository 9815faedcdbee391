// POST/DELETE "/accounts/{id}/grants", DELETE "/accounts/{id}/membership",
// POST "/accounts/{id}/credential-requests" and ".../decision": who may see an
// account, for how long, and who may read its login details.
#include "service/access_end.h"
#include "service/account_view.h"
#include "service/body_fields.h"
#include "service/vault_api.h"

#include <algorithm>

namespace mossgate::vault {
namespace {

// The pointer leads into account.grants, so it is valid only while that account lives and its list
// is unchanged; null means no grant for this address. The match is exact.
const Grant* findGrant(const Account& account, const std::string& email) {
  const auto grant = std::ranges::find(account.grants, email, &Grant::email);
  return grant == account.grants.end() ? nullptr : &*grant;
}

bool hasRequest(const Account& account, const std::string& email) {
  return std::ranges::find(account.credentialRequests, email) != account.credentialRequests.end();
}

} // namespace

// Creates a grant or changes its level or end, in each case through putGrant. reach has already
// dropped grants whose end has passed, so an expired one is neither found as existing nor counted
// against the member limit, and sharing again is recorded as a new share.
Outcome VaultApi::grantAccess(const Caller& caller, const std::string& id,
                              const nlohmann::json& body) {
  auto reached = reach(caller, id, Need::Own, VaultStore::Mode::Write);
  if (!reached)
    return fail(reached.error());
  auto& [transaction, account] = reached.value();

  auto email = emailField(body);
  if (!email)
    return fail(email.error());
  const auto access = body.find("access");
  // Comparing the JSON value directly means that a number or null is simply unequal to both words
  // and gets this 400, not a type exception.
  if (access == body.end() || (*access != "tokens" && *access != "both")) {
    return badInput("invalid-access", "Choose the access level tokens or both.");
  }
  const bool both = *access == "both";
  if (email.value() == account.ownerEmail || email.value() == caller.email) {
    return conflict("own-address", "Enter another person’s email address.");
  }
  if (both && !account.hasCredentials) {
    return conflict("no-credentials", "Save credentials before sharing them.");
  }
  auto end = accessEndField(body, clock_.nowMs());
  if (!end)
    return fail(end.error());

  const Grant* existing = findGrant(account, email.value());
  const Access level = both ? Access::Both : Access::Tokens;
  // Level and end changes go through here too, so only the very same grant is refused.
  if (existing != nullptr && existing->access == level && existing->expiresAt == end.value()) {
    return conflict("already-shared", "This person already has this access.");
  }
  // Only a new person takes up a place: with maxMembers at 5 and five grants, a sixth person is
  // refused, yet the five existing grants can still be changed.
  if (existing == nullptr && account.grants.size() >= limits_.maxMembers) {
    return conflict("limit-reached", "An account can be shared with up to " +
                                         groupedCount(limits_.maxMembers) +
                                         " people. Remove someone to make room.");
  }
  if (auto done = transaction->putGrant(id, {email.value(), level, end.value()}); !done) {
    return storageFailure(done.error());
  }
  // Full access answers any pending request for it.
  if (both) {
    if (auto done = transaction->removeCredentialRequest(id, email.value()); !done) {
      return storageFailure(done.error());
    }
  }
  const std::string shown = both ? "tokens and credentials" : "tokens only";
  std::string action = "Shared " + shown + " with " + email.value();
  // existing still describes the grant as it was loaded, since putGrant works on the transaction
  // and not on this Account object. A move from tokens to both is therefore recorded as changed
  // access, even when the end changes too; the text about the end is used only when the level
  // stayed the same.
  if (existing != nullptr && existing->access != level)
    action = "Changed access for " + email.value() + " to " + shown;
  else if (existing != nullptr)
    action = "Changed when access for " + email.value() + " ends";
  return commitWithEvent(*transaction, caller, account, action);
}

// The grant is removed straight through the transaction, without looking in the loaded account.
// removeGrant reports whether there was one, and that decides whether an event is recorded.
Outcome VaultApi::revokeAccess(const Caller& caller, const std::string& id,
                               const nlohmann::json& body) {
  auto reached = reach(caller, id, Need::Own, VaultStore::Mode::Write);
  if (!reached)
    return fail(reached.error());
  auto& [transaction, account] = reached.value();
  auto email = emailField(body);
  if (!email)
    return fail(email.error());

  auto removed = transaction->removeGrant(id, email.value());
  if (!removed)
    return storageFailure(removed.error());
  // Revoking someone who has no access changes nothing and is not an event.
  if (!removed.value())
    return Reply{};
  return commitWithEvent(*transaction, caller, account, "Revoked all access for " + email.value());
}

// Does not go through reach, which would answer a stranger with 404 and so turn a repeated leave
// into an error. The role is worked out after dropEndedAccess, so a member whose end has passed
// can leave without a failure.
Outcome VaultApi::leaveAccount(const Caller& caller, const std::string& id) {
  auto transaction = beginWrite();
  if (!transaction)
    return storageFailure(transaction.error());
  VaultTransaction& t = *transaction.value();
  auto found = t.findAccount(id);
  if (!found)
    return storageFailure(found.error());
  if (found.value())
    dropEndedAccess(*found.value(), clock_.nowMs());
  // A missing account is treated as Stranger, so once both role checks below are passed,
  // found.value() is known to hold an account.
  const Role role = found.value() ? roleOf(*found.value(), caller) : Role::Stranger;
  if (role == Role::Owner) {
    return conflict("owner-leave", "You own this account. Remove it instead of leaving.");
  }
  // Leaving twice, or after the access ended, has nothing left to do; the
  // ends that beginWrite recorded are still worth keeping.
  if (role == Role::Stranger)
    return commit(t);
  auto removed = t.removeGrant(id, caller.email);
  if (!removed)
    return storageFailure(removed.error());
  return commitWithEvent(t, caller, *found.value(), caller.email + " left the account");
}

// Strangers are stopped in reach with a 404. The owner and members with full access are turned
// away with 409, since a request could give them nothing more.
Outcome VaultApi::requestCredentials(const Caller& caller, const std::string& id) {
  auto reached = reach(caller, id, Need::See, VaultStore::Mode::Write);
  if (!reached)
    return fail(reached.error());
  auto& [transaction, account] = reached.value();
  const Role role = roleOf(account, caller);
  if (role == Role::Owner) {
    return conflict("owner-request", "You own this account; its credentials are already yours.");
  }
  if (role == Role::BothMember) {
    return conflict("already-allowed", "You can already view these credentials.");
  }
  // Asking again while a request is pending succeeds without adding a second request or event.
  if (hasRequest(account, caller.email))
    return Reply{};
  if (auto done = transaction->addCredentialRequest(id, caller.email, clock_.nowMs()); !done) {
    return storageFailure(done.error());
  }
  return commitWithEvent(*transaction, caller, account, "Requested access to credentials");
}

// Settles one pending request: it is removed whichever way the owner decides, and approval also
// stores a grant with Access::Both. Removal, grant and event share one transaction, so a failure
// before the commit leaves the request pending.
Outcome VaultApi::decideRequest(const Caller& caller, const std::string& id,
                                const nlohmann::json& body) {
  auto reached = reach(caller, id, Need::Own, VaultStore::Mode::Write);
  if (!reached)
    return fail(reached.error());
  auto& [transaction, account] = reached.value();
  auto email = emailField(body);
  if (!email)
    return fail(email.error());
  const auto approve = body.find("approve");
  // get<bool> below throws on other JSON types, so the type is settled here; the text "true" and
  // the number 1 are both refused.
  if (approve == body.end() || !approve->is_boolean()) {
    return badInput("invalid-approve", "Send approve as true or false.");
  }
  if (!hasRequest(account, email.value())) {
    return conflict("no-pending-request", "This person has no pending credential request.");
  }
  const bool approved = approve->get<bool>();
  // requestCredentials does not look at hasCredentials, so a request can be pending on an account
  // without login details. Declining it needs none.
  if (approved && !account.hasCredentials) {
    return conflict("no-credentials", "Save credentials before approving a request.");
  }

  if (auto done = transaction->removeCredentialRequest(id, email.value()); !done) {
    return storageFailure(done.error());
  }
  // Requests leave with their requester's grant, so the requester is a member.
  if (approved) {
    if (auto done = transaction->putGrant(id, {email.value(), Access::Both}); !done) {
      return storageFailure(done.error());
    }
    return commitWithEvent(*transaction, caller, account,
                           "Approved the credential request of " + email.value());
  }
  return commitWithEvent(*transaction, caller, account,
                         "Declined the credential request of " + email.value());
}

} // namespace mossgate::vault
