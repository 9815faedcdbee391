// GET/POST "/accounts", GET "/accounts/{id}/code", DELETE "/accounts/{id}",
// POST "/accounts/{id}/copied".
#include "service/access_end.h"
#include "service/account_draft.h"
#include "service/account_view.h"
#include "service/copy_folding.h"
#include "service/sealing.h"
#include "service/vault_api.h"

namespace mossgate::vault {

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
  const std::int64_t now = clock_.nowMs();
  for (Account& account : accounts.value()) {
    // The store still lists a grant whose end has come until a write removes it.
    dropEndedAccess(account, now);
    if (roleOf(account, caller) == Role::Stranger)
      continue;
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
  return Reply{
      200, {{"code", code->code}, {"expiresAt", code->expiresAt}, {"nextCode", code->nextCode}}};
}

Account VaultApi::newAccount(const Caller& caller, AccountDraft draft) {
  Account account;
  account.id = randomId(random_);
  account.ownerUid = caller.uid;
  account.ownerEmail = caller.email;
  account.name = std::move(draft.name);
  account.login = std::move(draft.login);
  account.category = std::move(draft.category);
  account.sealedSecret = box_.seal(draft.secret, setupKeyLabel(account.id));
  account.created = clock_.nowMs();
  return account;
}

Outcome VaultApi::addAccount(const Caller& caller, const nlohmann::json& body) {
  auto draft = readAccountDraft(body);
  if (!draft)
    return fail(draft.error());
  const Account account = newAccount(caller, std::move(draft).value());

  auto transaction = beginWrite();
  if (!transaction)
    return storageFailure(transaction.error());
  if (auto allowed = checkAccountLimit(*transaction.value(), caller, 1); !allowed)
    return fail(allowed.error());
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

// Copies of one account by one person within a minute become one event with
// a count, so that nobody can bury an owner's history under copies. A hashed
// event is never rewritten: the new event carries the count and names the one
// it replaces, which the list leaves out from then on.
Outcome VaultApi::recordCopy(const Caller& caller, const std::string& id) {
  auto reached = reach(caller, id, Need::See, VaultStore::Mode::Write);
  if (!reached)
    return fail(reached.error());
  auto& [transaction, account] = reached.value();
  Event event = eventOf(caller, account, copyAction(1));
  auto latest = transaction->latestEventBy(caller.uid, account.id);
  if (!latest)
    return storageFailure(latest.error());
  if (const auto& group = latest.value(); group && foldsInto(*group, event)) {
    event.count = group->count + 1;
    event.action = copyAction(event.count);
    event.created = group->created;
    event.folds = group->id;
  }
  return commitWithEvent(*transaction, event);
}

} // namespace mossgate::vault
