// The codes in the account list and in the single-code answer, under a pinned
// clock: the current window's code, its end, and the code of the window after,
// for the owner and for members at both levels alike.
#include "pinned_clock.h"
#include "refusing_provider.h"
#include "service/vault_api.h"
#include "store/sqlite/sqlite_store.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <unistd.h>

namespace mossgate::vault {
namespace {

// RFC 6238, Appendix B: 1111111109 s and 1111111111 s fall in consecutive
// windows, so the first one's next code is the second one's code.
constexpr std::int64_t inFirstWindowMs = 1'111'111'109'000;
// 1,111,111,110 s is 37,037,037 * 30, the exact start of a 30-second window. The time above, one
// second earlier, is therefore the last second of the window before.
constexpr std::int64_t secondWindowStartMs = 1'111'111'110'000;
// Codes are compared as text, because a number would lose the leading zero.
constexpr const char* firstCode = "081804";
constexpr const char* secondCode = "050471";
const std::string rfcKeyBase32 = "GEZDGNBVGY3TQOJQGEZDGNBVGY3TQOJQ"; // "12345678901234567890"

const Caller owner{"owner-uid", "owner@example.com", true, 0, ""};
const Caller tokensMember{"tokens-uid", "tokens@example.com", true, 0, ""};
const Caller bothMember{"both-uid", "both@example.com", true, 0, ""};
const Caller stranger{"stranger-uid", "stranger@example.com", true, 0, ""};

class AccountCodesTest : public testing::Test {
protected:
  // A directory left by an earlier process with the same id is cleared first, so the vault starts
  // empty. The service is built only once the store it refers to is open.
  AccountCodesTest() {
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    store = std::move(sqlite::SqliteStore::open(dir / "vault.db")).value();
    api.emplace(*store, box, clock, random, provider);
    clock.now = inFirstWindowMs;
  }
  ~AccountCodesTest() override { std::filesystem::remove_all(dir); }

  /** The owner's account with the RFC key, shared at both levels. */
  std::string sharedAccount() {
    // Algorithm, digits and period are spelled out because the expected codes hold only for SHA1,
    // six digits and 30 seconds.
    const auto added = api->addAccount(owner, {{"name", "GitHub"},
                                               {"login", "octo"},
                                               {"secret", rfcKeyBase32},
                                               {"type", "totp"},
                                               {"algorithm", "SHA1"},
                                               {"digits", 6},
                                               {"period", 30}});
    const std::string id = nlohmann::json::parse(added.value().body)["id"];
    EXPECT_TRUE(api->saveCredentials(owner, id, {{"username", "u"}, {"password", "p"}}));
    EXPECT_TRUE(api->grantAccess(owner, id, {{"email", tokensMember.email}, {"access", "tokens"}}));
    EXPECT_TRUE(api->grantAccess(owner, id, {{"email", bothMember.email}, {"access", "both"}}));
    return id;
  }

  // Reads the body of an outcome that must have succeeded; a refusal has no value to parse.
  static nlohmann::json listed(const Outcome& outcome) {
    return nlohmann::json::parse(outcome.value().body);
  }

  std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("mossgate-codes-" + std::to_string(::getpid()));
  OsRandom random;
  PinnedClock clock;
  SealedBox box{Bytes(SealedBox::keySize, 7), random};
  RefusingProvider provider;
  std::unique_ptr<sqlite::SqliteStore> store;
  // Optional because the service can only be built in the constructor's body, after the store is
  // opened. Declared last, it is also destroyed first, before the store and the other members it
  // was given.
  std::optional<VaultApi> api;
};

TEST_F(AccountCodesTest, EveryoneWhoSeesTheCodeSeesTheNextOne) {
  const std::string id = sharedAccount();
  for (const Caller& caller : {owner, tokensMember, bothMember}) {
    const auto list = listed(api->listAccounts(caller, true));
    ASSERT_EQ(list.size(), 1U) << caller.email;
    EXPECT_EQ(list[0]["code"], firstCode) << caller.email;
    // The end of a window is the first millisecond of the next one, not the last of its own.
    EXPECT_EQ(list[0]["expiresAt"], secondWindowStartMs) << caller.email;
    EXPECT_EQ(list[0]["nextCode"], secondCode) << caller.email;

    // The whole object is compared, so the single-code answer must have exactly these three fields
    // and agree with the list.
    EXPECT_EQ(listed(api->accountCode(caller, id)),
              (nlohmann::json{{"code", firstCode},
                              {"expiresAt", secondWindowStartMs},
                              {"nextCode", secondCode}}))
        << caller.email;

    EXPECT_FALSE(listed(api->listAccounts(caller, false))[0].contains("nextCode")) << caller.email;
  }
  // A stranger's list is empty and not refused, while asking for the account by its id gives 404.
  EXPECT_TRUE(listed(api->listAccounts(stranger, true)).empty());
  EXPECT_EQ(api->accountCode(stranger, id).error().status, 404);
}

TEST_F(AccountCodesTest, TheNextCodeIsTheCodeOnceTheWindowTurns) {
  sharedAccount();
  const auto before = listed(api->listAccounts(owner, true))[0];
  // Moves the clock to exactly the announced end. A window that still counted its end as its own
  // would give the old code here.
  clock.now = before["expiresAt"].get<std::int64_t>();
  const auto after = listed(api->listAccounts(owner, true))[0];
  EXPECT_EQ(after["code"], before["nextCode"]);
  // One full period on: 1,111,111,110,000 + 30,000 = 1,111,111,140,000.
  EXPECT_EQ(after["expiresAt"], secondWindowStartMs + 30'000);
  // Catches a next code worked out from the current window instead of the one after.
  EXPECT_NE(after["nextCode"], after["code"]);
}

TEST_F(AccountCodesTest, AnUnavailableCodeHasNoNextCodeEither) {
  // Built by hand and written straight to the store, because addAccount would seal the secret
  // properly and the code could then be made.
  Account broken;
  broken.id = "broken";
  broken.ownerUid = owner.uid;
  broken.ownerEmail = owner.email;
  broken.name = "Broken";
  broken.category = "Work";
  broken.sealedSecret = Bytes(40, 1); // not sealed under this vault's key
  auto transaction = std::move(store->begin(VaultStore::Mode::Write)).value();
  ASSERT_TRUE(transaction->insertAccount(broken));
  ASSERT_TRUE(transaction->commit());

  const auto list = listed(api->listAccounts(owner, true));
  // One secret that cannot be opened must not fail the whole list. The account stays in it with
  // null for both codes and 0 for the end.
  ASSERT_EQ(list.size(), 1U);
  EXPECT_TRUE(list[0]["code"].is_null());
  EXPECT_EQ(list[0]["expiresAt"], 0);
  EXPECT_TRUE(list[0]["nextCode"].is_null());
}

} // namespace
} // namespace mossgate::vault
