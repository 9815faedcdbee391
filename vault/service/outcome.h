// What a request of the API yields: a JSON answer with its status, or a
// failure with the status, a machine code and a message for the user.
#pragma once

#include "core/result.h"

#include <nlohmann/json.hpp>
#include <string>

namespace mossgate::vault {

struct Failure {
  int status = 500;
  std::string code;
  std::string message;
};

struct Reply {
  int status = 200;
  nlohmann::json body = nlohmann::json::object();
};

using Outcome = Result<Reply, Failure>;

inline Unexpected<Failure> badInput(std::string code, std::string message) {
  return fail(Failure{400, std::move(code), std::move(message)});
}
inline Unexpected<Failure> conflict(std::string code, std::string message) {
  return fail(Failure{409, std::move(code), std::move(message)});
}
inline Unexpected<Failure> forbidden(std::string code, std::string message) {
  return fail(Failure{403, std::move(code), std::move(message)});
}
/** Storage failures: the detail goes to the log, the user gets a plain message. */
Unexpected<Failure> storageFailure(const Error& error);

} // namespace mossgate::vault
