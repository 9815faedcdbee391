// The vault's requests, independent of HTTP: each takes the caller (already
// identified and verified by the token gate) and the request's parts, runs in
// exactly one storage transaction, and yields an Outcome.
#pragma once

#include "core/clock.h"
#include "crypto/sealed_box.h"
#include "identity/identity_provider.h"
#include "service/account_draft.h"
#include "service/caller.h"
#include "service/outcome.h"
#include "service/vault_limits.h"
#include "store/vault_store.h"
#include "totp/totp.h"

#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace mossgate::vault {

class VaultApi {
public:
  VaultApi(VaultStore& store, const SealedBox& box, const Clock& clock, RandomSource& random,
           IdentityProvider& identity, VaultLimits limits = {});

  /** Whether the store answers a read: 200, or 503 for load balancers and systemd. */
  Outcome health();

  // "/auth/…"
  Outcome profile(const Caller& caller) const;
  Outcome deleteUser(const Caller& caller);
  /** Purges the people whose deletion a stop interrupted; how many there were. */
  Result<std::size_t> finishDeletions();

  // "/accounts…"
  Outcome listAccounts(const Caller& caller, bool includeCodes);
  Outcome accountCode(const Caller& caller, const std::string& id);
  Outcome addAccount(const Caller& caller, const nlohmann::json& body);
  Outcome removeAccount(const Caller& caller, const std::string& id);
  Outcome recordCopy(const Caller& caller, const std::string& id);
  /** Adds every account of the batch or none; a known idempotency key replays its answer. */
  Outcome importAccounts(const Caller& caller, const nlohmann::json& body,
                         const std::optional<std::string>& idempotencyKey);

  // "/export"
  /** The caller's own accounts with setup keys and login details, after a recent sign-in. */
  Outcome exportAccounts(const Caller& caller);

  // "/accounts/{id}/credentials"
  Outcome readCredentials(const Caller& caller, const std::string& id);
  Outcome saveCredentials(const Caller& caller, const std::string& id, const nlohmann::json& body);
  Outcome removeCredentials(const Caller& caller, const std::string& id);

  // "/accounts/{id}/grants" and "/credential-requests"
  Outcome grantAccess(const Caller& caller, const std::string& id, const nlohmann::json& body);
  Outcome revokeAccess(const Caller& caller, const std::string& id, const nlohmann::json& body);
  Outcome requestCredentials(const Caller& caller, const std::string& id);
  Outcome decideRequest(const Caller& caller, const std::string& id, const nlohmann::json& body);
  /** The caller gives up their own access to someone else's account. */
  Outcome leaveAccount(const Caller& caller, const std::string& id);

  // "/events"
  /** The caller's events, newest first: `limit` (1 to 200, "" for 60) older than event `before`. */
  Outcome listEvents(const Caller& caller, const std::string& before, const std::string& limit);
  /** Whether the whole history is intact, and how many of the caller's events it holds. */
  Outcome verifyEvents(const Caller& caller);

private:
  enum class Need { See, Own };
  struct Reached {
    std::unique_ptr<VaultTransaction> transaction;
    Account account;
  };

  /** Opens the transaction and finds the account the caller may reach. */
  Result<Reached, Failure> reach(const Caller& caller, const std::string& id, Need need,
                                 VaultStore::Mode mode);
  /** Appends an event about `account` and commits. */
  Outcome commitWithEvent(VaultTransaction& transaction, const Caller& caller,
                          const Account& account, const std::string& action);
  /** Appends an event with the given owner and account name, and commits. */
  Outcome commitWithEvent(VaultTransaction& transaction, const Caller& caller,
                          const std::string& ownerUid, const std::string& accountName,
                          const std::string& action);
  /** The record a purge of a person appends, before the store adds what it emptied. */
  Event purgeRecord();
  /** Appends the event and commits. */
  Outcome commitWithEvent(VaultTransaction& transaction, const Event& event);
  /** The event `caller`'s act on `account` records: a new id, the time of now. */
  Event eventOf(const Caller& caller, const Account& account, const std::string& action);
  /** 409 when `adding` more own accounts would take the caller past the limit. */
  Result<void, Failure> checkAccountLimit(VaultTransaction& transaction, const Caller& caller,
                                          std::size_t adding);
  Outcome commit(VaultTransaction& transaction);
  /**
   * Starts a write transaction that has first removed every grant whose end
   * has come, each with its one event. Under the writers' lock, which orders
   * writes across instances too, the first write after an end removes it and
   * later ones no longer find it: the event is recorded exactly once.
   */
  Result<std::unique_ptr<VaultTransaction>> beginWrite();
  /** Removes the grants whose end has come, recording each end. */
  Status endDueAccess(VaultTransaction& transaction);
  /** Records the ends that have come, when there are any. */
  Status settleEndedAccess();
  /** Runs one write transaction (see beginWrite) around `work` and commits it. */
  Status write(const std::function<Status(VaultTransaction&)>& work);
  [[nodiscard]] std::optional<TotpCode> codeOf(const Account& account) const;
  /** The caller's new account from a checked draft, its setup key sealed. */
  Account newAccount(const Caller& caller, AccountDraft draft);
  [[nodiscard]] Bytes sealCredentials(const std::string& accountId,
                                      const nlohmann::json& set) const;
  [[nodiscard]] Result<nlohmann::json> openCredentials(const std::string& accountId,
                                                       const Bytes& sealed) const;

  VaultStore& store_;
  const SealedBox& box_;
  const Clock& clock_;
  RandomSource& random_;
  IdentityProvider& identity_;
  VaultLimits limits_;
};

} // namespace mossgate::vault
