// What a request of the API yields: a JSON answer with its status, or a
// failure with the status, a machine code and a message for the user.
#pragma once

#include "core/result.h"

#include <cstddef>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace mossgate::vault {

struct Failure {
  Failure() = default;
  Failure(int failureStatus, std::string failureCode, std::string failureMessage)
      : status(failureStatus), code(std::move(failureCode)), message(std::move(failureMessage)) {}

  int status = 500;
  std::string code;
  std::string message;
  // Which entry of a list in the body was refused (0-based), when one was.
  std::optional<std::size_t> index;
};

/** A successful answer: its status and its body as JSON text. */
struct Reply {
  Reply() = default;
  Reply(int answerStatus, const nlohmann::json& json)
      : status(answerStatus),
        body(json.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)) {}
  /** A body written as JSON text already (see JsonWriter). */
  static Reply ofText(int status, std::string text) {
    Reply reply;
    reply.status = status;
    reply.body = std::move(text);
    return reply;
  }

  int status = 200;
  std::string body = "{}";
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
