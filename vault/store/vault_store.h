// The storage interface. Every request of the service runs in exactly one
// transaction of this interface, so a backend only has to provide atomic
// units of work over these operations: SQLite is the embedded default, and a
// PostgreSQL backend for several service instances implements the same two
// classes.
#pragma once

#include "core/result.h"
#include "store/records.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mossgate::vault {

/** Where every store keeps the sealing key's check value: its row in the meta table. */
inline constexpr std::string_view keyCheckRow = "key-check";

/** One unit of work. Destroying it without commit() rolls everything back. */
class VaultTransaction {
public:
  VaultTransaction() = default;
  VaultTransaction(const VaultTransaction&) = delete;
  VaultTransaction& operator=(const VaultTransaction&) = delete;
  virtual ~VaultTransaction() = default;

  /** Accounts owned by `uid` or shared with `email`, oldest first. */
  virtual Result<std::vector<Account>> accountsVisibleTo(const std::string& uid,
                                                         const std::string& email) = 0;
  virtual Result<std::optional<Account>> findAccount(const std::string& id) = 0;
  virtual Status insertAccount(const Account& account) = 0;
  /** Removes the account with its grants, requests and login details. */
  virtual Status deleteAccount(const std::string& id) = 0;

  /** Creates or changes one person's access, its end included. */
  virtual Status putGrant(const std::string& accountId, const Grant& grant) = 0;
  /** Grants whose end is `now` or earlier, the earliest end first. */
  virtual Result<std::vector<EndedGrant>> endedGrants(std::int64_t now) = 0;
  /** Removes the person's access and pending request; false when there was none. */
  virtual Result<bool> removeGrant(const std::string& accountId, const std::string& email) = 0;
  /** Turns every "both" grant of the account into "tokens". */
  virtual Status downgradeGrants(const std::string& accountId) = 0;

  virtual Status addCredentialRequest(const std::string& accountId, const std::string& email,
                                      std::int64_t created) = 0;
  virtual Result<bool> removeCredentialRequest(const std::string& accountId,
                                               const std::string& email) = 0;

  virtual Result<std::optional<Bytes>> sealedCredentials(const std::string& accountId) = 0;
  virtual Status putCredentials(const std::string& accountId, const Bytes& sealed) = 0;
  virtual Result<bool> removeCredentials(const std::string& accountId) = 0;

  /** Own accounts of `uid`, whether marked as leaving or not. */
  virtual Result<std::size_t> countAccountsOwnedBy(const std::string& uid) = 0;

  /**
   * Links the event to the chain's tip and stores it (see event_chain.h).
   * Only in a Write transaction, whose lock keeps the tip from moving.
   */
  Status appendEvent(const Event& event);
  /**
   * Events about `uid`'s accounts or by `uid`, newest first, leaving out
   * those a folded event replaced; only those older than the event `before`
   * when it is not empty (none when no such event exists).
   */
  virtual Result<std::vector<Event>>
  eventsVisibleTo(const std::string& uid, const std::string& before, std::size_t limit) = 0;
  /** The newest event by `actorUid` about the account `accountId`, purged ones aside. */
  virtual Result<std::optional<Event>> latestEventBy(const std::string& actorUid,
                                                     const std::string& accountId) = 0;
  /** Every event in commit order with its links; stops at the first error `visit` returns. */
  virtual Status forEachChainedEvent(const std::function<Status(const ChainedEvent&)>& visit) = 0;
  /** Stores an event with its links; appendEvent computes them. */
  virtual Status insertEvent(const Event& event, const Bytes& previous, const Bytes& hash) = 0;
  /** Sets the links of an event stored before the chain began (startEventChain). */
  virtual Status linkEvent(const std::string& id, const Bytes& previous, const Bytes& hash) = 0;

  /** `uid`'s receipt for `key`, unless it was made before `notBefore` (then it has expired). */
  virtual Result<std::optional<ImportReceipt>>
  importReceipt(const std::string& uid, const std::string& key, std::int64_t notBefore) = 0;
  /** Keeps the receipt, and drops every receipt made before `notBefore`, whoever's. */
  virtual Status putImportReceipt(const ImportReceipt& receipt, std::int64_t notBefore) = 0;

  /**
   * Hides everything of one person as if it were purged already: their
   * accounts, the access given to their address, and events about their
   * accounts. Kept until purge or restore, also across restarts.
   */
  virtual Status markLeaving(const Leaver& leaver, std::int64_t marked) = 0;
  /** Shows the person's data again (their deletion was refused); false when not marked. */
  virtual Result<bool> restoreLeaving(const std::string& uid) = 0;
  /** People marked for deletion whose data is not purged yet. */
  virtual Result<std::vector<Leaver>> leavers() = 0;
  /**
   * Purges one person: own accounts with everything about them, access given
   * to and requested by their address, their import receipts, and the mark. Events about other
   * owners' accounts stay, since they are those owners' history. Events about their own
   * accounts are emptied in place, and `purgeRecord` (given its removal here) is appended
   * to say so, when there were any.
   */
  virtual Status deleteUser(const Leaver& leaver, const Event& purgeRecord) = 0;

  /** The check value of the key that seals the stored secrets, once recorded. */
  virtual Result<std::optional<Bytes>> keyCheck() = 0;
  virtual Status putKeyCheck(const Bytes& check) = 0;
  /** A row of the meta table, none when it is not there. */
  virtual Result<std::optional<Bytes>> metaValue(std::string_view name) = 0;
  virtual Status putMetaValue(std::string_view name, const Bytes& value) = 0;
  /** The oldest stored account, marked or not; none in an empty store. */
  virtual Result<std::optional<Account>> anyAccount() = 0;

  virtual Status commit() = 0;
};

class VaultStore {
public:
  enum class Mode { Read, Write };

  VaultStore() = default;
  VaultStore(const VaultStore&) = delete;
  VaultStore& operator=(const VaultStore&) = delete;
  virtual ~VaultStore() = default;

  /** Starts a unit of work; Write transactions are serialised. */
  virtual Result<std::unique_ptr<VaultTransaction>> begin(Mode mode) = 0;
};

} // namespace mossgate::vault
