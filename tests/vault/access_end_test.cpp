// Access that ends by itself, and members who leave, through the service on
// both stores with a pinned clock: the end holds at its exact millisecond on
// every request, before any write has tidied the grant away, and its event is
// recorded once.
#include "pinned_clock.h"
#include "service/vault_api.h"
#include "store/postgresql/postgres_store.h"
#include "store/sqlite/sqlite_store.h"
#include "throwaway_postgres.h"

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <unistd.h>

namespace mossgate::vault {
namespace {

// The service takes a provider when it is built, but each test passes its callers in directly, so
// a lookup fails with a default problem and a deletion succeeds without doing anything.
class NoIdentity final : public IdentityProvider {
public:
  Result<IdentityUser, IdentityProblem> lookup(const std::string&) override {
    return fail(IdentityProblem{});
  }
  Result<void, IdentityProblem> deleteUser(const std::string&) override { return {}; }
};

const Caller owner{"owner-uid", "owner@example.com", true, 0, ""};
const Caller member{"member-uid", "member@example.com", true, 0, ""};
const Caller stranger{"stranger-uid", "stranger@example.com", true, 0, ""};
// In milliseconds, the unit of the pinned clock: 60 * 60'000 = 3,600,000.
constexpr std::int64_t hour = 60 * 60'000;

// Unwraps an outcome that has to succeed. A refusal is recorded as a test failure with its message
// and yields a null JSON value, so the value of a failed outcome is not read.
nlohmann::json answer(const Outcome& outcome) {
  EXPECT_TRUE(outcome) << (outcome ? "" : outcome.error().message);
  return outcome ? nlohmann::json::parse(outcome.value().body) : nlohmann::json();
}

class AccessEndTest : public testing::TestWithParam<std::string> {
protected:
  // One server serves the whole suite, for both parameters, and each PostgreSQL test then creates
  // its own database in it.
  static void SetUpTestSuite() {
    auto started = ThrowawayPostgres::start();
    ASSERT_TRUE(started) << started.error().message;
    // release() gives up ownership to the static raw pointer, so TearDownTestSuite has to delete
    // it.
    postgres = std::move(started).value().release();
  }
  static void TearDownTestSuite() {
    delete postgres;
    postgres = nullptr;
  }

  void SetUp() override {
    // The counter is static and grows with each test, so no two tests of a run share a database
    // name or directory: the first gets tag 1, the next tag 2.
    const std::string tag = std::to_string(++databases);
    if (GetParam() == "postgresql") {
      auto uri = postgres->createDatabase("access_end_" + tag);
      ASSERT_TRUE(uri) << uri.error().message;
      auto opened = postgresql::PostgresStore::open(uri.value(), 2);
      ASSERT_TRUE(opened) << opened.error().message;
      store = std::move(opened).value();
    } else {
      dir = std::filesystem::temp_directory_path() /
            ("mossgate-access-end-" + std::to_string(::getpid()) + "-" + tag);
      std::filesystem::remove_all(dir);
      std::filesystem::create_directories(dir);
      auto opened = sqlite::SqliteStore::open(dir / "vault.db");
      ASSERT_TRUE(opened) << opened.error().message;
      store = std::move(opened).value();
    }
    // VaultApi is given the store by reference, so the store must be open first and must outlive
    // it. Every test starts with one account of the owner's, not yet shared with anyone.
    api = std::make_unique<VaultApi>(*store, box, clock, random, identity);
    accountId = answer(api->addAccount(owner, {{"name", "GitHub"},
                                               {"login", "octo"},
                                               {"secret", "JBFHX9CSUMMI2IFV"},
                                               {"category", "Work"}}))["id"];
  }
  void TearDown() override {
    // The order matters: the service goes before the store it refers to, and the store is closed
    // before its directory is deleted. In a PostgreSQL run dir stays empty and nothing is removed.
    api.reset();
    store.reset();
    if (!dir.empty())
      std::filesystem::remove_all(dir);
  }

  // Shares the account with the member at the tokens level. The given fields are laid over that
  // body, so grant() sends no expiresAt at all, while a passed null is sent as an explicit null.
  Outcome grant(const nlohmann::json& fields = nlohmann::json::object()) {
    nlohmann::json body = {{"email", member.email}, {"access", "tokens"}};
    body.update(fields);
    return api->grantAccess(owner, accountId, body);
  }

  /** The caller's view of the account, or null when it is not listed. */
  nlohmann::json viewOf(const Caller& caller) {
    for (const auto& account : answer(api->listAccounts(caller, false))) {
      if (account["id"] == accountId)
        return account;
    }
    return nullptr;
  }

  // The order of the service's answer is kept. The tests rely on the newest event standing first,
  // at index 0.
  std::vector<std::string> actions(const Caller& caller) {
    std::vector<std::string> found;
    for (const auto& event : answer(api->listEvents(caller, "", "")))
      found.push_back(event["action"]);
    return found;
  }

  static ThrowawayPostgres* postgres;
  static int databases;
  std::filesystem::path dir;
  PinnedClock clock;
  OsRandom random;
  // Members are built in the order they are declared, so random has to stand above the box that
  // uses it. The fixed key, keySize bytes of 7, is enough for tests.
  SealedBox box{Bytes(SealedBox::keySize, 7), random};
  NoIdentity identity;
  std::unique_ptr<VaultStore> store;
  std::unique_ptr<VaultApi> api;
  std::string accountId;
};

ThrowawayPostgres* AccessEndTest::postgres = nullptr;
int AccessEndTest::databases = 0;

TEST_P(AccessEndTest, EndsAtItsExactMillisecondOnEveryRequest) {
  const std::int64_t end = clock.now + hour;
  ASSERT_TRUE(grant({{"expiresAt", end}}));
  ASSERT_TRUE(api->requestCredentials(member, accountId));

  // The last millisecond of the grant. Access holds while the clock is below end, so the member
  // still gets a code, and the owner still sees both the end and the pending request.
  clock.now = end - 1;
  EXPECT_EQ(viewOf(member)["accessEndsAt"], end);
  EXPECT_EQ(viewOf(owner)["grantExpiry"], (nlohmann::json{{member.email, end}}));
  EXPECT_EQ(viewOf(owner)["credentialRequests"], nlohmann::json::array({member.email}));
  EXPECT_TRUE(api->accountCode(member, accountId));

  // One millisecond later, with nothing written in between, the grant must already count as gone.
  // The member gets 404, as for an account that is not theirs, and the owner's view loses the
  // member, the request and the expiry together.
  clock.now = end;
  EXPECT_TRUE(viewOf(member).is_null());
  const auto code = api->accountCode(member, accountId);
  ASSERT_FALSE(code);
  EXPECT_EQ(code.error().status, 404);
  EXPECT_EQ(api->recordCopy(member, accountId).error().status, 404);
  const auto seen = viewOf(owner);
  EXPECT_EQ(seen["members"], nlohmann::json::array());
  EXPECT_EQ(seen["credentialRequests"], nlohmann::json::array());
  EXPECT_EQ(seen["grantExpiry"], nlohmann::json::object());
}

TEST_P(AccessEndTest, RecordsTheEndOnceAtItsMomentAndTakesThePendingRequestWithIt) {
  const std::int64_t end = clock.now + hour;
  ASSERT_TRUE(grant({{"expiresAt", end}}));
  ASSERT_TRUE(api->requestCredentials(member, accountId));
  // The clock jumps 300,000 ms past the end, so the moment the end is noticed differs from the
  // moment it happened. The event must carry the second one.
  clock.now = end + 5 * 60'000;

  // The owner's reload and a later write of someone else's both come after the end.
  const auto events = answer(api->listEvents(owner, "", ""));
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events[0]["action"], "Access for member@example.com ended");
  EXPECT_EQ(events[0]["created"], end);
  EXPECT_EQ(events[0]["actor"], owner.email);
  // A write that succeeds after the end was recorded. Together with the second listing it gives
  // the service two more chances to record the end again, and the count below must still be 1.
  ASSERT_TRUE(api->recordCopy(owner, accountId));
  answer(api->listEvents(owner, "", ""));
  const auto all = actions(owner);
  EXPECT_EQ(std::ranges::count(all, "Access for member@example.com ended"), 1);

  // Shared again, the member starts without the old request.
  ASSERT_TRUE(grant());
  // If the request had outlived its grant, sharing again would bring it back as pending without
  // the member asking.
  EXPECT_EQ(viewOf(member)["credentialsRequested"], false);
  EXPECT_EQ(viewOf(owner)["credentialRequests"], nlohmann::json::array());
  EXPECT_EQ(actions(owner)[0], "Shared tokens only with member@example.com");
}

TEST_P(AccessEndTest, GrantingAgainSetsANewEndOrNone) {
  ASSERT_TRUE(grant({{"expiresAt", clock.now + hour}}));
  const std::int64_t later = clock.now + 24 * hour;
  // The access level is the same but the end moves from 1 hour to 24, so this counts as a change
  // with its own event and not as already shared.
  ASSERT_TRUE(grant({{"expiresAt", later}}));
  EXPECT_EQ(viewOf(member)["accessEndsAt"], later);
  EXPECT_EQ(actions(owner)[0], "Changed when access for member@example.com ends");

  // Leaving expiresAt out removes the end that was set before; it does not keep it.
  ASSERT_TRUE(grant());
  EXPECT_TRUE(viewOf(member)["accessEndsAt"].is_null());
  EXPECT_EQ(viewOf(owner)["grantExpiry"], nlohmann::json::object());
  // At the moment the dropped end would have fallen, the member must still see the account.
  clock.now = later;
  EXPECT_FALSE(viewOf(member).is_null());

  // An explicit null means no end, just like a missing field. The grant has none already, so
  // nothing would change and the request is refused.
  const auto same = grant({{"expiresAt", nullptr}});
  ASSERT_FALSE(same);
  EXPECT_EQ(same.error().code, "already-shared");
}

TEST_P(AccessEndTest, RefusesAnEndThatIsNotAheadOrTooFar) {
  const std::int64_t now = clock.now;
  // The furthest end allowed, 366 * 24 * 3,600,000 = 31,622,400,000 ms ahead. The limit is
  // inclusive: now + year is accepted below, and one millisecond more is refused.
  const std::int64_t year = 366 * 24 * hour;
  // Whole numbers that fit a signed 64-bit value are judged by range, so the largest of them is
  // too far and must not overflow the check. An unsigned value beyond that range, a fraction,
  // text, a boolean or an object is no valid expiry at all. An end equal to now counts as past.
  const std::vector<std::pair<nlohmann::json, std::string>> refused = {
      {now, "expiry-in-past"},
      {now - 1, "expiry-in-past"},
      {-1, "expiry-in-past"},
      {now + year + 1, "expiry-too-far"},
      {std::numeric_limits<std::int64_t>::max(), "expiry-too-far"},
      {std::numeric_limits<std::uint64_t>::max(), "invalid-expiry"},
      {static_cast<double>(now + hour) + 0.5, "invalid-expiry"},
      {std::to_string(now + hour), "invalid-expiry"},
      {true, "invalid-expiry"},
      {nlohmann::json::object(), "invalid-expiry"},
  };
  for (const auto& [value, code] : refused) {
    const auto refusal = grant({{"expiresAt", value}});
    ASSERT_FALSE(refusal) << value;
    EXPECT_EQ(refusal.error().status, 400) << value;
    EXPECT_EQ(refusal.error().code, code) << value;
  }
  // None of the refusals may have left a grant behind. The two grants after it are the nearest and
  // the furthest end that are accepted.
  EXPECT_TRUE(viewOf(member).is_null());
  ASSERT_TRUE(grant({{"expiresAt", now + 1}}));
  ASSERT_TRUE(grant({{"expiresAt", now + year}}));
  EXPECT_EQ(viewOf(member)["accessEndsAt"], now + year);
}

TEST_P(AccessEndTest, AMemberLeavesOnceAndQuietly) {
  ASSERT_TRUE(grant());
  ASSERT_TRUE(api->requestCredentials(member, accountId));

  EXPECT_EQ(answer(api->leaveAccount(member, accountId)), nlohmann::json::object());
  EXPECT_TRUE(viewOf(member).is_null());
  EXPECT_EQ(viewOf(owner)["members"], nlohmann::json::array());
  EXPECT_EQ(viewOf(owner)["credentialRequests"], nlohmann::json::array());
  EXPECT_EQ(actions(owner)[0], "member@example.com left the account");
  // The member no longer sees the account but can still read the event of leaving it.
  EXPECT_EQ(actions(member)[0], "member@example.com left the account");

  // Nothing left to leave: the same quiet answer, and no second event.
  EXPECT_TRUE(api->leaveAccount(member, accountId));
  EXPECT_TRUE(api->leaveAccount(stranger, accountId));
  // A former member, a stranger and an unknown id all succeed alike, so the answer does not tell
  // whether an account exists.
  EXPECT_TRUE(api->leaveAccount(member, "no-such-account"));
  EXPECT_EQ(std::ranges::count(actions(owner), "member@example.com left the account"), 1);

  // The owner has no grant to give up, so this is a conflict, and the account must remain.
  const auto own = api->leaveAccount(owner, accountId);
  ASSERT_FALSE(own);
  EXPECT_EQ(own.error().status, 409);
  EXPECT_FALSE(viewOf(owner).is_null());
}

TEST_P(AccessEndTest, LeavingAfterTheEndRecordsOnlyTheEnd) {
  const std::int64_t end = clock.now + hour;
  ASSERT_TRUE(grant({{"expiresAt", end}}));
  // At its end the grant no longer counts, so leaving finds nothing to leave. It still succeeds,
  // and the history shows the end alone.
  clock.now = end;
  EXPECT_TRUE(api->leaveAccount(member, accountId));
  const auto all = actions(owner);
  EXPECT_EQ(all[0], "Access for member@example.com ended");
  EXPECT_EQ(std::ranges::count(all, "member@example.com left the account"), 0);
}

// The parameter doubles as the test name's suffix. SetUp compares it with "postgresql" and takes
// any other value as SQLite, so the spelling has to match there.
INSTANTIATE_TEST_SUITE_P(BothStores, AccessEndTest, testing::Values("sqlite", "postgresql"),
                         [](const auto& store) { return store.param; });

} // namespace
} // namespace mossgate::vault
