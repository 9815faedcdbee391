// "/auth/…" and GET "/events".
#include "service/event_page.h"
#include "service/vault_api.h"
#include "store/event_chain.h"

#include <iostream>

namespace mossgate::vault {
namespace {

// Longer than a deletion can wait for the identity provider (its client gives
// up after 5 s connecting and 10 s each way).
constexpr std::int64_t deletionInFlightMs = 120'000;

/**
 * Whether the provider's failure proves the sign-in is still there. Only then
 * does the vault data come back: when the answer was lost, the provider may
 * well have deleted the sign-in, and data left behind by a deleted sign-in
 * could never be removed by its owner (and stays visible to the people it was
 * shared with), so it goes as asked and the person can retry the sign-in.
 */
bool signInKept(const IdentityProblem& problem) {
  switch (problem.kind) {
  case IdentityProblem::Kind::RecentLoginRequired:
    return true;
  case IdentityProblem::Kind::TokenRefused:
    return problem.detail != "USER_NOT_FOUND";
  case IdentityProblem::Kind::Unavailable:
    return false;
  }
  return false;
}

Unexpected<Failure> identityFailure(const IdentityProblem& problem) {
  switch (problem.kind) {
  case IdentityProblem::Kind::RecentLoginRequired:
    return forbidden("recent-login-required", "Sign in again, then retry this action.");
  case IdentityProblem::Kind::TokenRefused:
    return fail(Failure{401, "unauthenticated", "Sign in again to continue."});
  case IdentityProblem::Kind::Unavailable:
    break;
  }
  return fail(
      Failure{503, "identity-unavailable", "The sign-in service is unavailable. Try again later."});
}

} // namespace

Event VaultApi::purgeRecord() {
  // About nobody and by nobody, so no list shows it; it only vouches for
  // the events the purge emptied (store/event_chain.h).
  return Event{randomId(random_), "", "", "", "", "Removed the history of a deleted person",
               clock_.nowMs()};
}

Outcome VaultApi::profile(const Caller& caller) const {
  return Reply{
      200, {{"uid", caller.uid}, {"email", caller.email}, {"emailVerified", caller.emailVerified}}};
}

Outcome VaultApi::listEvents(const Caller& caller, const std::string& before,
                             const std::string& limit) {
  auto page = readEventPage(before, limit);
  if (!page)
    return fail(page.error());
  // An end that came while nobody wrote is recorded before the list is read.
  if (auto settled = settleEndedAccess(); !settled)
    return storageFailure(settled.error());
  auto transaction = store_.begin(VaultStore::Mode::Read);
  if (!transaction)
    return storageFailure(transaction.error());
  auto events =
      transaction.value()->eventsVisibleTo(caller.uid, page.value().before, page.value().limit);
  if (!events)
    return storageFailure(events.error());
  auto listed = nlohmann::json::array();
  for (const Event& event : events.value()) {
    listed.push_back({{"id", event.id},
                      {"action", event.action},
                      {"account", event.accountName},
                      {"actor", event.actorEmail},
                      {"created", event.created},
                      {"count", event.count}});
  }
  return Reply{200, listed};
}

Status VaultApi::settleEndedAccess() {
  {
    auto transaction = store_.begin(VaultStore::Mode::Read);
    if (!transaction)
      return fail(transaction.error());
    auto due = transaction.value()->endedGrants(clock_.nowMs());
    if (!due)
      return fail(due.error());
    // Most reads find nothing due, and then take no writers' lock.
    if (due.value().empty())
      return {};
  }
  return write([](VaultTransaction&) { return Status{}; });
}

// Any signed-in person may ask, and the whole chain is walked, since one
// broken link anywhere makes every later event unprovable. The answer names
// no event and counts only the caller's own events, so it tells nobody how
// much anyone else does.
Outcome VaultApi::verifyEvents(const Caller& caller) {
  auto transaction = store_.begin(VaultStore::Mode::Read);
  if (!transaction)
    return storageFailure(transaction.error());
  auto verdict = verifyEventChain(*transaction.value(), caller.uid);
  if (!verdict)
    return storageFailure(verdict.error());
  if (!verdict.value().intact) {
    std::cerr << "event chain broken at event \"" << verdict.value().brokenAt
              << "\": " << verdict.value().reason << '\n';
  }
  return Reply{200,
               {{"intact", verdict.value().intact}, {"events", verdict.value().visibleEvents}}};
}

Status VaultApi::write(const std::function<Status(VaultTransaction&)>& work) {
  auto transaction = beginWrite();
  if (!transaction)
    return fail(transaction.error());
  if (auto done = work(*transaction.value()); !done)
    return done;
  return transaction.value()->commit();
}

// Three steps, so that no transaction is open while the provider answers
// (which may take many seconds, and every writer would wait behind it): the
// mark is committed first, which hides the data and survives a crash; then the
// sign-in is deleted; then the data is purged. A mark left by a crash is
// purged at the next start.
Outcome VaultApi::deleteUser(const Caller& caller) {
  const Leaver leaver{caller.uid, caller.email};
  if (auto marked =
          write([&](VaultTransaction& t) { return t.markLeaving(leaver, clock_.nowMs()); });
      !marked) {
    return storageFailure(marked.error());
  }

  auto deleted = identity_.deleteUser(caller.token);
  if (!deleted && signInKept(deleted.error())) {
    auto restored = write([&](VaultTransaction& t) -> Status {
      auto done = t.restoreLeaving(caller.uid);
      if (!done)
        return fail(done.error());
      return {};
    });
    if (!restored)
      return storageFailure(restored.error());
    return identityFailure(deleted.error());
  }

  if (auto purged = write([&](VaultTransaction& t) { return t.deleteUser(leaver, purgeRecord()); });
      !purged) {
    // The mark stays, so the data stays hidden and the next start purges it.
    return storageFailure(purged.error());
  }
  if (!deleted) {
    std::cerr << "account deletion: the identity provider answered " << deleted.error().detail
              << "; the vault data was purged\n";
    return identityFailure(deleted.error());
  }
  return Reply{};
}

Result<std::size_t> VaultApi::finishDeletions() {
  std::vector<Leaver> pending;
  {
    auto transaction = store_.begin(VaultStore::Mode::Read);
    if (!transaction)
      return fail(transaction.error());
    auto found = transaction.value()->leavers();
    if (!found)
      return fail(found.error());
    pending = std::move(found).value();
  }
  const std::int64_t startedBefore = clock_.nowMs() - deletionInFlightMs;
  std::size_t finished = 0;
  for (const Leaver& leaver : pending) {
    // A recent mark may be another instance's deletion that is still waiting
    // for the provider, and may yet be restored; the next start purges it.
    if (leaver.marked > startedBefore)
      continue;
    ++finished;
    if (auto purged =
            write([&](VaultTransaction& t) { return t.deleteUser(leaver, purgeRecord()); });
        !purged)
      return fail(purged.error());
  }
  return finished;
}

} // namespace mossgate::vault
