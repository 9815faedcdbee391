// GET/POST/DELETE "/accounts/{id}/credentials": login details, sealed at rest,
// readable by the owner and by members with "both".
#include "service/account_view.h"
#include "service/body_fields.h"
#include "service/sealing.h"
#include "service/vault_api.h"

namespace mossgate::vault {
namespace {

constexpr FieldRule usernameRule{"username", "invalid-username",
                                 "Enter a username or email of up to 255 characters."};
constexpr FieldRule passwordRule{"password", "invalid-password",
                                 "Enter a password of up to 1024 characters."};
constexpr FieldRule notesRule{"notes", "invalid-notes", "Keep the notes to 4000 characters."};

} // namespace

Outcome VaultApi::readCredentials(const Caller& caller, const std::string& id) {
  auto reached = reach(caller, id, Need::See, VaultStore::Mode::Read);
  if (!reached)
    return fail(reached.error());
  auto& [transaction, account] = reached.value();
  if (roleOf(account, caller) == Role::TokensMember) {
    return forbidden("credentials-not-shared",
                     "The owner has not shared these credentials with you. Request access first.");
  }
  auto sealed = transaction->sealedCredentials(id);
  if (!sealed)
    return storageFailure(sealed.error());
  if (!sealed.value())
    return Reply{200, {{"credentials", nullptr}}};
  auto opened = box_.open(*sealed.value(), credentialsLabel(id));
  if (!opened)
    return storageFailure(opened.error());
  auto stored = nlohmann::json::parse(opened.value(), nullptr, false);
  if (!stored.is_object())
    return storageFailure(Error{"sealed credentials are not an object"});
  return Reply{200, {{"credentials", std::move(stored)}}};
}

Outcome VaultApi::saveCredentials(const Caller& caller, const std::string& id,
                                  const nlohmann::json& body) {
  auto reached = reach(caller, id, Need::Own, VaultStore::Mode::Write);
  if (!reached)
    return fail(reached.error());
  auto& [transaction, account] = reached.value();
  auto username = textField(body, usernameRule, 255, false);
  if (!username)
    return fail(username.error());
  auto password = textField(body, passwordRule, 1024, false);
  if (!password)
    return fail(password.error());
  auto notes = textField(body, notesRule, 4000, false);
  if (!notes)
    return fail(notes.error());

  const nlohmann::json set = {
      {"username", username.value()}, {"password", password.value()}, {"notes", notes.value()}};
  if (auto done = transaction->putCredentials(id, box_.seal(set.dump(), credentialsLabel(id)));
      !done) {
    return storageFailure(done.error());
  }
  return commitWithEvent(*transaction, caller, account, "Saved credentials");
}

Outcome VaultApi::removeCredentials(const Caller& caller, const std::string& id) {
  auto reached = reach(caller, id, Need::Own, VaultStore::Mode::Write);
  if (!reached)
    return fail(reached.error());
  auto& [transaction, account] = reached.value();
  auto removed = transaction->removeCredentials(id);
  if (!removed)
    return storageFailure(removed.error());
  if (!removed.value())
    return Reply{};
  // Without login details nobody can hold access to them.
  if (auto done = transaction->downgradeGrants(id); !done)
    return storageFailure(done.error());
  return commitWithEvent(*transaction, caller, account, "Removed credentials");
}

} // namespace mossgate::vault
