// The API's requests as plain values: which route a request takes, the token
// gate before it, CORS, and the JSON answer with the headers every answer
// carries. Independent of the HTTP library, which only moves bytes.
#pragma once

#include "core/fair_slots.h"
#include "http/cors.h"
#include "http/host_names.h"
#include "http/request_target.h"
#include "identity/token_gate.h"
#include "service/outcome.h"
#include "service/vault_api.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mossgate::vault {

/** What the router needs of a request whose head and body were read whole. */
struct ApiRequest {
  std::string method;
  std::string target; // path and query as sent
  std::string host;   // the Host header
  std::string origin;
  std::string authorization;
  std::string body;
  std::optional<std::string> idempotencyKey; // the Idempotency-Key header, when sent
};

struct ApiAnswer {
  int status = 200;
  HeaderList headers;
  std::string body; // JSON, or empty
  // The route's template for the request log ("/api/accounts/:id"), "-" for none.
  std::string_view route = "-";
  // The machine code of a refusal ("storage-error"), empty for success; for metrics.
  std::string failureCode;
};

class ApiRouter {
public:
  ApiRouter(VaultApi& api, TokenGate& gate, std::vector<std::string> allowedOrigins,
            HostNames hosts);

  /** Answers one request; it may wait for the identity provider and the store. */
  ApiAnswer handle(const ApiRequest& request);
  /** The answer to a request refused before it reached a route (too large, say). */
  [[nodiscard]] ApiAnswer refusal(const Failure& failure, const std::string& origin) const;

private:
  struct Route;
  static const std::vector<Route>& routes();
  /** The template of the first route whose path matches, whatever its method. */
  static std::string_view routeOf(const std::string& path);
  [[nodiscard]] ApiAnswer health(const std::string& origin);
  ApiAnswer serve(const Route& route, const ApiRequest& request, const std::string& id,
                  const RequestTarget& target);
  [[nodiscard]] ApiAnswer preflight(const std::string& origin) const;
  /** `body` is JSON text. */
  [[nodiscard]] ApiAnswer json(int status, std::string body, const std::string& origin) const;

  VaultApi& api_;
  TokenGate& gate_;
  CorsPolicy cors_;
  HostNames hosts_;
  // Reads are computation over the store (codes, JSON): more of them at once
  // than there are cores only time-slice each other, which stretched the
  // slowest answers to three times the typical one. Token checks wait on the
  // network and writes on the store's lock, so neither holds a slot.
  FairSlots readSlots_;
};

} // namespace mossgate::vault
