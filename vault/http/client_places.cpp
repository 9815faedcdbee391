/*
 * Limits how many places one client and all clients together may hold, with the counts guarded by
 * one mutex. Admission returns a Ticket, whose destruction gives the place back and then runs the
 * release callback. Tickets point to this object, so it must outlive them.
 */
#include "http/client_places.h"

namespace mossgate::vault {

ClientPlaces::Ticket::Ticket(ClientPlaces& limits, std::string client)
    : limits_(&limits), client_(std::move(client)) {}

ClientPlaces::Ticket::Ticket(Ticket&& other) noexcept
    : limits_(other.limits_), client_(std::move(other.client_)) {
  // Marks the source as empty; otherwise both tickets would give back the same place.
  other.limits_ = nullptr;
}

ClientPlaces::Ticket::~Ticket() {
  if (limits_ != nullptr)
    limits_->release(client_);
}

ClientPlaces::ClientPlaces(std::size_t perClient, std::size_t total)
    : perClient_(perClient), total_(total) {}

std::optional<ClientPlaces::Ticket> ClientPlaces::admit(const std::string& client) {
  return admitUpTo(client, perClient_);
}

std::optional<ClientPlaces::Ticket> ClientPlaces::admitProxy(const std::string& proxy) {
  // A proxy may fill the whole total, but still shares it with everyone else.
  return admitUpTo(proxy, total_);
}

std::optional<ClientPlaces::Ticket> ClientPlaces::admitUpTo(const std::string& client,
                                                            std::size_t share) {
  const std::lock_guard lock(lock_);
  auto& held = held_[client];
  if (held >= share || heldInAll_ >= total_) {
    // The lookup above created a zero entry for a new client; removing it keeps refused clients
    // from growing the map.
    if (held == 0)
      held_.erase(client);
    return std::nullopt;
  }
  ++held;
  ++heldInAll_;
  return Ticket(*this, client);
}

bool ClientPlaces::full() const {
  const std::lock_guard lock(lock_);
  return heldInAll_ >= total_;
}

std::size_t ClientPlaces::heldBy(const std::string& client) const {
  const std::lock_guard lock(lock_);
  const auto found = held_.find(client);
  return found == held_.end() ? 0 : found->second;
}

std::size_t ClientPlaces::held() const {
  const std::lock_guard lock(lock_);
  return heldInAll_;
}

void ClientPlaces::onRelease(std::function<void()> callback) {
  const std::lock_guard lock(lock_);
  onRelease_ = std::move(callback);
}

void ClientPlaces::release(const std::string& client) {
  std::function<void()> callback;
  {
    const std::lock_guard lock(lock_);
    const auto found = held_.find(client);
    if (found != held_.end() && --found->second == 0)
      held_.erase(found);
    --heldInAll_;
    // Copied under the lock but called after it is freed, so the callback may call back into this
    // object without deadlock. It runs inside a ticket's destructor and must not throw.
    callback = onRelease_;
  }
  if (callback)
    callback();
}

} // namespace mossgate::vault
