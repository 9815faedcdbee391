/*
 * Takes a request through a fixed series of checks to one API call and turns the result into a
 * JSON answer. The host name is checked first, then preflights and the health check are answered
 * without a token, and other requests are looked up in the route table. For a matching route,
 * serve checks the token, the e-mail verification and the body, in that order, before the handler
 * runs. Refusals share one JSON shape, and an exception thrown while serving a route becomes a 500
 * answer.
 */
#include "http/api_router.h"

#include "http/request_target.h"
#include "http/route_template.h"
#include "service/body_fields.h"

#include <algorithm>
#include <functional>
#include <iostream>
#include <thread>

namespace mossgate::vault {
namespace {

// Mostly references to the request and to locals of serve, so a handler may use them only until it
// returns.
struct RequestParts {
  const Caller& caller;
  std::string id;
  const nlohmann::json& body;
  bool includeCodes;
  const std::optional<std::string>& idempotencyKey;
  const RequestTarget& target;
};

enum class Gate {
  SignedIn, // any valid token, verified or not ("/auth/" requests)
  Verified, // a valid token of a user whose e-mail is verified
};

constexpr std::string_view healthPath = "/api/health";

// hardware_concurrency() may return 0 when the count is unknown. The floor gives 2 for 0 or 1,
// while 8 cores stay 8, so there is always a slot for a read.
std::uint64_t coreCount() {
  return std::max<std::uint64_t>(2, std::thread::hardware_concurrency());
}

} // namespace

struct ApiRouter::Route {
  const char* method;
  std::string_view path; // a route template, which also names the route in the request log
  Gate gate;
  std::function<Outcome(VaultApi&, const RequestParts&)> run;
  // After success the token's user no longer exists, so what the provider
  // said about them must go, lest they be let in until it expires.
  bool forgetsUser = false;
};

// The table is built once, on first use, and kept for the life of the process, so the path views
// copied into answers stay valid. The first entry that fits wins: a fixed path such as
// "/api/accounts/import" must stay ahead of "/api/accounts/:id", which routeOf would otherwise be
// able to pick for it, as it ignores the method.
const std::vector<ApiRouter::Route>& ApiRouter::routes() {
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
      {"POST", "/api/accounts/import", Gate::Verified,
       [](VaultApi& a, P r) { return a.importAccounts(r.caller, r.body, r.idempotencyKey); }},
      {"GET", "/api/accounts/:id/code", Gate::Verified,
       [](VaultApi& a, P r) { return a.accountCode(r.caller, r.id); }},
      {"DELETE", "/api/accounts/:id", Gate::Verified,
       [](VaultApi& a, P r) { return a.removeAccount(r.caller, r.id); }},
      {"POST", "/api/accounts/:id/copied", Gate::Verified,
       [](VaultApi& a, P r) { return a.recordCopy(r.caller, r.id); }},
      {"GET", "/api/accounts/:id/credentials", Gate::Verified,
       [](VaultApi& a, P r) { return a.readCredentials(r.caller, r.id); }},
      {"POST", "/api/accounts/:id/credentials", Gate::Verified,
       [](VaultApi& a, P r) { return a.saveCredentials(r.caller, r.id, r.body); }},
      {"DELETE", "/api/accounts/:id/credentials", Gate::Verified,
       [](VaultApi& a, P r) { return a.removeCredentials(r.caller, r.id); }},
      {"POST", "/api/accounts/:id/grants", Gate::Verified,
       [](VaultApi& a, P r) { return a.grantAccess(r.caller, r.id, r.body); }},
      {"DELETE", "/api/accounts/:id/grants", Gate::Verified,
       [](VaultApi& a, P r) { return a.revokeAccess(r.caller, r.id, r.body); }},
      {"DELETE", "/api/accounts/:id/membership", Gate::Verified,
       [](VaultApi& a, P r) { return a.leaveAccount(r.caller, r.id); }},
      {"POST", "/api/accounts/:id/credential-requests", Gate::Verified,
       [](VaultApi& a, P r) { return a.requestCredentials(r.caller, r.id); }},
      {"POST", "/api/accounts/:id/credential-requests/decision", Gate::Verified,
       [](VaultApi& a, P r) { return a.decideRequest(r.caller, r.id, r.body); }},
      {"GET", "/api/events", Gate::Verified,
       [](VaultApi& a, P r) {
         // The paging parameters go on exactly as the query gave them; no range is checked here.
         return a.listEvents(r.caller, r.target.param("before"), r.target.param("limit"));
       }},
      {"GET", "/api/events/verification", Gate::Verified,
       [](VaultApi& a, P r) { return a.verifyEvents(r.caller); }},
      {"POST", "/api/export", Gate::Verified,
       [](VaultApi& a, P r) { return a.exportAccounts(r.caller); }},
  };
  return table;
}

ApiRouter::ApiRouter(VaultApi& api, TokenGate& gate, std::vector<std::string> allowedOrigins,
                     HostNames hosts)
    : api_(api), gate_(gate), cors_(std::move(allowedOrigins)), hosts_(std::move(hosts)),
      readSlots_(coreCount()) {}

ApiAnswer ApiRouter::json(int status, std::string body, const std::string& origin) const {
  ApiAnswer answer;
  answer.status = status;
  answer.body = std::move(body);
  answer.headers = cors_.answerHeaders(origin);
  answer.headers.emplace_back("Content-Type", "application/json; charset=utf-8");
  // Answers carry codes, setup keys and login details: no cache may keep
  // them, and no browser may read them as anything but JSON.
  answer.headers.emplace_back("Cache-Control", "no-store");
  answer.headers.emplace_back("X-Content-Type-Options", "nosniff");
  return answer;
}

// The code goes both into the body, for the client, and into failureCode. An index is added only
// when the failure carries one, so clients must treat it as optional.
ApiAnswer ApiRouter::refusal(const Failure& failure, const std::string& origin) const {
  nlohmann::json body{{"error", failure.message}, {"code", failure.code}};
  if (failure.index)
    body["index"] = *failure.index;
  const Reply reply{failure.status, body};
  ApiAnswer answer = json(reply.status, reply.body, origin);
  answer.failureCode = failure.code;
  return answer;
}

// Browsers send preflights without credentials, so this must not depend on a token. An origin
// outside the policy gets a 403; an allowed one gets a 204 with no body, which is why the answer
// is built without json() and sets its protective headers itself.
ApiAnswer ApiRouter::preflight(const std::string& origin) const {
  if (!cors_.allows(origin)) {
    return refusal({403, "origin-not-allowed", "This origin may not use the vault service."},
                   origin);
  }
  ApiAnswer answer;
  answer.status = 204;
  answer.headers = cors_.answerHeaders(origin);
  for (auto& header : CorsPolicy::preflightHeaders())
    answer.headers.push_back(std::move(header));
  answer.headers.emplace_back("Cache-Control", "no-store");
  answer.headers.emplace_back("X-Content-Type-Options", "nosniff");
  return answer;
}

// Health is compared separately because it is not in the table. The result is always a template or
// "-", never the raw path, so ids stay out of the route name.
std::string_view ApiRouter::routeOf(const std::string& path) {
  if (path == healthPath)
    return healthPath;
  for (const Route& route : routes()) {
    if (matchRoute(route.path, path))
      return route.path;
  }
  return "-";
}

ApiAnswer ApiRouter::health(const std::string& origin) {
  const auto outcome = api_.health();
  ApiAnswer answer = outcome ? json(outcome.value().status, outcome.value().body, origin)
                             : refusal(outcome.error(), origin);
  answer.route = healthPath;
  return answer;
}

ApiAnswer ApiRouter::handle(const ApiRequest& request) {
  // Before the origin is believed or a token read: the request was meant for another site.
  if (!hosts_.allows(request.host)) {
    // The origin is passed as empty, so the CORS headers are not built from what a misdirected
    // request claims.
    return refusal({421, "unknown-host", "The vault service does not answer to this name."}, "");
  }
  const RequestTarget target = parseTarget(request.target);
  // Answered before the table, whose entries have no OPTIONS method; the route is looked up only
  // to label the answer.
  if (request.method == "OPTIONS") {
    ApiAnswer answer = preflight(request.origin);
    answer.route = routeOf(target.path);
    return answer;
  }
  // HEAD is GET without the body, which the connection leaves out.
  const std::string method = request.method == "HEAD" ? "GET" : request.method;
  // Before any route: no token, so no identity check.
  if (method == "GET" && target.path == healthPath)
    return health(request.origin);
  // Method and path must both fit. A known path with an unsupported method, such as PUT on
  // "/api/accounts", runs through the whole table and gets the same 404 as an unknown path.
  for (const Route& route : routes()) {
    if (method != route.method)
      continue;
    auto id = matchRoute(route.path, target.path);
    if (!id)
      continue;
    ApiAnswer answer;
    // Covers the token check and body parsing as well as the handler. The exception's text goes
    // only to the log; the client gets a fixed message.
    try {
      answer = serve(route, request, *id, target);
      answer.route = route.path;
      return answer;
    } catch (const std::exception& e) {
      std::cerr << request.method << ' ' << route.path << " failed: " << e.what() << '\n';
    } catch (...) {
      std::cerr << request.method << ' ' << route.path << " failed\n";
    }
    // Reached only after an exception, as a normal answer has returned from inside the try block.
    answer = refusal({500, "internal-error", "Unable to complete this request."}, request.origin);
    answer.route = route.path;
    return answer;
  }
  return refusal({404, "not-found", "There is no such request."}, request.origin);
}

ApiAnswer ApiRouter::serve(const Route& route, const ApiRequest& request, const std::string& id,
                           const RequestTarget& target) {
  const std::string& origin = request.origin;
  // An unreachable identity service is kept apart from a rejected token: the first gives 503, so
  // the client can retry with the token it has, the second 401, which asks for a new sign-in.
  auto holder = gate_.check(request.authorization);
  if (!holder) {
    if (holder.error().kind == IdentityProblem::Kind::Unavailable) {
      std::cerr << "token check failed: " << holder.error().detail << '\n';
      return refusal(
          {503, "identity-unavailable", "The sign-in service is unavailable. Try again later."},
          origin);
    }
    return refusal({401, "unauthenticated", "Sign in again to continue."}, origin);
  }
  const IdentityUser& user = holder.value().user;
  // Keeps what follows the first seven characters of the header value. substr throws on a shorter
  // string, so this has to come after the gate has accepted the value.
  const Caller caller{user.uid, user.email, user.emailVerified, holder.value().authTimeMs,
                      request.authorization.substr(7)};
  // Checked before the body is parsed, so an unverified user learns of that first, even when the
  // body is malformed too.
  if (route.gate == Gate::Verified && !caller.emailVerified) {
    return refusal({403, "email-not-verified", "Verify your email address to open your vault."},
                   origin);
  }
  // Parsed for every route, including those whose handler ignores it, so a body that is refused
  // here stops the request before any handler runs. The result must outlive the parts below, which
  // refer to it.
  auto body = parseObjectBody(request.body);
  if (!body)
    return refusal(body.error(), origin);
  // Only the exact text "true" asks for codes; "1" or "TRUE" counts as false.
  const RequestParts parts{
      caller, id, body.value(), target.param("includeCodes") == "true", request.idempotencyKey,
      target};
  // Called on the spot so that the slot's lifetime is the handler call alone: the hold is released
  // when the lambda returns or throws, before the answer is built. The route's method is tested,
  // not the request's, so a HEAD request also takes a slot.
  auto outcome = [&] {
    if (std::string_view(route.method) != "GET")
      return route.run(api_, parts);
    const FairSlots::Hold hold(readSlots_);
    return route.run(api_, parts);
  }();
  if (!outcome)
    return refusal(outcome.error(), origin);
  // A failed deletion has already returned above, so the gate keeps its knowledge of a user who
  // still exists.
  if (route.forgetsUser)
    gate_.forget(caller.uid);
  return json(outcome.value().status, std::move(outcome.value().body), origin);
}

} // namespace mossgate::vault
