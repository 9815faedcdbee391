/*
 * Counts held places under one mutex, per client in a map and in all. admit raises both counts and
 * hands out a Ticket, whose destructor lowers them again through release. A Ticket keeps a plain
 * pointer, so the limits must outlive every ticket.
 */
#include "http/connection_limits.h"

namespace mossgate::vault {

ConnectionLimits::Ticket::Ticket(ConnectionLimits& limits, std::string client)
    : limits_(&limits), client_(std::move(client)) {}

ConnectionLimits::Ticket::Ticket(Ticket&& other) noexcept
    : limits_(other.limits_), client_(std::move(other.client_)) {
  // Leaves the moved-from ticket with nothing to release; otherwise one place would be freed
  // twice.
  other.limits_ = nullptr;
}

ConnectionLimits::Ticket::~Ticket() {
  if (limits_ != nullptr)
    limits_->release(client_);
}

ConnectionLimits::ConnectionLimits(std::size_t perClient, std::size_t total)
    : perClient_(perClient), total_(total) {}

std::optional<ConnectionLimits::Ticket> ConnectionLimits::admit(const std::string& client) {
  const std::lock_guard lock(lock_);
  // Inserts a zero count for a new client, so a refusal must erase it or refused clients would
  // pile up in the map.
  auto& held = held_[client];
  if (held >= perClient_ || heldInAll_ >= total_) {
    if (held == 0)
      held_.erase(client);
    return std::nullopt;
  }
  ++held;
  ++heldInAll_;
  return Ticket(*this, client);
}

bool ConnectionLimits::full() const {
  const std::lock_guard lock(lock_);
  return heldInAll_ >= total_;
}

std::size_t ConnectionLimits::heldBy(const std::string& client) const {
  const std::lock_guard lock(lock_);
  const auto found = held_.find(client);
  return found == held_.end() ? 0 : found->second;
}

void ConnectionLimits::onRelease(std::function<void()> callback) {
  const std::lock_guard lock(lock_);
  onRelease_ = std::move(callback);
}

void ConnectionLimits::release(const std::string& client) {
  std::function<void()> callback;
  {
    const std::lock_guard lock(lock_);
    const auto found = held_.find(client);
    if (found != held_.end() && --found->second == 0)
      held_.erase(found);
    --heldInAll_;
    // Copied under the lock but called after it, so the callback can itself call full() without
    // deadlocking.
    callback = onRelease_;
  }
  if (callback)
    callback();
}

} // namespace mossgate::vault
