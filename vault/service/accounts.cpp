// GET/POST "/accounts", GET "/accounts/{id}/code", DELETE "/accounts/{id}",
// POST "/accounts/{id}/copied".
#include "service/account_view.h"
#include "service/body_fields.h"
#include "service/sealing.h"
#include "service/vault_api.h"
#include "totp/setup_key.h"

#include <cstdint>

namespace mossgate::vault {
namespace {

constexpr FieldRule nameRule{"name", "invalid-name",
                             "Enter the service or platform name (up to 60 characters)."};
constexpr FieldRule loginRule{"login", "invalid-login",
                              "Enter a username, email, or account label (up to 255 characters)."};
constexpr FieldRule secretRule{"secret", "invalid-secret",
                               "Enter a Base32 authenticator setup key."};
constexpr const char* codeSettingsMessage =
    "This setup uses unsupported code settings. Mossgate supports SHA-1, 6-digit codes that "
    "refresh every 30 seconds.";

/** The optional fixed fields of a new authenticator must hold their one allowed value. */
bool supportedCodeSettings(const nlohmann::json& body) {
  auto is = [&](const char* name, auto&& check) {
    const auto found = body.find(name);
    return found == body.end() || check(*found);
  };
  return is("type", [](const nlohmann::json& v) { return v == "totp"; }) &&
         is("algorithm", [](const nlohmann::json& v) { return v == "SHA1"; }) &&
         is("digits", [](const nlohmann::json& v) { return v.is_number() && v == 6; }) &&
         is("period", [](const nlohmann::json& v) { return v.is_number() && v == 30; });
}

} // namespace

Outcome VaultApi::listAccounts(const Caller& caller, bool includeCodes) {
  auto transaction = store_.begin(VaultStore::Mode::Read);
  if (!transaction)
    return storageFailure(transaction.error());
  auto accounts = transaction.value()->accountsVisibleTo(caller.uid, caller.email);
  if (!accounts)
    return storageFailure(accounts.error());
  std::string text;
  // A view with its code is about 300 bytes: one allocation for the whole list.
  text.reserve(accounts.value().size() * 320 + 2);
  JsonWriter out(text);
  out.beginArray();
  for (const Account& account : accounts.value()) {
    writeAccountView(out, account, caller,
                     includeCodes ? std::optional<std::optional<TotpCode>>(codeOf(account))
                                  : std::nullopt);
  }
  out.endArray();
  return Reply::ofText(200, std::move(text));
}

Outcome VaultApi::accountCode(const Caller& caller, const std::string& id) {
  auto reached = reach(caller, id, Need::See, VaultStore::Mode::Read);
  if (!reached)
    return fail(reached.error());
  const auto code = codeOf(reached.value().account);
  if (!code) {
    return fail(Failure{500, "code-unavailable", "The code of this account is unavailable."});
  }
  return Reply{200, {{"code", code->code}, {"expiresAt", code->expiresAt}}};
}

Outcome VaultApi::addAccount(const Caller& caller, const nlohmann::json& body) {
  auto name = textField(body, nameRule, 60, true);
  if (!name)
    return fail(name.error());
  if (name.value().empty())
    return badInput(nameRule.code, nameRule.message);
  auto login = textField(body, loginRule, 255, true);
  if (!login)
    return fail(login.error());
  if (login.value().empty())
    return badInput(loginRule.code, loginRule.message);
  auto written = textField(body, secretRule, SIZE_MAX, false);
  if (!written)
    return fail(written.error());
  auto secret = normalizeSetupKey(written.value());
  if (!secret)
    return badInput(secretRule.code, secret.error().message);

  std::string category = "Work";
  if (const auto given = body.find("category"); given != body.end()) {
    if (*given != "Work" && *given != "Personal") {
      return badInput("invalid-category", "Choose the category Work or Personal.");
    }
    category = given->get<std::string>();
  }
  if (!supportedCodeSettings(body))
    return badInput("unsupported-code-settings", codeSettingsMessage);

  Account account;
  account.id = randomId(random_);
  account.ownerUid = caller.uid;
  account.ownerEmail = caller.email;
  account.name = std::move(name).value();
  account.login = std::move(login).value();
  account.category = category;
  account.sealedSecret = box_.seal(secret.value(), setupKeyLabel(account.id));
  account.created = clock_.nowMs();

  auto transaction = store_.begin(VaultStore::Mode::Write);
  if (!transaction)
    return storageFailure(transaction.error());
  if (auto done = transaction.value()->insertAccount(account); !done) {
    return storageFailure(done.error());
  }
  auto committed = commitWithEvent(*transaction.value(), caller, account, "Added the account");
  if (!committed)
    return committed;
  std::string text;
  JsonWriter out(text);
  writeAccountView(out, account, caller, std::nullopt);
  return Reply::ofText(201, std::move(text));
}

Outcome VaultApi::removeAccount(const Caller& caller, const std::string& id) {
  auto reached = reach(caller, id, Need::Own, VaultStore::Mode::Write);
  if (!reached)
    return fail(reached.error());
  auto& [transaction, account] = reached.value();
  if (auto done = transaction->deleteAccount(id); !done)
    return storageFailure(done.error());
  return commitWithEvent(*transaction, caller, account, "Removed the account");
}

Outcome VaultApi::recordCopy(const Caller& caller, const std::string& id) {
  auto reached = reach(caller, id, Need::See, VaultStore::Mode::Write);
  if (!reached)
    return fail(reached.error());
  return commitWithEvent(*reached.value().transaction, caller, reached.value().account,
                         "Copied a code");
}

} // namespace mossgate::vault
