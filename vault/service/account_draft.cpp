/*
 * Turns a request body into a draft by checking name, login, setup key, category and code settings
 * in that order, stopping at the first failure. The text fields go through textField with a rule
 * that holds their code and message, and the key is then normalized. Nothing is stored or sealed
 * here.
 */
#include "service/account_draft.h"

#include "service/body_fields.h"
#include "totp/setup_key.h"

#include <cstdint>

namespace mossgate::vault {
namespace {

constexpr FieldRule nameRule{"name", "invalid-name",
                             "Enter the service or platform name (up to 60 characters)."};
constexpr FieldRule loginRule{"login", "invalid-login",
                              "Enter a username, email, or account label (up to 255 characters)."};
constexpr FieldRule secretRule{"secret", "invalid-secret",
                               "Enter a Base32 authenticator setup key."};
constexpr const char* codeSettingsMessage =
    "This setup uses unsupported code settings. Mossgate supports SHA-1, 6-digit codes that "
    "refresh every 30 seconds.";

/** The optional fixed fields of a new authenticator must hold their one allowed value. */
bool supportedCodeSettings(const nlohmann::json& body) {
  // An absent field passes, but an explicit null is present and has to pass the check, which it
  // fails.
  auto is = [&](const char* name, auto&& check) {
    const auto found = body.find(name);
    return found == body.end() || check(*found);
  };
  // Numbers compare by value, so 6.0 is accepted as 6 digits while the string "6" is refused.
  return is("type", [](const nlohmann::json& v) { return v == "totp"; }) &&
         is("algorithm", [](const nlohmann::json& v) { return v == "SHA1"; }) &&
         is("digits", [](const nlohmann::json& v) { return v.is_number() && v == 6; }) &&
         is("period", [](const nlohmann::json& v) { return v.is_number() && v == 30; });
}

} // namespace

Result<AccountDraft, Failure> readAccountDraft(const nlohmann::json& body) {
  auto name = textField(body, nameRule, 60, true);
  if (!name)
    return fail(name.error());
  // textField gives "" for an absent field and trims one of only spaces down to "", so this test
  // is what makes the name required.
  if (name.value().empty())
    return badInput(nameRule.code, nameRule.message);
  auto login = textField(body, loginRule, 255, true);
  if (!login)
    return fail(login.error());
  if (login.value().empty())
    return badInput(loginRule.code, loginRule.message);
  // Neither trimmed nor limited in length at this step: the text, "" when absent, goes to
  // normalizeSetupKey as it was sent.
  auto written = textField(body, secretRule, SIZE_MAX, false);
  if (!written)
    return fail(written.error());
  auto secret = normalizeSetupKey(written.value());
  if (!secret)
    return badInput(secretRule.code, secret.error().message);

  std::string category = "Work";
  if (const auto given = body.find("category"); given != body.end()) {
    // Any value that is not a string, null included, differs from both names and is refused, so
    // the conversion to a string below cannot throw.
    if (*given != "Work" && *given != "Personal") {
      return badInput("invalid-category", "Choose the category Work or Personal.");
    }
    category = given->get<std::string>();
  }
  if (!supportedCodeSettings(body))
    return badInput("unsupported-code-settings", codeSettingsMessage);
  return AccountDraft{std::move(name).value(), std::move(login).value(), std::move(secret).value(),
                      std::move(category)};
}

} // namespace mossgate::vault
