/*
 * Drives the bridge with JSON messages as a page would send them and checks both the answer and
 * what reached the desktop. The fixture's send passes a message and a caller to Bridge::dispatch
 * and turns the result into one text, while RecordingDesktop stands in for the real services, logs
 * the calls and answers with presets. A test sets the presets first, sends, then compares the
 * answer and the log. An empty log after a refusal proves that the bridge stopped before it
 * touched the desktop.
 */
#include "app/bridge.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <tuple>

namespace mossgate::app {
namespace {

/// Records what reached the desktop and answers with a preset result.
class RecordingDesktop final : public platform::DesktopServices {
public:
  // The log entry shows the forget time only when one was given: the text 123456 with 30 seconds
  // becomes "clipboard:123456 forget:30". The answer goes out before the method returns, and send
  // relies on that.
  void write_clipboard_text(std::string text, std::optional<std::chrono::seconds> forget_after,
                            platform::Completion done) override {
    calls.push_back("clipboard:" + text +
                    (forget_after ? " forget:" + std::to_string(forget_after->count()) : ""));
    done(failure.empty() ? Result<void>() : Result<void>(Error{failure}));
  }
  void open_uri(std::string uri, platform::Completion done) override {
    calls.push_back("open:" + uri);
    done(failure.empty() ? Result<void>() : Result<void>(Error{failure}));
  }

  // Answers from choice alone and ignores failure, so a test can let the choosing succeed and the
  // writing after it fail.
  void choose_save_path(const platform::SaveDialog& dialog, platform::SaveChoice chosen) override {
    calls.push_back("choose:" + dialog.title + "|" + dialog.accept_label + "|" +
                    dialog.current_name);
    chosen(choice);
  }
  void save_private_file(std::string path, std::string text, platform::Completion done) override {
    calls.push_back("save:" + path + ":" + text.substr(0, 16));
    done(failure.empty() ? Result<void>() : Result<void>(Error{failure}));
  }
  void show_notification(const platform::Notification& notification,
                         platform::NotificationDone done) override {
    calls.push_back("notify:" + notification.summary + "|" + notification.body);
    done(failure.empty() ? Result<platform::NotificationOutcome>(notification_outcome)
                         : Result<platform::NotificationOutcome>(Error{failure}));
  }

  // One entry for each call in the order of arrival, so comparing the whole list also checks the
  // order and that nothing else was called.
  std::vector<std::string> calls;
  // Empty means success; otherwise it is the error text that the clipboard, opener, file and
  // notification calls answer with.
  std::string failure;
  /// What the save chooser answers.
  Result<std::optional<std::string>> choice{std::optional<std::string>()};
  /// How a shown notification ends.
  platform::NotificationOutcome notification_outcome = platform::NotificationOutcome::activated;
};

// The bridge below is built with this token, and call, save and credential_request put it in their
// messages.
constexpr const char* token = "0123456789abcdef0123456789abcdef";
// The one caller these tests expect to be let through. Refusal tests change either the label or
// the URI and leave the other right, so a refusal can be traced to a single cause.
constexpr Caller own_page{.window_label = "main", .page_uri = "mossgate://localhost/index.html"};

// GoogleTest builds a new fixture for each test, so presets and logged calls do not carry over
// from one test to the next.
class BridgeTest : public ::testing::Test {
protected:
  /// Sends one message and returns "ok", "ok <value as JSON>" or the refusal text.
  std::string send(const nlohmann::json& message, const Caller& caller = own_page) {
    // Stays in place if the bridge drops the callback, so a missing answer fails the comparison
    // with a readable text.
    std::string outcome = "(no answer)";
    // The callback captures a local by reference, which holds only because the recording desktop
    // answers before dispatch returns.
    bridge.dispatch(caller, message.dump(), desktop,
                    [&outcome](const commands::CommandResult& result) {
                      if (!result.ok()) {
                        outcome = result.error();
                      } else {
                        // A result without a value gives "ok", while one holding a JSON null gives
                        // "ok null"; the cancelled save depends on this difference.
                        outcome = result.value() ? "ok " + result.value()->dump() : "ok";
                      }
                    });
    return outcome;
  }

  // Builds a well-formed message with the right token; tests for bad messages start from it and
  // spoil one part.
  static nlohmann::json call(const char* command, nlohmann::json args) {
    return {{"token", token}, {"id", 1}, {"command", command}, {"args", std::move(args)}};
  }

  RecordingDesktop desktop;
  // The policy is made for site.example, so URLs on that host are the ones the opener tests expect
  // to pass.
  Bridge bridge{permission_policy("site.example"),
                token,
                {commands::clipboard_component(), commands::opener_component(),
                 commands::files_component(), commands::notification_component()}};
};

// The check mark outside ASCII has to survive the trip through JSON unchanged, and both commands
// answer without a value.
TEST_F(BridgeTest, RunsGrantedCommandsWithTheirArguments) {
  EXPECT_EQ(send(call("writeClipboardText", {{"text", "123 456 ✓"}})), "ok");
  EXPECT_EQ(send(call("openUrlInBrowser", {{"url", "https://site.example/privacy"}})), "ok");
  EXPECT_EQ(desktop.calls,
            (std::vector<std::string>{"clipboard:123 456 ✓", "open:https://site.example/privacy"}));
}

TEST_F(BridgeTest, PassesTheDesktopFailureTextOn) {
  desktop.failure = "the clipboard is held by another program";
  EXPECT_EQ(send(call("writeClipboardText", {{"text", "x"}})),
            "the clipboard is held by another program");
}

// Sends four commands with valid arguments, each in four ways: wrong token, no token, foreign page
// and wrong window. As the arguments are sound, the refusal can only come from the check of the
// caller, and its text is the same for all four, so it does not tell the page which check failed.
TEST_F(BridgeTest, RefusesCallersOtherThanTheOwnPageNamingTheCommand) {
  const std::pair<const char*, nlohmann::json> commands[] = {
      {"writeClipboardText", {{"text", "x"}}},
      {"openUrlInBrowser", {{"url", "https://site.example/privacy"}}},
      {"saveTextFile", {{"suggestedName", "accounts.txt"}, {"text", "x"}}},
      {"notifyCredentialRequest", {{"member", "ana@example.com"}, {"account", "GitHub"}}},
  };
  for (const auto& [command, args] : commands) {
    const std::string refused = std::string("The command ") + command + " is not allowed.";
    auto wrong_token = call(command, args);
    wrong_token["token"] = "guess";
    auto no_token = call(command, args);
    no_token.erase("token");
    EXPECT_EQ(send(wrong_token), refused);
    EXPECT_EQ(send(no_token), refused);
    EXPECT_EQ(send(call(command, args),
                   {.window_label = "main", .page_uri = "https://evil.example/index.html"}),
              refused);
    EXPECT_EQ(send(call(command, args), {.window_label = "second", .page_uri = own_page.page_uri}),
              refused);
  }
  EXPECT_TRUE(desktop.calls.empty());
}

// Pins the order of the checks by giving a message two faults and looking at which one is named. A
// command outside the policy gets the same refusal as a foreign caller, and a message with no
// command is reported as (unnamed).
TEST_F(BridgeTest, ChecksTheCallerAndPolicyBeforeTheUrlScope) {
  // An out-of-scope URL from a foreign page is refused as a command, not as a URL.
  EXPECT_EQ(send(call("openUrlInBrowser", {{"url", "http://x.example/"}}),
                 {.window_label = "main", .page_uri = "https://evil.example/"}),
            "The command openUrlInBrowser is not allowed.");
  EXPECT_EQ(send(call("readClipboardText", nlohmann::json::object())),
            "The command readClipboardText is not allowed.");
  EXPECT_EQ(send(nlohmann::json{{"token", token}}), "The command (unnamed) is not allowed.");
}

TEST_F(BridgeTest, RefusesUrlsOutsideTheScopeNamingTheUrl) {
  // Each URL leaves the scope in one way: plain http, a user name, a user name with password, a
  // port, and another host.
  for (const char* url : {"http://site.example/privacy", "https://user@site.example/privacy",
                          "https://user:pw@site.example/privacy", "https://site.example:8443/",
                          "https://evil.example/"}) {
    EXPECT_EQ(send(call("openUrlInBrowser", {{"url", url}})),
              std::string("The URL ") + url + " is not allowed to be opened.");
  }
  EXPECT_TRUE(desktop.calls.empty());
}

// An absent argument, a number in place of text and args that are null rather than an object all
// end in the same refusal, which names the argument.
TEST_F(BridgeTest, RefusesMissingOrMistypedArguments) {
  EXPECT_EQ(send(call("writeClipboardText", nlohmann::json::object())),
            "The command writeClipboardText needs the text argument text.");
  EXPECT_EQ(send(call("writeClipboardText", {{"text", 42}})),
            "The command writeClipboardText needs the text argument text.");
  EXPECT_EQ(send(call("openUrlInBrowser", nullptr)),
            "The command openUrlInBrowser needs the text argument url.");
  EXPECT_TRUE(desktop.calls.empty());
}

// Builds a complete saveTextFile message with the valid token, ready for send.
nlohmann::json save(std::string suggested_name, std::string text) {
  return {{"token", token},
          {"id", 1},
          {"command", "saveTextFile"},
          {"args", {{"suggestedName", std::move(suggested_name)}, {"text", std::move(text)}}}};
}

// Follows a save from end to end. The suggested "../../exports/accounts.txt" reaches the chooser
// as "accounts.txt", the text is written to the full path the user chose, and the page gets back
// only the last part of that path, not the directory.
TEST_F(BridgeTest, SavesTextToTheChosenFileAndResolvesWithItsName) {
  desktop.choice = std::optional<std::string>("/home/ada/Documents/Mossgate accounts.txt");
  EXPECT_EQ(send(save("../../exports/accounts.txt", "otpauth://totp/x")),
            R"(ok "Mossgate accounts.txt")");
  EXPECT_EQ(desktop.calls, (std::vector<std::string>{
                               "choose:Save your accounts|_Save|accounts.txt",
                               "save:/home/ada/Documents/Mossgate accounts.txt:otpauth://totp/x",
                           }));
}

// Relies on the preset choice being an empty optional, which stands for a cancelled dialog. The
// log then holds the chooser call and no save call.
TEST_F(BridgeTest, ResolvesWithNullAndWritesNothingWhenTheUserCancels) {
  EXPECT_EQ(send(save("accounts.txt", "x")), "ok null");
  EXPECT_EQ(desktop.calls,
            std::vector<std::string>{"choose:Save your accounts|_Save|accounts.txt"});
}

TEST_F(BridgeTest, PassesTheChoosersRefusalAndTheWritersFailureOn) {
  desktop.choice = Error{"A save dialog is already open."};
  EXPECT_EQ(send(save("accounts.txt", "x")), "A save dialog is already open.");
  // The one entry is the chooser call, so a refused dialog leads to no write.
  EXPECT_EQ(desktop.calls.size(), 1U);

  desktop.choice = std::optional<std::string>("/read-only/accounts.txt");
  desktop.failure = "The file could not be saved: Permission denied";
  EXPECT_EQ(send(save("accounts.txt", "x")), "The file could not be saved: Permission denied");
}

// The limit is 16 * 1024 * 1024 = 16777216 bytes and is itself allowed. One byte more is refused
// with no dialog shown; exactly the limit gets as far as the chooser, whose preset cancel gives
// "ok null".
TEST_F(BridgeTest, RefusesTextsOver16MiBBeforeAskingWhereToSave) {
  constexpr std::size_t limit = std::size_t{16} * 1024 * 1024;
  EXPECT_EQ(send(save("big.txt", std::string(limit + 1, 'x'))),
            "The text to save is larger than 16 MiB.");
  EXPECT_TRUE(desktop.calls.empty());
  EXPECT_EQ(send(save("big.txt", std::string(limit, 'x'))), "ok null");
}

// Each case lacks one of the two arguments, and a null text counts as lacking.
TEST_F(BridgeTest, SaveNeedsBothTextArguments) {
  EXPECT_EQ(send(call("saveTextFile", {{"text", "x"}})),
            "The command saveTextFile needs the text argument suggestedName.");
  EXPECT_EQ(send(call("saveTextFile", {{"suggestedName", "a.txt"}, {"text", nullptr}})),
            "The command saveTextFile needs the text argument text.");
  EXPECT_TRUE(desktop.calls.empty());
}

// Both ends of the range, 1 and 3600, are accepted and reach the desktop as given.
TEST_F(BridgeTest, ForgetsACopyOnlyWhenAskedWithAWholeNumberOfSecondsUpToAnHour) {
  EXPECT_EQ(send(call("writeClipboardText", {{"text", "123456"}, {"forgetAfterSeconds", 30}})),
            "ok");
  EXPECT_EQ(send(call("writeClipboardText", {{"text", "a"}, {"forgetAfterSeconds", 1}})), "ok");
  EXPECT_EQ(send(call("writeClipboardText", {{"text", "b"}, {"forgetAfterSeconds", 3600}})), "ok");
  EXPECT_EQ(desktop.calls,
            (std::vector<std::string>{"clipboard:123456 forget:30", "clipboard:a forget:1",
                                      "clipboard:b forget:3600"}));
  // Emptied so that the check at the end covers the refused calls alone.
  desktop.calls.clear();
  const std::string refused = "The command writeClipboardText needs forgetAfterSeconds as a whole "
                              "number of seconds from 1 to 3600.";
  // 0, -30 and 3601 fall outside the range; 2.5, "30", null and true are not whole numbers in
  // JSON. 1 << 63 is one more than a signed 64-bit integer can hold, so a careless conversion
  // could turn it negative. Null is refused too, not taken as a wish to keep the text.
  for (const nlohmann::json& seconds :
       {nlohmann::json(0), nlohmann::json(-30), nlohmann::json(3601), nlohmann::json(2.5),
        nlohmann::json("30"), nlohmann::json(nullptr), nlohmann::json(true),
        nlohmann::json(1ULL << 63U)}) {
    EXPECT_EQ(send(call("writeClipboardText", {{"text", "x"}, {"forgetAfterSeconds", seconds}})),
              refused)
        << seconds.dump();
  }
  EXPECT_TRUE(desktop.calls.empty());
}

// Takes both names as JSON values and puts them into the message as they are.
nlohmann::json credential_request(nlohmann::json member, nlohmann::json account) {
  return {{"token", token},
          {"id", 1},
          {"command", "notifyCredentialRequest"},
          {"args", {{"member", std::move(member)}, {"account", std::move(account)}}}};
}

// The page supplies just the two names; the sentence around them is added on the host's side. The
// answer is the way the notification ended, as the text "activated" or "dismissed". Names outside
// ASCII must come through whole.
TEST_F(BridgeTest, NotifiesACredentialRequestInTheHostsOwnWords) {
  EXPECT_EQ(send(credential_request("ana.lopez@example.com", "GitHub · Work")),
            R"(ok "activated")");
  desktop.notification_outcome = platform::NotificationOutcome::dismissed;
  EXPECT_EQ(send(credential_request("ключ@example.com", "Figma")), R"(ok "dismissed")");
  EXPECT_EQ(desktop.calls,
            (std::vector<std::string>{
                "notify:ana.lopez@example.com asks for the login details of GitHub · "
                "Work|Approve or decline it in Shared access.",
                "notify:ключ@example.com asks for the login details of Figma|Approve or decline "
                "it in Shared access.",
            }));
}

TEST_F(BridgeTest, PassesTheNotificationDaemonsFailureOn) {
  desktop.failure = "The notification could not be shown: no daemon";
  EXPECT_EQ(send(credential_request("ana@example.com", "GitHub")),
            "The notification could not be shown: no daemon");
}

TEST_F(BridgeTest, RefusesCredentialRequestNamesThatAreMissingEmptyLongOrSeveralLines) {
  // One character over the limit of 255.
  const std::string long_name(256, 'a');
  // 128 characters outside the Basic Multilingual Plane are 256 UTF-16 units.
  std::string long_emoji;
  // Were code points counted, 128 would be well within the limit, so the refusal shows that they
  // are not the measure.
  for (int index = 0; index < 128; ++index) {
    long_emoji += "😀";
  }
  const std::string member_refused = "The command notifyCredentialRequest needs the text argument "
                                     "member of 1 to 255 characters on one line.";
  const std::string account_refused = "The command notifyCredentialRequest needs the text argument "
                                      "account of 1 to 255 characters on one line.";
  // An empty refusal marks a row that must succeed. The raw strings hold a backslash followed by a
  // letter, which is ordinary text on one line and passes. The real line break, tab, U+0085 and
  // delete character are control characters and are refused. The last row sits exactly on the
  // limit of 255.
  const std::tuple<nlohmann::json, nlohmann::json, std::string> cases[] = {
      {"", "GitHub", member_refused},
      {long_name, "GitHub", member_refused},
      {long_emoji, "GitHub", member_refused},
      {R"(ana@example.com\nbob)", "GitHub", ""},
      {"ana@example.com\nAccount approved", "GitHub", member_refused},
      {"ana@example.com", R"(Git\tHub)", ""},
      {"ana@example.com", "Git\tHub", account_refused},
      {"ana@example.com", "Git\u0085Hub", account_refused},
      {"ana@example.com", "Git\x7fHub", account_refused},
      {"ana@example.com", "", account_refused},
      {"ana@example.com", std::string(255, 'a'), ""},
  };
  for (const auto& [member, account, refusal] : cases) {
    const std::string outcome = send(credential_request(member, account));
    EXPECT_EQ(outcome, refusal.empty() ? R"(ok "activated")" : refusal)
        << member.dump() << " " << account.dump();
  }
  // A missing or non-text name gets the shorter message without the length rule, unlike a text
  // that breaks the rule.
  EXPECT_EQ(send(call("notifyCredentialRequest", {{"account", "GitHub"}})),
            "The command notifyCredentialRequest needs the text argument member.");
  EXPECT_EQ(send(call("notifyCredentialRequest", {{"member", "ana@example.com"}, {"account", 7}})),
            "The command notifyCredentialRequest needs the text argument account.");
  // Three rows of the table have an empty refusal, so three notifications were shown and no
  // refused call added one.
  EXPECT_EQ(desktop.calls.size(), 3U);
}

// Text that is not JSON yields no command name, so it gets the same refusal as a message without
// one. The callback reads error() directly, as an error is the only answer expected.
TEST_F(BridgeTest, RefusesMalformedMessages) {
  std::string outcome;
  bridge.dispatch(own_page, "{not json", desktop,
                  [&outcome](const commands::CommandResult& result) { outcome = result.error(); });
  EXPECT_EQ(outcome, "The command (unnamed) is not allowed.");
}

// The quote inside the token must appear escaped in the script; unescaped, it would end the
// literal early and the rest would be read as code.
TEST(BridgeScript, CarriesTheTokenAsAStringLiteral) {
  const std::string script = bridge_page_script("abc\"def");
  EXPECT_NE(script.find(R"(const token = "abc\"def";)"), std::string::npos);
  EXPECT_NE(script.find("window.webkit.messageHandlers.mossgateBridge"), std::string::npos);
}

} // namespace
} // namespace mossgate::app
