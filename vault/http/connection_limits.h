// How many connections the server holds: at most so many per client and at
// most so many in all. A client is an IPv4 address or an IPv6 /64, since one
// host commonly owns a whole /64 and could otherwise open connections from as
// many addresses as it likes. The server stops accepting while it holds the
// most, so further connections wait in the kernel's bounded listen queue.
#pragma once

#include <cstddef>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

namespace mossgate::vault {

class ConnectionLimits {
public:
  /** One admitted connection; releasing it (destruction) frees its place. */
  class Ticket {
  public:
    Ticket(ConnectionLimits& limits, std::string client);
    Ticket(Ticket&& other) noexcept;
    Ticket& operator=(Ticket&&) = delete;
    Ticket(const Ticket&) = delete;
    Ticket& operator=(const Ticket&) = delete;
    ~Ticket();

  private:
    ConnectionLimits* limits_;
    std::string client_;
  };

  ConnectionLimits(std::size_t perClient, std::size_t total);

  /** A place for one more connection from `client` (a clientKey), or none when it has no more. */
  std::optional<Ticket> admit(const std::string& client);
  /** Whether every place is taken. */
  [[nodiscard]] bool full() const;
  /** How many connections `client` holds. */
  [[nodiscard]] std::size_t heldBy(const std::string& client) const;
  /** Runs `callback` after each release, on the releasing thread and outside the lock. */
  void onRelease(std::function<void()> callback);

private:
  void release(const std::string& client);

  const std::size_t perClient_;
  const std::size_t total_;
  mutable std::mutex lock_;
  std::unordered_map<std::string, std::size_t> held_;
  std::size_t heldInAll_ = 0;
  std::function<void()> onRelease_;
};

} // namespace mossgate::vault
