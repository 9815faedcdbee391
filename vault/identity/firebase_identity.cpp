#include "identity/firebase_identity.h"

#include "core/email_address.h"

#include <algorithm>
#include <charconv>
#include <httplib.h>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>

namespace mossgate::vault {
namespace {

struct Answer {
  int status = 0;
  nlohmann::json body;
};

Result<Answer, IdentityProblem> post(const FirebaseEndpoint& endpoint, const std::string& operation,
                                     const nlohmann::json& body) {
  httplib::Client client(endpoint.origin);
  client.set_connection_timeout(5);
  client.set_read_timeout(10);
  client.set_write_timeout(10);
  const std::string path = endpoint.pathPrefix + "/v1/" + operation + "?key=" + endpoint.apiKey;
  const auto response = client.Post(path, body.dump(), "application/json");
  if (!response) {
    return fail(IdentityProblem{IdentityProblem::Kind::Unavailable,
                                "no answer from the identity provider: " +
                                    httplib::to_string(response.error())});
  }
  return Answer{response->status, nlohmann::json::parse(response->body, nullptr, false)};
}

/**
 * The provider's error name: the code that opens its message ("INVALID_ID_TOKEN",
 * "TOO_MANY_ATTEMPTS_TRY_LATER : …"), or, for Google's own errors whose message
 * is prose ("API key not valid…"), the reason given in their details.
 */
std::string errorName(const nlohmann::json& body) {
  if (!body.is_object())
    return {};
  const auto error = body.find("error");
  if (error == body.end() || !error->is_object())
    return {};
  const auto isCode = [](const std::string& text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
      return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    });
  };
  const auto message = error->find("message");
  if (message != error->end() && message->is_string()) {
    const auto text = message->get<std::string>();
    const auto name = text.substr(0, text.find(' '));
    if (isCode(name) && (name.size() == text.size() || text.compare(name.size(), 3, " : ") == 0))
      return name;
  }
  const auto details = error->find("details");
  if (details != error->end() && details->is_array()) {
    for (const auto& detail : *details) {
      const auto reason = detail.is_object() ? detail.find("reason") : detail.end();
      if (reason != detail.end() && reason->is_string() && isCode(reason->get<std::string>()))
        return reason->get<std::string>();
    }
  }
  const auto status = error->find("status");
  if (status != error->end() && status->is_string() && isCode(status->get<std::string>()))
    return status->get<std::string>();
  return {};
}

bool flag(const nlohmann::json& object, const char* name) {
  const auto found = object.find(name);
  return found != object.end() && found->is_boolean() && found->get<bool>();
}

/**
 * Sorts a failed answer. Only the names that speak about the token or its
 * user are a refusal; every other failure (quota, a key or configuration
 * error, an outage, an answer we cannot read) is the provider's problem, and
 * signing people out for it would turn one broken setting into everybody's.
 */
IdentityProblem problemOf(const Answer& answer) {
  static const std::set<std::string, std::less<>> refusals = {"INVALID_ID_TOKEN", "TOKEN_EXPIRED",
                                                              "USER_NOT_FOUND", "USER_DISABLED"};
  const std::string name = errorName(answer.body);
  const bool clientError = answer.status >= 400 && answer.status < 500;
  if (clientError && name == "CREDENTIAL_TOO_OLD_LOGIN_AGAIN")
    return {IdentityProblem::Kind::RecentLoginRequired, name};
  if (clientError && refusals.contains(name))
    return {IdentityProblem::Kind::TokenRefused, name};
  return {IdentityProblem::Kind::Unavailable,
          "identity provider answered " + std::to_string(answer.status) +
              (name.empty() ? (answer.body.is_discarded() ? " (not JSON)" : "") : " " + name)};
}

/**
 * The user's validSince in milliseconds: seconds since the epoch as decimal
 * text; 0 when the user has none. Text we cannot read is no answer, rather
 * than a revocation forgotten.
 */
std::optional<std::int64_t> validSinceMs(const nlohmann::json& user) {
  const auto found = user.find("validSince");
  if (found == user.end())
    return 0;
  if (!found->is_string())
    return std::nullopt;
  const auto& text = found->get_ref<const std::string&>();
  std::int64_t seconds = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), seconds);
  // Up to the year 33658, as far as a token's own times reach.
  if (text.empty() || error != std::errc() || end != text.data() + text.size() || seconds < 0 ||
      seconds >= 1'000'000'000'000)
    return std::nullopt;
  return seconds * 1000;
}

} // namespace

FirebaseEndpoint firebaseEndpoint(const std::string& emulatorOrigin, const HttpUrl& endpoint,
                                  const std::string& apiKey) {
  if (emulatorOrigin.empty()) {
    // "https://proxy.example/identity/" and ".../identity" name the same place.
    std::string prefix = endpoint.path;
    while (prefix.ends_with('/'))
      prefix.pop_back();
    return {endpoint.origin, prefix, apiKey};
  }
  return {emulatorOrigin, "/identitytoolkit.googleapis.com", apiKey.empty() ? "emulator" : apiKey};
}

Result<IdentityUser, IdentityProblem> FirebaseIdentity::lookup(const std::string& idToken) {
  auto answer = post(endpoint_, "accounts:lookup", {{"idToken", idToken}});
  if (!answer)
    return fail(answer.error());
  if (answer.value().status != 200)
    return fail(problemOf(answer.value()));

  const auto& body = answer.value().body;
  const auto users = body.is_object() ? body.find("users") : body.end();
  // The provider names a refusal when it has one; an answer without a user
  // is not one we can read, so it proves nothing against the token.
  if (users == body.end() || !users->is_array() || users->empty() || !users->front().is_object()) {
    return fail(
        IdentityProblem{IdentityProblem::Kind::Unavailable, "lookup answer without a user"});
  }
  const auto& user = users->front();
  if (flag(user, "disabled")) {
    return fail(IdentityProblem{IdentityProblem::Kind::TokenRefused, "USER_DISABLED"});
  }
  const auto localId = user.find("localId");
  if (localId == user.end() || !localId->is_string()) {
    return fail(
        IdentityProblem{IdentityProblem::Kind::Unavailable, "lookup answer without localId"});
  }
  const auto validSince = validSinceMs(user);
  if (!validSince) {
    return fail(
        IdentityProblem{IdentityProblem::Kind::Unavailable, "lookup answer with a bad validSince"});
  }
  const auto email = user.find("email");
  return IdentityUser{localId->get<std::string>(),
                      email != user.end() && email->is_string()
                          ? foldEmailAddress(email->get<std::string>())
                          : std::string(),
                      flag(user, "emailVerified"), *validSince};
}

Result<void, IdentityProblem> FirebaseIdentity::deleteUser(const std::string& idToken) {
  auto answer = post(endpoint_, "accounts:delete", {{"idToken", idToken}});
  if (!answer)
    return fail(answer.error());
  if (answer.value().status != 200)
    return fail(problemOf(answer.value()));
  return {};
}

} // namespace mossgate::vault
