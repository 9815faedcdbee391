/*
 * Reads the three login detail fields into one object ready for sealing, stopping at the first
 * that fails its rule.
 */
#include "service/credential_set.h"

#include "service/body_fields.h"

namespace mossgate::vault {
namespace {

constexpr FieldRule usernameRule{"username", "invalid-username",
                                 "Enter a username or email of up to 255 characters."};
constexpr FieldRule passwordRule{"password", "invalid-password",
                                 "Enter a password of up to 1024 characters."};
constexpr FieldRule notesRule{"notes", "invalid-notes", "Keep the notes to 4000 characters."};

} // namespace

Result<nlohmann::json, Failure> readCredentialSet(const nlohmann::json& body) {
  // None of the three is trimmed, so leading and trailing spaces are kept exactly as sent and
  // count towards the limits.
  auto username = textField(body, usernameRule, 255, false);
  if (!username)
    return fail(username.error());
  auto password = textField(body, passwordRule, 1024, false);
  if (!password)
    return fail(password.error());
  auto notes = textField(body, notesRule, 4000, false);
  if (!notes)
    return fail(notes.error());
  // Built from the checked values alone, so other keys in the body are dropped and all three are
  // strings.
  return nlohmann::json{
      {"username", username.value()}, {"password", password.value()}, {"notes", notes.value()}};
}

} // namespace mossgate::vault
