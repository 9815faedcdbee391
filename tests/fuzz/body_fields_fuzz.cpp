// Request bodies are the service's widest door. The fuzzer's input is a raw
// body; it is read as the router reads it and every field is taken with the
// rules the request handlers use. Whatever a field accepts must keep its
// rule: length in UTF-16 units, trimmed ends, and for e-mail addresses the
// provider's folded form without white space; and all of it must be fit to
// send back as JSON. An import's batch is read too: it is accepted whole
// within its bounds, or refused naming the one entry it refuses.
#include "core/email_address.h"
#include "core/text.h"
#include "fuzz_check.h"
#include "service/body_fields.h"
#include "service/import_batch.h"
#include "totp/setup_key.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace {

using mossgate::fuzz::require;
namespace vault = mossgate::vault;

// One row of the table that checkTextField walks for each body. The limit is counted in UTF-16
// units, not bytes, so "é" takes two bytes of UTF-8 but uses up only one unit. A limit of
// SIZE_MAX, as "secret" has, can't be exceeded, so the length check then holds for any value.
struct TextRule {
  vault::FieldRule rule;
  std::size_t maxUnits;
  bool trim;
};

// The text fields of the account and login-detail requests, with their limits.
const std::array<TextRule, 6> textRules = {{
    {{"name", "invalid-name", "name"}, 60, true},
    {{"login", "invalid-login", "login"}, 255, true},
    {{"secret", "invalid-secret", "secret"}, SIZE_MAX, false},
    {{"username", "invalid-username", "username"}, 255, false},
    {{"password", "invalid-password", "password"}, 1024, false},
    {{"notes", "invalid-notes", "notes"}, 4000, false},
}};

/** Whether `text` is well-formed UTF-8 (no surrogates, nothing past U+10FFFF, shortest form). */
bool isUtf8(std::string_view text) {
  // The loop has no step of its own: i moves on by a whole sequence at the end of the body, so it
  // stands on a lead byte each time round.
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    std::size_t extra = 0;
    char32_t c = lead;
    // The smallest code point that a sequence of this length may encode. It stays 0 for ASCII,
    // which then passes the range check below with no special case.
    char32_t least = 0;
    // 0xC0 and 0xC1 are left out because they could only begin overlong forms. They fall through
    // to the last branch and are refused there, like stray continuation bytes and leads from 0xF5
    // up.
    if (lead >= 0xC2 && lead <= 0xDF) {
      extra = 1;
      c = lead & 0x1FU;
      least = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      extra = 2;
      c = lead & 0x0FU;
      least = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      extra = 3;
      c = lead & 0x07U;
      least = 0x10000;
    } else if (lead >= 0x80) {
      return false;
    }
    // Must come before the inner loop, which reads text[i + extra]. Since i < size the subtraction
    // can't wrap, and a sequence cut off by the end of the text is refused here.
    if (text.size() - i - 1 < extra)
      return false;
    for (std::size_t k = 1; k <= extra; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0U) != 0x80U)
        return false;
      // Each continuation byte adds six bits. For E2 82 AC, c goes from 0x02 to 0x82 and then to
      // 0x20AC, the euro sign.
      c = (c << 6U) | (next & 0x3FU);
    }
    // The lead byte alone doesn't rule these out: E0 80 80 decodes to 0, below 0x800; ED A0 80
    // gives the surrogate 0xD800; F4 90 80 80 gives 0x110000.
    if (c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
      return false;
    i += extra + 1;
  }
  return true;
}

/** UTF-16 length of well-formed UTF-8, counted from its lead bytes. */
std::size_t utf16Units(std::string_view text) {
  std::size_t units = 0;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    // Continuation bytes add nothing. A lead from 0xF0 up starts a code point past U+FFFF, which
    // UTF-16 writes as a surrogate pair. So "aé😀" is seven bytes but 1 + 1 + 2 = 4 units.
    if ((byte & 0xC0U) != 0x80U)
      units += byte >= 0xF0 ? 2 : 1;
  }
  return units;
}

// Relies on dump() throwing, with its default strict handler, when a string is not valid UTF-8.
// Catching that here lets the caller's require name the broken rule.
bool sendable(const std::string& text) {
  try {
    (void)nlohmann::json(text).dump();
    return true;
  } catch (const nlohmann::json::exception&) {
    return false;
  }
}

void checkTextField(const nlohmann::json& body, const TextRule& text) {
  // Looked up apart from textField, so that its answer can be held against what the body really
  // contains. A key that is present with null is not end(), so it counts as found and must not be
  // accepted as text.
  const auto found = body.find(text.rule.name);
  const auto field = vault::textField(body, text.rule, text.maxUnits, text.trim);
  if (!field) {
    require(field.error().status == 400 && field.error().code == text.rule.code,
            "a refused field is a 400 with the field's own code");
    require(found != body.end(), "an absent field is never refused");
    return;
  }
  const std::string& value = field.value();
  if (found == body.end()) {
    require(value.empty(), "an absent field reads as empty");
    return;
  }
  require(found->is_string(), "only a string is accepted as text");
  // get_ref throws on a value of another type, so the is_string check has to stay ahead of it.
  const auto& original = found->get_ref<const std::string&>();
  require(isUtf8(value) && sendable(value), "an accepted field is well-formed UTF-8");
  require(utf16Units(value) <= text.maxUnits, "an accepted field keeps its length limit");
  if (!text.trim) {
    require(value == original, "an untrimmed field is taken as it is");
  } else {
    // Finding the value inside the original shows it is one unbroken piece of it. Text made only
    // of white space trims to "", which is found at position 0 and passes.
    require(original.find(value) != std::string::npos, "trimming only removes the ends");
    const auto points = vault::decodeUtf8(value);
    require(points.empty() ||
                (!vault::isWhiteSpace(points.front()) && !vault::isWhiteSpace(points.back())),
            "a trimmed field has no white space at either end");
  }
  // The result is dropped because a refusal is a fine answer here. Only a crash or an exception
  // counts, and the entry point turns the latter into an abort.
  if (text.rule.name == std::string_view("secret")) {
    // Handlers hand the written key to the normaliser unchanged.
    (void)vault::normalizeSetupKey(value);
  }
}

void checkEmailField(const nlohmann::json& body) {
  const auto email = vault::emailField(body);
  if (!email) {
    require(email.error().status == 400 && email.error().code == "invalid-email",
            "a refused address is a 400 invalid-email");
    return;
  }
  const std::string& address = email.value();
  require(isUtf8(address) && sendable(address), "an accepted address is well-formed UTF-8");
  // Folding may lengthen it ("İ" becomes two units); the limit is on what was typed.
  const std::string typed = vault::trimWhiteSpace(body.at("email").get<std::string>());
  // Reading the typed text also tests presence and type: at() and get() throw if the field is
  // missing or not a string, so accepting such a body ends in the entry point's abort.
  require(utf16Units(typed) <= 254, "an accepted address was typed in at most 254 UTF-16 units");
  // Splitting at the last @ leaves earlier ones to the part before it: "a@b@c" gives at = 3 and
  // passes this check.
  const auto at = address.rfind('@');
  require(at != std::string::npos && at > 0 && at + 1 < address.size(),
          "an accepted address has text on both sides of its last @");
  require(std::none_of(address.begin(), address.end(), [](char c) { return c >= 'A' && c <= 'Z'; }),
          "an accepted address has no upper-case ASCII letter");
  require(vault::foldEmailAddress(address) == address, "an accepted address is already folded");
  // The two checks below run on code points, since a white-space or control character outside
  // ASCII spans several bytes and would be missed byte by byte.
  const auto points = vault::decodeUtf8(address);
  require(std::none_of(points.begin(), points.end(), vault::isWhiteSpace),
          "an accepted address holds no white space");
  require(std::none_of(points.begin(), points.end(), vault::isControl),
          "an accepted address holds no control character");
}

void checkImportBatch(const nlohmann::json& body) {
  const auto batch = vault::readImportBatch(body);
  const auto accounts = body.find("accounts");
  if (!batch) {
    const vault::Failure& failure = batch.error();
    require(failure.status == 400, "a refused batch is a 400");
    // The index is optional: a refusal without one concerns the batch as a whole, and only its
    // status and message are checked.
    if (failure.index) {
      require(accounts != body.end() && accounts->is_array() && *failure.index < accounts->size(),
              "a refused entry is one of the batch");
      // The index counts from 0 and the message from 1, so index 0 must read "Account 1: ".
      const std::string prefix = "Account " + std::to_string(*failure.index + 1) + ": ";
      require(failure.message.starts_with(prefix), "a refused entry is named by its number");
    }
    require(sendable(failure.message), "a refusal is fit to send back");
    return;
  }
  const auto& entries = batch.value().accounts;
  // Comparing with the size of the array in the body catches an entry that was dropped without a
  // refusal.
  require(!entries.empty() && entries.size() <= vault::maxImportedAccounts &&
              entries.size() == accounts->size(),
          "an accepted batch holds every entry, 1 to 100 of them");
  require(utf16Units(batch.value().source) <= 60 && sendable(batch.value().source),
          "an accepted source keeps its limit");
  for (const auto& entry : entries) {
    const auto canonical = vault::normalizeSetupKey(entry.draft.secret);
    require(canonical && canonical.value() == entry.draft.secret,
            "an accepted key is stored in its canonical form");
    // Login details may be missing altogether. When present, a size of 3 together with the three
    // lookups leaves no room for another key, and at() throws if one of the three is absent.
    require(!entry.credentials ||
                (entry.credentials->size() == 3 && entry.credentials->at("username").is_string() &&
                 entry.credentials->at("password").is_string() &&
                 entry.credentials->at("notes").is_string()),
            "accepted login details are the three texts");
  }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string raw(reinterpret_cast<const char*>(data), size);
  try {
    const auto body = vault::parseObjectBody(raw);
    if (!body) {
      require(body.error().status == 400 &&
                  (body.error().code == "invalid-json" || body.error().code == "invalid-body"),
              "an unreadable body is a 400 invalid-json or invalid-body");
      // The empty body has to be accepted, so reaching this branch with one is itself a failure.
      require(!raw.empty(), "an empty body is read as {}");
      return 0;
    }
    require(body.value().is_object(), "an accepted body is a JSON object");
    for (const auto& rule : textRules)
      checkTextField(body.value(), rule);
    checkEmailField(body.value());
    checkImportBatch(body.value());
  } catch (const std::exception& thrown) {
    // Names the exception before aborting. A failed require never gets here, as it aborts on the
    // spot instead of throwing.
    std::fprintf(stderr, "reading the body threw: %s\n", thrown.what());
    std::abort();
  }
  return 0;
}
