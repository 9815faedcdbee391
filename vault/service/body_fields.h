// Reading the fields of a request body. Every field is type-checked and
// measured in UTF-16 code units (as the client's text fields count); a bad
// field is a 400 with the field's own message and code.
#pragma once

#include "service/outcome.h"

#include <cstddef>
#include <nlohmann/json.hpp>
#include <string>

namespace mossgate::vault {

struct FieldRule {
  const char* name;
  const char* code;
  const char* message;
};

/** The raw body as a JSON object; an empty body counts as {}. */
Result<nlohmann::json, Failure> parseObjectBody(const std::string& raw);

/** A text field (absent counts as ""), trimmed when asked, at most maxUnits long. */
Result<std::string, Failure> textField(const nlohmann::json& body, const FieldRule& rule,
                                       std::size_t maxUnits, bool trim);

/** A trimmed, lower-cased e-mail address of at most 254 units. */
Result<std::string, Failure> emailField(const nlohmann::json& body);

} // namespace mossgate::vault
