// How a configured provider address is split for the HTTP client.
#include "core/http_url.h"

#include <gtest/gtest.h>

namespace mossgate::vault {
namespace {

TEST(HttpUrl, SplitsSchemeHostOriginAndPath) {
  struct Case {
    std::string text, scheme, host, origin, path;
  };
  // A missing path stays empty instead of becoming "/", and a trailing slash is kept. The first
  // row has an '@' inside its path and must pass, although one ahead of the host is refused in the
  // next test.
  const std::vector<Case> cases = {
      {"https://www.googleapis.com/robot/v1/metadata/x509/securetoken@system.gserviceaccount.com",
       "https", "www.googleapis.com", "https://www.googleapis.com",
       "/robot/v1/metadata/x509/securetoken@system.gserviceaccount.com"},
      {"http://127.0.0.1:9443", "http", "127.0.0.1", "http://127.0.0.1:9443", ""},
      {"http://[::1]:9443/certs", "http", "::1", "http://[::1]:9443", "/certs"},
      {"https://proxy.example.org/identity/", "https", "proxy.example.org",
       "https://proxy.example.org", "/identity/"},
  };
  for (const auto& c : cases) {
    const auto url = parseHttpUrl(c.text);
    ASSERT_TRUE(url) << c.text << ": " << url.error().message;
    EXPECT_EQ(url.value().scheme, c.scheme) << c.text;
    EXPECT_EQ(url.value().host, c.host) << c.text;
    EXPECT_EQ(url.value().origin, c.origin) << c.text;
    EXPECT_EQ(url.value().path, c.path) << c.text;
  }
}

TEST(HttpUrl, RefusesWhatIsNoPlainHttpUrl) {
  // The rows run from a missing, upper-case or foreign scheme through an absent host, user info,
  // query and fragment to bad ports. 99999 lies above 65535, and the signs are listed because
  // number parsers such as strtol would take "+1". Broken brackets and characters that no host
  // name may hold come last.
  for (const std::string text : {"",
                                 "www.googleapis.com/certs",
                                 "HTTPS://www.googleapis.com",
                                 "file:///etc/passwd",
                                 "https://",
                                 "https:///certs",
                                 "https://:443/certs",
                                 "https://a@b.example",
                                 "https://b.example/x?y",
                                 "https://b.example/#f",
                                 "https://b.example:/x",
                                 "https://b.example:99999",
                                 "https://b.example:-1",
                                 "https://b.example:+1",
                                 "https://[::1",
                                 "https://[]:1",
                                 "https://[::1]x",
                                 "https://[g::1]",
                                 "https://b_example",
                                 "https://b.example\\x",
                                 "https://b .example"}) {
    // The quotes around the text keep an empty or space-holding row visible in the failure output.
    EXPECT_FALSE(parseHttpUrl(text)) << '"' << text << '"';
  }
}

} // namespace
} // namespace mossgate::vault
