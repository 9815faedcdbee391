/*
 * Holds the steps that account requests share. reach opens a transaction, loads the account and
 * checks the caller's role; the request then makes its changes through that transaction and hands
 * it to commitWithEvent, which appends one event and commits. Write transactions start in
 * beginWrite, which first clears grants whose end has come. Changes are kept only once commit
 * succeeds, so an early return on failure drops them together with their event.
 */
#include "service/vault_api.h"

#include "service/access_end.h"
#include "service/account_view.h"
#include "service/sealing.h"
#include "totp/base32.h"

#include <iostream>

namespace mossgate::vault {

Unexpected<Failure> storageFailure(const Error& error) {
  std::cerr << "storage error: " << error.message << '\n';
  return fail(
      Failure{500, "storage-error", "The vault could not complete this request. Try again."});
}

VaultApi::VaultApi(VaultStore& store, const SealedBox& box, const Clock& clock,
                   RandomSource& random, IdentityProvider& identity, VaultLimits limits)
    : store_(store), box_(box), clock_(clock), random_(random), identity_(identity),
      limits_(limits) {}

// Hands back the open transaction along with the account, so that later changes are made in the
// same transaction in which the role was checked. A stranger gets 404 even for Need::Own; 403 goes
// only to someone who can already see the account.
Result<VaultApi::Reached, Failure> VaultApi::reach(const Caller& caller, const std::string& id,
                                                   Need need, VaultStore::Mode mode) {
  auto transaction = mode == VaultStore::Mode::Write ? beginWrite() : store_.begin(mode);
  if (!transaction)
    return storageFailure(transaction.error());
  auto found = transaction.value()->findAccount(id);
  if (!found)
    return storageFailure(found.error());
  // A read may come before any write has removed an ended grant.
  if (found.value())
    dropEndedAccess(*found.value(), clock_.nowMs());
  // An account the caller may not see is answered exactly like a missing one.
  if (!found.value() || roleOf(*found.value(), caller) == Role::Stranger) {
    return fail(Failure{404, "account-not-found",
                        "This account does not exist or is not shared with you."});
  }
  if (need == Need::Own && roleOf(*found.value(), caller) != Role::Owner) {
    return forbidden("owner-only",
                     "Shared access is read-only. Only the owner can change this account.");
  }
  return Reached{std::move(transaction).value(), std::move(*found.value())};
}

// The removals stay uncommitted until the request itself commits. If it fails first, the grants
// are still due and the next write meets them again.
Result<std::unique_ptr<VaultTransaction>> VaultApi::beginWrite() {
  auto transaction = store_.begin(VaultStore::Mode::Write);
  if (!transaction)
    return transaction;
  if (auto done = endDueAccess(*transaction.value()); !done)
    return fail(done.error());
  return transaction;
}

Status VaultApi::endDueAccess(VaultTransaction& transaction) {
  auto ended = transaction.endedGrants(clock_.nowMs());
  if (!ended)
    return fail(ended.error());
  for (const EndedGrant& grant : ended.value()) {
    if (auto removed = transaction.removeGrant(grant.accountId, grant.email); !removed)
      return fail(removed.error());
    // The owner's end date did it, so the event is theirs; its time is the
    // moment access ended, not the moment a write noticed.
    const Event event{randomId(random_), grant.ownerUid,    grant.ownerUid,
                      grant.ownerEmail,  grant.accountName, "Access for " + grant.email + " ended",
                      grant.endedAt};
    // A failed append makes beginWrite hand out no transaction, so a removal is not committed
    // without its event.
    if (auto done = transaction.appendEvent(event); !done)
      return done;
  }
  return {};
}

Outcome VaultApi::commit(VaultTransaction& transaction) {
  if (auto done = transaction.commit(); !done)
    return storageFailure(done.error());
  return Reply{};
}

Event VaultApi::eventOf(const Caller& caller, const Account& account, const std::string& action) {
  Event event{randomId(random_), account.ownerUid, caller.uid,    caller.email,
              account.name,      action,           clock_.nowMs()};
  // Events built by endDueAccess and by the overload that takes an account name leave accountId at
  // its default.
  event.accountId = account.id;
  return event;
}

Outcome VaultApi::commitWithEvent(VaultTransaction& transaction, const Caller& caller,
                                  const Account& account, const std::string& action) {
  return commitWithEvent(transaction, eventOf(caller, account, action));
}

Outcome VaultApi::commitWithEvent(VaultTransaction& transaction, const Caller& caller,
                                  const std::string& ownerUid, const std::string& accountName,
                                  const std::string& action) {
  return commitWithEvent(transaction, Event{randomId(random_), ownerUid, caller.uid, caller.email,
                                            accountName, action, clock_.nowMs()});
}

// The other overloads end here. The append comes before the commit, so that a change and its
// record are saved together or not at all.
Outcome VaultApi::commitWithEvent(VaultTransaction& transaction, const Event& event) {
  if (auto done = transaction.appendEvent(event); !done)
    return storageFailure(done.error());
  return commit(transaction);
}

// Call this before inserting, or the new accounts are counted twice. With maxAccounts at 100 and
// 95 owned, adding 5 passes and adding 6 is refused.
Result<void, Failure> VaultApi::checkAccountLimit(VaultTransaction& transaction,
                                                  const Caller& caller, std::size_t adding) {
  auto owned = transaction.countAccountsOwnedBy(caller.uid);
  if (!owned)
    return storageFailure(owned.error());
  if (owned.value() + adding > limits_.maxAccounts) {
    return conflict("limit-reached", "You can keep up to " + groupedCount(limits_.maxAccounts) +
                                         " accounts. Remove one to make room.");
  }
  return {};
}

// Opens the sealed key under the label made from this account's id, decodes it from Base32 and
// computes the code for the present time. The label must be the one used when sealing, or opening
// fails. A key that cannot be opened or decoded gives nullopt, so callers must be ready for an
// account without a code.
std::optional<TotpCode> VaultApi::codeOf(const Account& account) const {
  auto key = box_.open(account.sealedSecret, setupKeyLabel(account.id));
  if (!key) {
    std::cerr << "cannot open the setup key of account " << account.id << '\n';
    return std::nullopt;
  }
  const auto bytes = decodeBase32(key.value());
  if (!bytes)
    return std::nullopt;
  return totpAt(*bytes, clock_.nowMs());
}

} // namespace mossgate::vault
