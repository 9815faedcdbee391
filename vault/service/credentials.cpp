// GET/POST/DELETE "/accounts/{id}/credentials": login details, sealed at rest,
// readable by the owner and by members with "both".
#include "service/account_view.h"
#include "service/credential_set.h"
#include "service/sealing.h"
#include "service/vault_api.h"

namespace mossgate::vault {

// The label is made from the account id, and openCredentials makes the same one, so a set must be
// opened under the id it was sealed with.
Bytes VaultApi::sealCredentials(const std::string& accountId, const nlohmann::json& set) const {
  return box_.seal(set.dump(), credentialsLabel(accountId));
}

// Checks no role: a caller must settle who may read the set before calling.
Result<nlohmann::json> VaultApi::openCredentials(const std::string& accountId,
                                                 const Bytes& sealed) const {
  auto opened = box_.open(sealed, credentialsLabel(accountId));
  if (!opened)
    return fail(opened.error());
  auto set = nlohmann::json::parse(opened.value(), nullptr, false);
  // A failed parse leaves a discarded value, which is not an object either, so this one test
  // covers broken text and JSON of another kind.
  if (!set.is_object())
    return fail("sealed credentials are not an object");
  return set;
}

Outcome VaultApi::readCredentials(const Caller& caller, const std::string& id) {
  auto reached = reach(caller, id, Need::See, VaultStore::Mode::Read);
  if (!reached)
    return fail(reached.error());
  auto& [transaction, account] = reached.value();
  // Need::See also lets in members who may see only the codes, so login details take this further
  // test, made before anything sealed is fetched.
  if (roleOf(account, caller) == Role::TokensMember) {
    return forbidden("credentials-not-shared",
                     "The owner has not shared these credentials with you. Request access first.");
  }
  auto sealed = transaction->sealedCredentials(id);
  if (!sealed)
    return storageFailure(sealed.error());
  // Having no login details is a normal answer, 200 with null, and not a failure.
  if (!sealed.value())
    return Reply{200, {{"credentials", nullptr}}};
  auto opened = openCredentials(id, *sealed.value());
  if (!opened)
    return storageFailure(opened.error());
  return Reply{200, {{"credentials", std::move(opened).value()}}};
}

Outcome VaultApi::saveCredentials(const Caller& caller, const std::string& id,
                                  const nlohmann::json& body) {
  auto reached = reach(caller, id, Need::Own, VaultStore::Mode::Write);
  if (!reached)
    return fail(reached.error());
  auto& [transaction, account] = reached.value();
  // Read after the ownership check, so a caller without that right gets the refusal from reach and
  // not a message about a field. The new set is not merged with the stored one: a body with only a
  // password seals "" for the username and notes.
  auto set = readCredentialSet(body);
  if (!set)
    return fail(set.error());
  if (auto done = transaction->putCredentials(id, sealCredentials(id, set.value())); !done)
    return storageFailure(done.error());
  return commitWithEvent(*transaction, caller, account, "Saved credentials");
}

Outcome VaultApi::removeCredentials(const Caller& caller, const std::string& id) {
  auto reached = reach(caller, id, Need::Own, VaultStore::Mode::Write);
  if (!reached)
    return fail(reached.error());
  auto& [transaction, account] = reached.value();
  // The result has two levels: an error means the store failed, while false inside a success means
  // there was nothing to remove.
  auto removed = transaction->removeCredentials(id);
  if (!removed)
    return storageFailure(removed.error());
  // Returns without a commit or an event, so repeating the request adds nothing to the history and
  // leaves the grants alone.
  if (!removed.value())
    return Reply{};
  // Without login details nobody can hold access to them.
  if (auto done = transaction->downgradeGrants(id); !done)
    return storageFailure(done.error());
  // The removal and the downgrade share this transaction, and the commit comes only after both
  // have succeeded.
  return commitWithEvent(*transaction, caller, account, "Removed credentials");
}

} // namespace mossgate::vault
