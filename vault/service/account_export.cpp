// POST "/export": the caller's own accounts with their setup keys and login
// details, to be kept as a backup. The only answer that carries setup keys,
// so it needs a sign-in of the last few minutes: a token left behind in an
// unlocked session must not be enough to take every key away.
#include "service/account_count.h"
#include "service/sealing.h"
#include "service/vault_api.h"

namespace mossgate::vault {
namespace {

constexpr std::int64_t recentSignInMs = 5 * 60'000;

} // namespace

Outcome VaultApi::exportAccounts(const Caller& caller) {
  if (clock_.nowMs() - caller.authTimeMs > recentSignInMs) {
    return fail(
        Failure{401, "recent-sign-in-required", "Confirm your password to export your accounts."});
  }
  // A write transaction, so that the event is committed with exactly what was read.
  auto transaction = beginWrite();
  if (!transaction)
    return storageFailure(transaction.error());
  VaultTransaction& t = *transaction.value();
  auto visible = t.accountsVisibleTo(caller.uid, caller.email);
  if (!visible)
    return storageFailure(visible.error());

  auto exported = nlohmann::json::array();
  for (const Account& account : visible.value()) {
    // Accounts shared with the caller are their owners' to back up.
    if (account.ownerUid != caller.uid)
      continue;
    auto secret = box_.open(account.sealedSecret, setupKeyLabel(account.id));
    if (!secret)
      return storageFailure(secret.error());
    nlohmann::json entry = {{"name", account.name},
                            {"login", account.login},
                            {"secret", std::move(secret).value()},
                            {"category", account.category}};
    if (account.hasCredentials) {
      auto sealed = t.sealedCredentials(account.id);
      if (!sealed)
        return storageFailure(sealed.error());
      if (sealed.value()) {
        auto set = openCredentials(account.id, *sealed.value());
        if (!set)
          return storageFailure(set.error());
        entry["credentials"] = std::move(set).value();
      }
    }
    exported.push_back(std::move(entry));
  }
  auto committed = commitWithEvent(t, caller, caller.uid, "Your vault",
                                   "Exported " + accountCount(exported.size()));
  if (!committed)
    return committed;
  return Reply{200, {{"accounts", std::move(exported)}}};
}

} // namespace mossgate::vault
