// The PostgreSQL unit of work: one pooled connection, one SQL transaction.
#pragma once

#include "store/postgresql/connection.h"
#include "store/postgresql/postgres_store.h"

#include <memory>

namespace mossgate::vault::postgresql {

// Carries the vault's reads and writes over one connection whose transaction is already open, so
// the calls made on one object belong to the same unit of work and last only if it is committed.
// Lookups that may find nothing return an optional inside a Result, which keeps a missing row
// apart from a failed statement. The store is borrowed, while the connection is owned until the
// object ends.
class PostgresTransaction final : public VaultTransaction {
public:
  /** Takes over a connection on which the transaction has begun. */
  PostgresTransaction(PostgresStore& store, std::unique_ptr<Connection> connection)
      : store_(store), db_(std::move(connection)) {}
  // Copying is ruled out because the connection has a single owner. Moving is ruled out too, since
  // it would leave an object behind whose db_ is null.
  PostgresTransaction(const PostgresTransaction&) = delete;
  PostgresTransaction& operator=(const PostgresTransaction&) = delete;
  PostgresTransaction(PostgresTransaction&&) = delete;
  PostgresTransaction& operator=(PostgresTransaction&&) = delete;
  // The destructor's body runs before the members are destroyed, so db_ is still there for it to
  // use.
  ~PostgresTransaction() override;

  Result<std::vector<Account>> accountsVisibleTo(const std::string& uid,
                                                 const std::string& email) override;
  Result<std::optional<Account>> findAccount(const std::string& id) override;
  Status insertAccount(const Account& account) override;
  // The schema's foreign keys cascade from accounts, so deleting the row also takes its grants,
  // credential requests and credentials. Events hold the account id without a foreign key and
  // stay.
  Status deleteAccount(const std::string& id) override;
  // The table's primary key is the account id with the email, so a member has at most one grant
  // per account.
  Status putGrant(const std::string& accountId, const Grant& grant) override;
  Result<std::vector<EndedGrant>> endedGrants(std::int64_t now) override;
  Result<bool> removeGrant(const std::string& accountId, const std::string& email) override;
  Status downgradeGrants(const std::string& accountId) override;
  Status addCredentialRequest(const std::string& accountId, const std::string& email,
                              std::int64_t created) override;
  Result<bool> removeCredentialRequest(const std::string& accountId,
                                       const std::string& email) override;
  Result<std::optional<Bytes>> sealedCredentials(const std::string& accountId) override;
  Status putCredentials(const std::string& accountId, const Bytes& sealed) override;
  Result<bool> removeCredentials(const std::string& accountId) override;
  Result<std::size_t> countAccountsOwnedBy(const std::string& uid) override;
  Result<std::vector<Event>> eventsVisibleTo(const std::string& uid, const std::string& before,
                                             std::size_t limit) override;
  Result<std::optional<Event>> latestEventBy(const std::string& actorUid,
                                             const std::string& accountId) override;
  Status forEachChainedEvent(const std::function<Status(const ChainedEvent&)>& visit) override;
  Status insertEvent(const Event& event, const Bytes& previous, const Bytes& hash) override;
  // Both hash columns are nullable in the schema, so a stored event can exist before it has its
  // link.
  Status linkEvent(const std::string& id, const Bytes& previous, const Bytes& hash) override;
  Result<std::optional<ImportReceipt>> importReceipt(const std::string& uid, const std::string& key,
                                                     std::int64_t notBefore) override;
  Status putImportReceipt(const ImportReceipt& receipt, std::int64_t notBefore) override;
  Status markLeaving(const Leaver& leaver, std::int64_t marked) override;
  Result<bool> restoreLeaving(const std::string& uid) override;
  Result<std::vector<Leaver>> leavers() override;
  Status deleteUser(const Leaver& leaver, const Event& purgeRecord) override;
  Result<std::optional<Bytes>> keyCheck() override;
  Status putKeyCheck(const Bytes& check) override;
  Result<std::optional<Bytes>> metaValue(std::string_view name) override;
  Status putMetaValue(std::string_view name, const Bytes& value) override;
  Result<std::optional<Account>> anyAccount() override;
  Status commit() override;

private:
  /** Runs a statement whose rows do not matter. */
  Status run(const std::string& sql, const std::vector<Param>& params);
  /** Runs a statement and tells whether it touched a row. */
  Result<bool> changed(const std::string& sql, const std::vector<Param>& params);

  // A reference, not ownership: the store must outlive this transaction.
  PostgresStore& store_;
  std::unique_ptr<Connection> db_;
  // Starts false because the constructor receives a transaction that has begun but not been
  // committed.
  bool committed_ = false;
};

} // namespace mossgate::vault::postgresql
