// Each row is what the identity emulator stored and answered from
// accounts:lookup when someone signed up with the typed address.
#include "core/email_address.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace mossgate::vault {
namespace {

struct Fold {
  const char* what;
  std::string typed;
  std::string stored;
};

TEST(EmailAddress, FoldsAsTheProviderDoesAtSignUp) {
  const std::vector<Fold> table = {
      {"ASCII", "User@EXAMPLE.com", "user@example.com"},
      {"Latin letters beyond ASCII", "Ana.ÖZTÜRK@Example.COM", "ana.öztürk@example.com"},
      // towlower gives a plain "i", the address of someone else.
      {"capital I with dot above", "\u0130lker@Example.com", "i\u0307lker@example.com"},
      {"dotless i stays dotless", "\u0131lker@example.com", "\u0131lker@example.com"},
      {"KELVIN SIGN is k", "\u212A@example.com", "k@example.com"},
      {"sharp s is not ss", "Straße@example.com", "straße@example.com"},
      {"SS stays ss", "STRASSE@example.com", "strasse@example.com"},
      {"precomposed É", "\u00C9LODIE@example.com", "\u00E9lodie@example.com"},
      {"decomposed É stays decomposed", "E\u0301LODIE@example.com", "e\u0301lodie@example.com"},
      {"title-case DŽ", "\u01C5ur@example.com", "\u01C6ur@example.com"},
      {"upper-case DŽ", "\u01C4UR@example.com", "\u01C6ur@example.com"},
      // towlower gives the medial "σ": the address "οδοσ@…", someone else's.
      {"capital sigma ending a word", "ΟΔΟΣ@example.com", "οδο\u03C2@example.com"},
      {"capital sigma before more letters", "ΟΔΟΣ.ΕΝΑ@example.com", "οδο\u03C3.ενα@example.com"},
      {"small medial sigma is kept", "οδο\u03C3@example.com", "οδο\u03C3@example.com"},
      {"a lone capital sigma", "\u03A3@example.com", "\u03C3@example.com"},
      {"Cherokee", "\u13E3\u13B3\u13A9@example.com", "\uABB3\uAB83\uAB79@example.com"},
      {"full-width letters stay full-width", "\uFF21\uFF22\uFF23@example.com",
       "\uFF41\uFF42\uFF43@example.com"},
      {"white space is the provider's too", " Spaced@example.com ", " spaced@example.com "},
  };
  for (const auto& row : table) {
    SCOPED_TRACE(row.what);
    EXPECT_EQ(foldEmailAddress(row.typed), row.stored);
    // The vault folds the provider's stored form again: that must change nothing.
    EXPECT_EQ(foldEmailAddress(row.stored), row.stored);
  }
}

} // namespace
} // namespace mossgate::vault
