// The HTTP front of the vault: routes under /api, the token gate before every
// request, CORS, body limits and JSON errors. The only file that sees cpp-httplib's
// server (it is a heavy header).
#pragma once

#include "core/result.h"
#include "http/cors.h"
#include "identity/token_gate.h"
#include "service/vault_api.h"

#include <memory>
#include <string>
#include <vector>

namespace mossgate::vault {

struct ServerSettings {
  std::string host = "127.0.0.1";
  int port = 4317;
  std::vector<std::string> allowedOrigins;
};

class HttpServer {
public:
  HttpServer(VaultApi& api, TokenGate& gate, ServerSettings settings);
  HttpServer(const HttpServer&) = delete;
  HttpServer& operator=(const HttpServer&) = delete;
  ~HttpServer();

  /** Binds the listening socket. */
  Status bind();
  /** Serves until stop() is called (from any thread). */
  void run();
  void stop();

private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

} // namespace mossgate::vault
