// The HTTP front of the vault: connections, deadlines, per-client bounds and
// body limits, in front of the API's routes (http/api_router.h). The only file
// that sees Boost.Beast and Asio (they are heavy headers).
#pragma once

#include "core/address_range.h"
#include "core/result.h"
#include "identity/token_gate.h"
#include "service/vault_api.h"

#include <chrono>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace mossgate::vault {

/** Bounds that keep slow or greedy clients from holding the service. */
struct ServerLimits {
  // For reading one whole request, head and body, counted from the moment the
  // server waits for it, so an idle keep-alive connection closes after it too.
  std::chrono::milliseconds requestDeadline{10'000};
  std::chrono::milliseconds writeDeadline{10'000};
  // Above the benchmark's 32 keep-alive clients and a browser's 6 per host.
  // A trusted proxy is bound by maxConnections alone.
  std::size_t connectionsPerClient = 64;
  // Requests one client may have waiting or running at once, counted by its
  // own address also behind a trusted proxy; more are answered 429.
  std::size_t requestsPerClient = 64;
  // While this many are open, new connections wait in the kernel's listen queue.
  std::size_t maxConnections = 512;
  int listenBacklog = 128;
  // Requests run here, not on the connections' threads: a token check may
  // wait for the identity provider.
  std::size_t workerThreads = 16;
  // Read requests waiting for a worker; more are answered 503.
  std::size_t maxWaitingRequests = 256;
  // Every thread that reads or answers requests: routes, JSON and the store
  // need far less, and nothing recurses on what a client sends.
  std::size_t threadStackBytes = std::size_t{2} * 1024 * 1024;
};

struct ServerSettings {
  std::string host = "127.0.0.1";
  int port = 4317;
  std::vector<std::string> allowedOrigins;
  // Host names answered besides the loopback names with the bound port.
  std::vector<std::string> publicHosts;
  std::vector<AddressRange> trustedProxies;
  // Where GET /metrics is served; nowhere when the port is 0.
  std::string metricsHost;
  int metricsPort = 0;
  ServerLimits limits{};
};

class HttpServer {
public:
  HttpServer(VaultApi& api, TokenGate& gate, ServerSettings settings);
  HttpServer(const HttpServer&) = delete;
  HttpServer& operator=(const HttpServer&) = delete;
  ~HttpServer();

  /** Binds the listening sockets. */
  Status bind();
  /** The bound port: the one asked for, or the one the system chose for port 0. */
  [[nodiscard]] int port() const;
  /** The same for the metrics listener. */
  [[nodiscard]] int metricsPort() const;
  /** Serves until stop() is called (from any thread). */
  void run();
  void stop();

private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

} // namespace mossgate::vault
