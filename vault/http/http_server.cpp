#include "http/http_server.h"

#include "service/body_fields.h"

#include <functional>
#include <httplib.h>
#include <iostream>

namespace mossgate::vault {
namespace {

constexpr std::size_t maxBodyBytes = 64 * 1024;
// Enough workers for many keep-alive clients: each open connection holds one.
constexpr std::size_t workerThreads = 64;

struct RequestParts {
  const Caller& caller;
  std::string id;
  const nlohmann::json& body;
  bool includeCodes;
};

enum class Gate {
  SignedIn, // any valid token, verified or not ("/auth/" requests)
  Verified, // a valid token of a user whose e-mail is verified
};

struct Route {
  const char* method;
  const char* pattern;
  Gate gate;
  std::function<Outcome(VaultApi&, const RequestParts&)> run;
  // After success the token's user no longer exists, so a cached "valid"
  // verdict for the token must go.
  bool forgetsToken = false;
};

const std::vector<Route>& routes() {
  using P = const RequestParts&;
  static const std::vector<Route> table = {
      {"GET", "/api/auth/me", Gate::SignedIn, [](VaultApi& a, P r) { return a.profile(r.caller); }},
      {"POST", "/api/auth/register", Gate::SignedIn,
       [](VaultApi& a, P r) { return a.profile(r.caller); }},
      {"POST", "/api/auth/login", Gate::SignedIn,
       [](VaultApi& a, P r) { return a.profile(r.caller); }},
      {"POST", "/api/auth/logout", Gate::SignedIn, [](VaultApi&, P) { return Outcome(Reply{}); }},
      {"DELETE", "/api/auth/account", Gate::Verified,
       [](VaultApi& a, P r) { return a.deleteUser(r.caller); }, true},
      {"GET", "/api/accounts", Gate::Verified,
       [](VaultApi& a, P r) { return a.listAccounts(r.caller, r.includeCodes); }},
      {"POST", "/api/accounts", Gate::Verified,
       [](VaultApi& a, P r) { return a.addAccount(r.caller, r.body); }},
      {"GET", "/api/accounts/([^/]+)/code", Gate::Verified,
       [](VaultApi& a, P r) { return a.accountCode(r.caller, r.id); }},
      {"DELETE", "/api/accounts/([^/]+)", Gate::Verified,
       [](VaultApi& a, P r) { return a.removeAccount(r.caller, r.id); }},
      {"POST", "/api/accounts/([^/]+)/copied", Gate::Verified,
       [](VaultApi& a, P r) { return a.recordCopy(r.caller, r.id); }},
      {"GET", "/api/accounts/([^/]+)/credentials", Gate::Verified,
       [](VaultApi& a, P r) { return a.readCredentials(r.caller, r.id); }},
      {"POST", "/api/accounts/([^/]+)/credentials", Gate::Verified,
       [](VaultApi& a, P r) { return a.saveCredentials(r.caller, r.id, r.body); }},
      {"DELETE", "/api/accounts/([^/]+)/credentials", Gate::Verified,
       [](VaultApi& a, P r) { return a.removeCredentials(r.caller, r.id); }},
      {"POST", "/api/accounts/([^/]+)/grants", Gate::Verified,
       [](VaultApi& a, P r) { return a.grantAccess(r.caller, r.id, r.body); }},
      {"DELETE", "/api/accounts/([^/]+)/grants", Gate::Verified,
       [](VaultApi& a, P r) { return a.revokeAccess(r.caller, r.id, r.body); }},
      {"POST", "/api/accounts/([^/]+)/credential-requests", Gate::Verified,
       [](VaultApi& a, P r) { return a.requestCredentials(r.caller, r.id); }},
      {"POST", "/api/accounts/([^/]+)/credential-requests/decision", Gate::Verified,
       [](VaultApi& a, P r) { return a.decideRequest(r.caller, r.id, r.body); }},
      {"GET", "/api/events", Gate::Verified,
       [](VaultApi& a, P r) { return a.listEvents(r.caller); }},
  };
  return table;
}

// With the charset parameter httplib leaves answers uncompressed: Brotli at
// its default quality cost several times more CPU than building the answer,
// and compressing secrets beside user-chosen text invites length side channels.
void writeJson(httplib::Response& res, int status, const nlohmann::json& body) {
  res.status = status;
  res.set_content(body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace),
                  "application/json; charset=utf-8");
}

void writeFailure(httplib::Response& res, const Failure& failure) {
  writeJson(res, failure.status, {{"error", failure.message}, {"code", failure.code}});
}

/** The default failure of statuses that httplib itself produces. */
Failure failureFor(int status) {
  switch (status) {
  case 413:
    return {413, "body-too-large", "The request is too large (at most 64 KiB)."};
  case 404:
    return {404, "not-found", "There is no such request."};
  case 400:
    return {400, "bad-request", "The request could not be read."};
  default:
    return {status, "failed", "Unable to complete this request."};
  }
}

} // namespace

struct HttpServer::Impl {
  Impl(VaultApi& vaultApi, TokenGate& tokenGate, ServerSettings serverSettings)
      : api(vaultApi), gate(tokenGate), settings(std::move(serverSettings)),
        cors(settings.allowedOrigins) {}

  void install();
  void serve(const Route& route, const httplib::Request& req, httplib::Response& res);

  VaultApi& api;
  TokenGate& gate;
  ServerSettings settings;
  CorsPolicy cors;
  httplib::Server server;
};

void HttpServer::Impl::serve(const Route& route, const httplib::Request& req,
                             httplib::Response& res) {
  auto user = gate.check(req.get_header_value("Authorization"), req.remote_addr);
  if (!user) {
    switch (user.error().kind) {
    case IdentityProblem::Kind::Unavailable:
      std::cerr << "token check failed: " << user.error().detail << '\n';
      writeFailure(res, {503, "identity-unavailable",
                         "The sign-in service is unavailable. Try again later."});
      break;
    case IdentityProblem::Kind::TooManyFailures:
      writeFailure(res, {429, "too-many-attempts",
                         "Too many failed sign-in checks. Try again in a minute."});
      break;
    default:
      writeFailure(res, {401, "unauthenticated", "Sign in again to continue."});
    }
    return;
  }
  const Caller caller{user.value().uid, user.value().email, user.value().emailVerified,
                      req.get_header_value("Authorization").substr(7)};
  if (route.gate == Gate::Verified && !caller.emailVerified) {
    writeFailure(res, {403, "email-not-verified", "Verify your email address to open your vault."});
    return;
  }
  auto body = parseObjectBody(req.body);
  if (!body) {
    writeFailure(res, body.error());
    return;
  }
  const RequestParts parts{caller, req.matches.size() > 1 ? req.matches[1].str() : std::string(),
                           body.value(), req.get_param_value("includeCodes") == "true"};
  const auto outcome = route.run(api, parts);
  if (!outcome) {
    writeFailure(res, outcome.error());
    return;
  }
  writeJson(res, outcome.value().status, outcome.value().body);
  if (route.forgetsToken)
    gate.forget(caller.token);
}

void HttpServer::Impl::install() {
  server.new_task_queue = [] { return new httplib::ThreadPool(workerThreads); };
  server.set_payload_max_length(maxBodyBytes);
  server.set_keep_alive_max_count(1000);
  // Headers and body leave in separate writes; without TCP_NODELAY the body
  // waits for the client's delayed ACK (about 40 ms per answer).
  server.set_tcp_nodelay(true);

  server.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
    if (req.method != "OPTIONS")
      return httplib::Server::HandlerResponse::Unhandled;
    if (cors.allows(req.get_header_value("Origin"))) {
      res.status = 204;
      for (const auto& [name, value] : CorsPolicy::preflightHeaders())
        res.set_header(name, value);
    } else {
      writeFailure(res, {403, "origin-not-allowed", "This origin may not use the vault service."});
    }
    return httplib::Server::HandlerResponse::Handled;
  });
  server.set_post_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
    for (const auto& [name, value] : cors.answerHeaders(req.get_header_value("Origin"))) {
      res.set_header(name, value);
    }
  });
  server.set_error_handler([](const httplib::Request&, httplib::Response& res) {
    if (res.body.empty())
      writeFailure(res, failureFor(res.status));
  });
  server.set_exception_handler(
      [](const httplib::Request& req, httplib::Response& res, const std::exception_ptr& error) {
        try {
          std::rethrow_exception(error);
        } catch (const std::exception& e) {
          std::cerr << req.method << ' ' << req.path << " failed: " << e.what() << '\n';
        } catch (...) {
          std::cerr << req.method << ' ' << req.path << " failed\n";
        }
        writeFailure(res, {500, "internal-error", "Unable to complete this request."});
      });

  for (const Route& route : routes()) {
    auto handler = [this, &route](const httplib::Request& req, httplib::Response& res) {
      serve(route, req, res);
    };
    const std::string method = route.method;
    if (method == "GET")
      server.Get(route.pattern, handler);
    if (method == "POST")
      server.Post(route.pattern, handler);
    if (method == "DELETE")
      server.Delete(route.pattern, handler);
  }
}

HttpServer::HttpServer(VaultApi& api, TokenGate& gate, ServerSettings settings)
    : impl_(std::make_unique<Impl>(api, gate, std::move(settings))) {
  impl_->install();
}

HttpServer::~HttpServer() = default;

Status HttpServer::bind() {
  if (!impl_->server.bind_to_port(impl_->settings.host, impl_->settings.port)) {
    return fail("Cannot listen on " + impl_->settings.host + ":" +
                std::to_string(impl_->settings.port) + ".");
  }
  return {};
}

void HttpServer::run() {
  impl_->server.listen_after_bind();
}

void HttpServer::stop() {
  impl_->server.stop();
}

} // namespace mossgate::vault
