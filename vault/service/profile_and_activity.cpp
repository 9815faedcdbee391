// "/auth/…" and GET "/events".
#include "service/vault_api.h"

namespace mossgate::vault {
namespace {

constexpr std::size_t visibleEvents = 60;

} // namespace

Outcome VaultApi::profile(const Caller& caller) const {
  return Reply{
      200, {{"uid", caller.uid}, {"email", caller.email}, {"emailVerified", caller.emailVerified}}};
}

Outcome VaultApi::listEvents(const Caller& caller) {
  auto transaction = store_.begin(VaultStore::Mode::Read);
  if (!transaction)
    return storageFailure(transaction.error());
  auto events = transaction.value()->eventsVisibleTo(caller.uid, visibleEvents);
  if (!events)
    return storageFailure(events.error());
  Reply reply{200, nlohmann::json::array()};
  for (const Event& event : events.value()) {
    reply.body.push_back({{"id", event.id},
                          {"action", event.action},
                          {"account", event.accountName},
                          {"actor", event.actorEmail},
                          {"created", event.created}});
  }
  return reply;
}

Outcome VaultApi::deleteUser(const Caller& caller) {
  auto transaction = store_.begin(VaultStore::Mode::Write);
  if (!transaction)
    return storageFailure(transaction.error());
  if (auto done = transaction.value()->deleteUser(caller.uid, caller.email); !done) {
    return storageFailure(done.error());
  }
  // The sign-in goes first, inside the transaction: when the provider refuses
  // (for example because the sign-in is too old), the vault data stays.
  if (auto deleted = identity_.deleteUser(caller.token); !deleted) {
    switch (deleted.error().kind) {
    case IdentityProblem::Kind::RecentLoginRequired:
      return forbidden("recent-login-required", "Sign in again, then retry this action.");
    case IdentityProblem::Kind::TokenRefused:
      return fail(Failure{401, "unauthenticated", "Sign in again to continue."});
    case IdentityProblem::Kind::Unavailable:
    case IdentityProblem::Kind::TooManyFailures:
      break;
    }
    return fail(Failure{503, "identity-unavailable",
                        "The sign-in service is unavailable. Try again later."});
  }
  return commit(*transaction.value());
}

} // namespace mossgate::vault
