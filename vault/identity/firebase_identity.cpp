#include "identity/firebase_identity.h"

#include "core/text.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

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

/** The provider's error name ("INVALID_ID_TOKEN", "USER_NOT_FOUND : …"). */
std::string errorName(const nlohmann::json& body) {
  if (!body.is_object())
    return {};
  const auto error = body.find("error");
  if (error == body.end() || !error->is_object())
    return {};
  const auto message = error->find("message");
  if (message == error->end() || !message->is_string())
    return {};
  const auto text = message->get<std::string>();
  return text.substr(0, text.find(' '));
}

bool flag(const nlohmann::json& object, const char* name) {
  const auto found = object.find(name);
  return found != object.end() && found->is_boolean() && found->get<bool>();
}

IdentityProblem problemOf(const Answer& answer) {
  const std::string name = errorName(answer.body);
  if (name == "CREDENTIAL_TOO_OLD_LOGIN_AGAIN") {
    return {IdentityProblem::Kind::RecentLoginRequired, name};
  }
  // 4xx answers are about the request, which carries nothing but the token:
  // the provider refuses the token (invalid, expired, user gone or disabled).
  if (answer.status >= 400 && answer.status < 500)
    return {IdentityProblem::Kind::TokenRefused, name};
  return {IdentityProblem::Kind::Unavailable,
          "identity provider answered " + std::to_string(answer.status) + " " + name};
}

} // namespace

FirebaseEndpoint firebaseEndpoint(const std::string& emulatorOrigin, const std::string& apiKey) {
  if (emulatorOrigin.empty())
    return {"https://identitytoolkit.googleapis.com", "", apiKey};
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
  if (users == body.end() || !users->is_array() || users->empty() || !users->front().is_object()) {
    return fail(IdentityProblem{IdentityProblem::Kind::TokenRefused, "no user for the token"});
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
  const auto email = user.find("email");
  return IdentityUser{localId->get<std::string>(),
                      email != user.end() && email->is_string()
                          ? lowerCase(trimWhiteSpace(email->get<std::string>()))
                          : std::string(),
                      flag(user, "emailVerified")};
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
