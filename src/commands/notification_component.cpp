#include "commands/native_component.hpp"
#include "commands/text_argument.hpp"

#include <cstddef>
#include <string_view>

namespace mossgate::commands {
namespace {

constexpr std::string_view command_name = "notifyCredentialRequest";

/// The longest member address or account name shown, in UTF-16 code units as
/// the UI counts text: above every limit the vault puts on either.
constexpr std::size_t max_name_units = 255;

/// The length of valid UTF-8 `text` in UTF-16 code units.
std::size_t utf16_units(std::string_view text) {
  std::size_t units = 0;
  for (const char byte : text) {
    const auto value = static_cast<unsigned char>(byte);
    if ((value & 0xC0U) != 0x80U) {
      // A four-byte sequence lies outside the Basic Multilingual Plane: a surrogate pair.
      units += value >= 0xF0U ? 2 : 1;
    }
  }
  return units;
}

/// Whether `text` holds a C0 or C1 control character (line breaks among them),
/// which could make one notification look like several lines of another.
bool has_control_character(std::string_view text) {
  for (std::size_t index = 0; index < text.size(); ++index) {
    const auto value = static_cast<unsigned char>(text[index]);
    const bool c1 = value == 0xC2U && index + 1 < text.size() &&
                    static_cast<unsigned char>(text[index + 1]) >= 0x80U &&
                    static_cast<unsigned char>(text[index + 1]) <= 0x9FU;
    if (value < 0x20U || value == 0x7FU || c1) {
      return true;
    }
  }
  return false;
}

/// The text argument `key`: 1 to 255 characters on one line.
Result<std::string> name_argument(const nlohmann::json& args, std::string_view key) {
  auto text = text_argument(args, command_name, key);
  if (!text.ok()) {
    return text;
  }
  const std::string& value = text.value();
  if (value.empty() || utf16_units(value) > max_name_units || has_control_character(value)) {
    return Error{"The command " + std::string(command_name) + " needs the text argument " +
                 std::string(key) + " of 1 to " + std::to_string(max_name_units) +
                 " characters on one line."};
  }
  return text;
}

} // namespace

NativeComponent notification_component() {
  // The host writes the whole text, and a click does one fixed thing: the page
  // names a member and an account, never what a notification says or does.
  CommandRunner notify = [](const nlohmann::json& args, platform::DesktopServices& services,
                            CommandDone done) {
    auto member = name_argument(args, "member");
    if (!member.ok()) {
      return done(Error{member.error()});
    }
    auto account = name_argument(args, "account");
    if (!account.ok()) {
      return done(Error{account.error()});
    }
    services.show_notification(
        {.summary = member.value() + " asks for the login details of " + account.value(),
         .body = "Approve or decline it in Shared access."},
        [done = std::move(done)](const Result<platform::NotificationOutcome>& outcome) {
          if (!outcome.ok()) {
            return done(Error{outcome.error()});
          }
          done(resolved(outcome.value() == platform::NotificationOutcome::activated ? "activated"
                                                                                    : "dismissed"));
        });
  };
  return {.name = "notification",
          .commands = {{.name = std::string(command_name), .run = std::move(notify)}},
          .page_scripts = {}};
}

} // namespace mossgate::commands
