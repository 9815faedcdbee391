/*
 * Parses a request body and reads checked text and email fields from it, with emailField building
 * on textField and reporting problems under its own rule.
 */
#include "service/body_fields.h"

#include "core/email_address.h"
#include "core/text.h"

#include <algorithm>

namespace mossgate::vault {

Result<nlohmann::json, Failure> parseObjectBody(const std::string& raw) {
  if (raw.empty())
    return nlohmann::json::object();
  // With exceptions turned off, a syntax error comes back as a discarded value, tested next.
  auto body = nlohmann::json::parse(raw, nullptr, false);
  if (body.is_discarded())
    return badInput("invalid-json", "The request body is not valid JSON.");
  if (!body.is_object())
    return badInput("invalid-body", "The request body must be a JSON object.");
  return body;
}

Result<std::string, Failure> textField(const nlohmann::json& body, const FieldRule& rule,
                                       std::size_t maxUnits, bool trim) {
  const auto found = body.find(rule.name);
  if (found == body.end())
    return std::string();
  // An explicit null is present but not a string, so it is refused, unlike an absent field.
  if (!found->is_string())
    return badInput(rule.code, rule.message);
  std::string text = found->get<std::string>();
  if (trim)
    text = trimWhiteSpace(text);
  // Measured after trimming, so surrounding spaces do not use up the limit.
  if (utf16Length(text) > maxUnits)
    return badInput(rule.code, rule.message);
  return text;
}

Result<std::string, Failure> emailField(const nlohmann::json& body) {
  static constexpr FieldRule rule{"email", "invalid-email",
                                  "Enter a valid email address (up to 254 characters)."};
  auto email = textField(body, rule, 254, true);
  if (!email)
    return email;
  const std::string& text = email.value();
  // Something must stand on both sides of the last "@": in "a@b" it is at 1 and 2 < 3 holds, in
  // "a@" 2 < 2 fails. An absent email arrives as "" and fails too.
  const auto at = text.rfind('@');
  const bool plausible = at != std::string::npos && at > 0 && at + 1 < text.size() &&
                         !hasControl(text) && std::ranges::none_of(decodeUtf8(text), isWhiteSpace);
  if (!plausible)
    return badInput(rule.code, rule.message);
  return foldEmailAddress(text);
}

} // namespace mossgate::vault
