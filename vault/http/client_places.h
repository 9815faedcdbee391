// Places that clients take and give back, at most so many per client and at
// most so many in all: the server's open connections, and the requests each
// client has in progress. A client is an IPv4 address or an IPv6 /64, since
// one host commonly owns a whole /64 and could otherwise take places from as
// many addresses as it likes. While every connection place is held the server
// stops accepting, so further connections wait in the kernel's bounded listen
// queue.
#pragma once

#include <cstddef>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

namespace mossgate::vault {

class ClientPlaces {
public:
  /** One place taken; releasing it (destruction) frees it. */
  class Ticket {
  public:
    Ticket(ClientPlaces& limits, std::string client);
    Ticket(Ticket&& other) noexcept;
    Ticket& operator=(Ticket&&) = delete;
    Ticket(const Ticket&) = delete;
    Ticket& operator=(const Ticket&) = delete;
    ~Ticket();

  private:
    ClientPlaces* limits_;
    std::string client_;
  };

  ClientPlaces(std::size_t perClient, std::size_t total);

  /** A place for `client` (a clientKey), or none when it holds its share or all are held. */
  std::optional<Ticket> admit(const std::string& client);
  /**
   * A place for a trusted proxy, bounded by the total alone: it carries many
   * clients, each of whom is held to a share of their own by address.
   */
  std::optional<Ticket> admitProxy(const std::string& proxy);
  /** Whether every place is taken. */
  [[nodiscard]] bool full() const;
  /** How many places `client` holds. */
  [[nodiscard]] std::size_t heldBy(const std::string& client) const;
  /** How many places are held in all. */
  [[nodiscard]] std::size_t held() const;
  /** Runs `callback` after each release, on the releasing thread and outside the lock. */
  void onRelease(std::function<void()> callback);

private:
  std::optional<Ticket> admitUpTo(const std::string& client, std::size_t share);
  void release(const std::string& client);

  const std::size_t perClient_;
  const std::size_t total_;
  mutable std::mutex lock_;
  std::unordered_map<std::string, std::size_t> held_;
  std::size_t heldInAll_ = 0;
  std::function<void()> onRelease_;
};

} // namespace mossgate::vault
