#include "app/permission_policy.hpp"

#include <gtest/gtest.h>

namespace mossgate::app {
namespace {

struct Call {
  const char* label;
  const char* origin;
  const char* command;
  bool granted;
};

TEST(PermissionPolicy, GrantsTheFourCommandsToTheMainWindowOfTheAppOriginOnly) {
  const PermissionPolicy policy = permission_policy("site.example");
  const Call calls[] = {
      {"main", "mossgate://localhost", "writeClipboardText", true},
      {"main", "mossgate://localhost", "openUrlInBrowser", true},
      {"main", "mossgate://localhost", "saveTextFile", true},
      {"main", "mossgate://localhost", "notifyCredentialRequest", true},
      {"other", "mossgate://localhost", "notifyCredentialRequest", false},
      {"main", "https://site.example", "notifyCredentialRequest", false},
      {"main", "mossgate://localhost", "showNotification", false},
      {"main", "mossgate://localhost", "notify", false},
      {"main", "mossgate://localhost", "readTextFile", false},
      {"main", "mossgate://localhost", "openFile", false},
      {"main", "mossgate://localhost", "chooseFolder", false},
      {"main", "mossgate://localhost", "savefile", false},
      {"other", "mossgate://localhost", "saveTextFile", false},
      {"main", "https://site.example", "saveTextFile", false},
      {"main", "mossgate://localhost.evil.example", "saveTextFile", false},
      {"main", "mossgate://localhost", "readClipboardText", false},
      {"main", "mossgate://localhost", "writeClipboardHtml", false},
      {"main", "mossgate://localhost", "openPath", false},
      {"main", "mossgate://localhost", "", false},
      {"other", "mossgate://localhost", "writeClipboardText", false},
      {"main", "https://site.example", "writeClipboardText", false},
      {"main", "mossgate://localhost:1", "openUrlInBrowser", false},
      {"main", "", "writeClipboardText", false},
  };
  for (const auto& call : calls) {
    EXPECT_EQ(allow(policy, call.label, call.origin, call.command) != nullptr, call.granted)
        << call.label << " " << call.origin << " " << call.command;
  }
}

TEST(PermissionPolicy, OnlyTheOpenerIsLimitedToTheSiteScope) {
  const PermissionPolicy policy = permission_policy("site.example");
  EXPECT_EQ(policy.identifier, "mossgate");
  EXPECT_EQ(policy.description, "Shared authenticator for individuals and teams");
  const Grant* opener = allow(policy, "main", "mossgate://localhost", "openUrlInBrowser");
  const Grant* clipboard = allow(policy, "main", "mossgate://localhost", "writeClipboardText");
  ASSERT_NE(opener, nullptr);
  ASSERT_NE(clipboard, nullptr);
  ASSERT_TRUE(opener->url_scope.has_value());
  EXPECT_EQ(opener->url_scope->allow, std::vector<std::string>{"https://site.example/*"});
  EXPECT_TRUE(opener->url_scope->deny.empty());
  EXPECT_FALSE(clipboard->url_scope.has_value());
  const Grant* files = allow(policy, "main", "mossgate://localhost", "saveTextFile");
  ASSERT_NE(files, nullptr);
  EXPECT_FALSE(files->url_scope.has_value());
  const Grant* notifier = allow(policy, "main", "mossgate://localhost", "notifyCredentialRequest");
  ASSERT_NE(notifier, nullptr);
  EXPECT_FALSE(notifier->url_scope.has_value());
}

} // namespace
} // namespace mossgate::app
