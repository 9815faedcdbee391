// The event chain on the real SQLite store: intact after appends, folds and
// purges; every kind of edit made behind the service's back is found at the
// event where it was made; events stored before the chain are linked when the
// store opens.
#include "service/copy_folding.h"
#include "store/event_chain.h"
#include "store/sqlite/sqlite_store.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <sqlite3.h>

namespace mossgate::vault {
namespace {

// Each test gets its own directory, named after the process and the test, so parallel runs don't
// share a database. The store is held by pointer because the tests close it, edit the file with
// tamper(), and open it again with reopen().
class EventChainTest : public testing::Test {
protected:
  void SetUp() override {
    dir = std::filesystem::temp_directory_path() /
          ("mossgate-chain-" + std::to_string(::getpid()) + "-" +
           testing::UnitTest::GetInstance()->current_test_info()->name());
    // A directory left by an earlier run with the same process id would bring old events into the
    // chain. Removing one that doesn't exist is no error.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    reopen();
  }
  void TearDown() override {
    // The store closes its database before the directory under it goes.
    store.reset();
    std::filesystem::remove_all(dir);
  }

  // Closes the old store first, so that whatever opening does to the stored events, such as
  // linking old ones, runs again on the file as it now stands.
  void reopen() {
    store.reset();
    auto opened = sqlite::SqliteStore::open(dir / "vault.db");
    ASSERT_TRUE(opened) << opened.error().message;
    store = std::move(opened).value();
  }

  /** Commits `events` in order, one write transaction each, as the service does. */
  void append(const std::vector<Event>& events) {
    // With a commit after each event, the next append starts from a chain that is already on disk.
    for (const Event& event : events) {
      auto tx = store->begin(VaultStore::Mode::Write);
      ASSERT_TRUE(tx);
      ASSERT_TRUE(tx.value()->appendEvent(event));
      ASSERT_TRUE(tx.value()->commit());
    }
  }

  // The verdict is about the whole chain whoever `uid` is; `uid` decides whose events are counted
  // in visibleEvents. After seedWithPurge(), "owner" gives 7 events and 4 visible ones.
  ChainVerdict verify(const std::string& uid = {}) {
    auto tx = store->begin(VaultStore::Mode::Read);
    EXPECT_TRUE(tx);
    auto verdict = verifyEventChain(*tx.value(), uid);
    EXPECT_TRUE(verdict) << verdict.error().message;
    return verdict.value();
  }

  /** Runs SQL on the file past the store, as someone with access to the database could. */
  void tamper(const std::string& sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((dir / "vault.db").c_str(), &db), SQLITE_OK);
    char* message = nullptr;
    // sqlite3_exec runs several statements separated by semicolons, which the cases that shift
    // rows before inserting one rely on.
    const int done = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message);
    // Copied before sqlite3_free() releases the message, and the connection is closed before the
    // assertion, so a failing statement leaves nothing open.
    const std::string error = message != nullptr ? message : "";
    sqlite3_free(message);
    sqlite3_close(db);
    ASSERT_EQ(done, SQLITE_OK) << error;
  }

  /** Three owners' events, then the purge of "leaver", whose own account had two. */
  void seedWithPurge() {
    // The fields are id, owner, actor, the actor's email, account name, action and time. In e3 the
    // leaver acts on the owner's account; in e4 a friend acts on the leaver's. The two show that a
    // purge goes by who owns the account, not by who acted.
    append({{"e1", "owner", "owner", "o@example.com", "GitHub", "Added the account", 1},
            {"e2", "leaver", "leaver", "l@example.com", "Mine", "Added the account", 2},
            {"e3", "owner", "leaver", "l@example.com", "GitHub", "Copied a code", 3},
            {"e4", "leaver", "friend", "f@example.com", "Mine", "Copied a code", 4},
            {"e5", "owner", "owner", "o@example.com", "GitHub", "Copied a code", 5}});
    {
      auto tx = store->begin(VaultStore::Mode::Write);
      ASSERT_TRUE(tx);
      ASSERT_TRUE(tx.value()->markLeaving({"leaver", "l@example.com"}, 6));
      // The purge record is itself an event in the chain, between e5 and e6. It is passed without
      // a count; the number of emptied rows, 2, is read back from the stored record.
      ASSERT_TRUE(tx.value()->deleteUser({"leaver", "l@example.com"},
                                         {"purge", "", "", "", "", "Removed", 7}));
      ASSERT_TRUE(tx.value()->commit());
    }
    // An event after the purge shows that the chain goes on past the record, and gives the tests a
    // newest row that isn't the purge itself.
    append({{"e6", "owner", "owner", "o@example.com", "GitHub", "Copied a code", 8}});
  }

  std::filesystem::path dir;
  std::unique_ptr<sqlite::SqliteStore> store;
};

TEST_F(EventChainTest, AnEmptyChainAndOneWithAPurgeAreIntact) {
  EXPECT_TRUE(verify().intact);
  EXPECT_EQ(verify().events, 0U);
  seedWithPurge();
  const ChainVerdict verdict = verify("owner");
  EXPECT_TRUE(verdict.intact) << verdict.brokenAt << ": " << verdict.reason;
  EXPECT_EQ(verdict.events, 7U); // e1 to e6 and the purge record, the emptied rows included
  // The owner sees e1, e3, e5 and e6. The rows e2 and e4 are emptied, and the purge record has no
  // owner.
  EXPECT_EQ(verdict.visibleEvents, 4U);
}

TEST_F(EventChainTest, APurgeEmptiesTheRowsOfThePersonsAccountsAndRecordsThem) {
  seedWithPurge();
  auto tx = store->begin(VaultStore::Mode::Read);
  std::vector<std::string> emptied;
  Removal recorded;
  ASSERT_TRUE(tx.value()->forEachChainedEvent([&](const ChainedEvent& row) -> Status {
    if (!row.purgedBy.empty()) {
      emptied.push_back(row.event.id);
      // An emptied row keeps its id and its place in the chain, and names the purge that emptied
      // it.
      EXPECT_TRUE(row.event.actorEmail.empty() && row.event.accountName.empty());
    }
    // The purge record is the one row expected to carry a removal. Without one, `recorded` would
    // keep its initial value and the count below would not match.
    if (row.event.removal)
      recorded = *row.event.removal;
    return {};
  }));
  EXPECT_EQ(emptied, (std::vector<std::string>{"e2", "e4"}));
  EXPECT_EQ(recorded.count, 2);
  // What the leaver did on the owner's account stays the owner's history.
  const auto owners = tx.value()->eventsVisibleTo("owner", "", 60);
  // The list runs from the newest event: e6, e5, e3, e1. Index 2 is therefore e3, the leaver's
  // copy from the owner's account.
  ASSERT_EQ(owners.value().size(), 4U);
  EXPECT_EQ(owners.value()[2].id, "e3");
}

TEST_F(EventChainTest, FindsEveryEditAtTheEventWhereItWasMade) {
  // `brokenAt` is the first event at which the chain fails, which need not be the row that was
  // touched. A changed row fails itself, but a deleted one is missed by its successor: without e3,
  // the link in e4 points to nothing before it.
  struct Case {
    const char* what;
    std::string sql;
    std::string brokenAt;
  };
  // With no successor, the loss of e6 shows at the last row left, "purge". Emptying e5 in the
  // purge's name also shows there, since three rows then claim a purge that recorded two. The
  // inserted row copies the hash of e3 as its link, so its link holds, but its random hash does
  // not fit its fields. Moving later rows up by 10 first makes room for it at 4.
  const std::vector<Case> cases = {
      {"a field edited", "UPDATE events SET action = 'Added the account' WHERE id = 'e3'", "e3"},
      {"a time edited", "UPDATE events SET created = 30 WHERE id = 'e5'", "e5"},
      {"a row deleted", "DELETE FROM events WHERE id = 'e3'", "e4"},
      {"the newest row deleted", "DELETE FROM events WHERE id = 'e6'", "purge"},
      {"a row inserted between two",
       "UPDATE events SET seq = seq + 10 WHERE seq > 3; "
       "INSERT INTO events (seq, id, owner_uid, actor_uid, actor_email, account_name, action, "
       "created, previous, hash) SELECT 4, 'forged', 'owner', 'owner', 'o@example.com', "
       "'GitHub', 'Revoked', 3, hash, randomblob(32) FROM events WHERE id = 'e3'",
       "forged"},
      {"a row emptied as if the purge had taken it",
       "UPDATE events SET owner_uid = '', actor_uid = '', actor_email = '', account_name = '', "
       "action = '', created = 0, account_id = '', count = 0, purged_by = 'purge' WHERE id = 'e5'",
       "purge"},
      {"an emptied row given back its fields",
       "UPDATE events SET owner_uid = 'leaver', actor_uid = 'leaver', action = 'Added the "
       "account', purged_by = NULL WHERE id = 'e2'",
       "e2"},
      {"an emptied row given someone to show it to",
       "UPDATE events SET owner_uid = 'owner' WHERE id = 'e4'", "e4"},
      {"an emptied row deleted", "DELETE FROM events WHERE id = 'e4'", "e5"},
      {"the purge record's count changed", "UPDATE events SET removed_count = 1 WHERE id = 'purge'",
       "purge"},
      {"a row emptied under no purge",
       "UPDATE events SET action = '', purged_by = 'nothing' WHERE id = 'e1'", "e1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Called by hand to give each case a fresh database in the same directory. The framework calls
    // TearDown() once more after the last case, which is harmless on a store already closed and a
    // directory already gone.
    TearDown();
    SetUp();
    seedWithPurge();
    // Shows that the break found below comes from the edit and not from the seeding.
    ASSERT_TRUE(verify().intact);
    // The edit runs on its own connection, so the store's is closed first and cannot hold a lock
    // against it.
    store.reset();
    tamper(c.sql);
    // Opening links events from before the chain, so this also checks that it doesn't quietly
    // repair an edited one.
    reopen();
    const ChainVerdict verdict = verify();
    EXPECT_FALSE(verdict.intact);
    EXPECT_EQ(verdict.brokenAt, c.brokenAt) << verdict.reason;
  }
}

TEST_F(EventChainTest, FindsAWellMadeEventAddedAfterTheLastOne) {
  seedWithPurge();
  Bytes tip;
  {
    // The block ends this read transaction before the store is closed further down.
    auto tx = store->begin(VaultStore::Mode::Read);
    ASSERT_TRUE(tx.value()->forEachChainedEvent([&](const ChainedEvent& row) -> Status {
      // Overwritten at each row, so that after the walk it holds the hash of the last one, e6.
      tip = row.hash;
      return {};
    }));
  }
  // Linked and hashed as the service would, but past the tip the meta table records.
  const Event forged{"forged", "owner", "owner", "o@example.com", "GitHub", "Revoked", 9};
  const Bytes hash = eventHash(tip, forged);
  // SQLite's x'…' literal takes two hex digits a byte, the high half first: 0xa7 becomes "a7".
  const auto hex = [](const Bytes& bytes) {
    std::string text;
    for (const auto byte : bytes) {
      constexpr std::string_view digits = "0123456789abcdef";
      text.push_back(digits[byte >> 4]);
      text.push_back(digits[byte & 15]);
    }
    return text;
  };
  store.reset();
  // The values repeat the fields of `forged` exactly. Any difference would make the hash wrong,
  // and the row would be found for that instead of for lying past the tip.
  tamper("INSERT INTO events (id, owner_uid, actor_uid, actor_email, account_name, action, "
         "created, previous, hash) VALUES ('forged', 'owner', 'owner', 'o@example.com', "
         "'GitHub', 'Revoked', 9, x'" +
         hex(tip) + "', x'" + hex(hash) + "')");
  reopen();
  EXPECT_EQ(verify().brokenAt, "forged");
}

TEST_F(EventChainTest, EventsStoredBeforeTheChainAreLinkedWhenTheStoreOpens) {
  append({{"old1", "owner", "owner", "o@example.com", "GitHub", "Added the account", 1},
          {"old2", "owner", "owner", "o@example.com", "GitHub", "Copied a code", 2}});
  store.reset();
  // As a database from before the chain: no links, no start, no tip.
  tamper("UPDATE events SET previous = NULL, hash = NULL; DELETE FROM meta WHERE name LIKE "
         "'event-chain-%'");
  reopen();
  // An append after the reopening shows that new events link to the chain that was just built over
  // the old ones.
  append({{"new", "owner", "owner", "o@example.com", "GitHub", "Copied a code", 3}});
  const ChainVerdict verdict = verify();
  EXPECT_TRUE(verdict.intact) << verdict.brokenAt << ": " << verdict.reason;
  EXPECT_EQ(verdict.events, 3U);

  // Once started, a row without links is an insertion, not an old event.
  store.reset();
  // Leaves out `previous` and `hash`, so the row looks like old1 and old2 did before the
  // reopening. This time the meta table still has its chain entries.
  tamper("INSERT INTO events (id, owner_uid, actor_uid, actor_email, account_name, action, "
         "created) VALUES ('late', 'owner', 'owner', 'o@example.com', 'GitHub', 'Added', 4)");
  reopen();
  EXPECT_EQ(verify().brokenAt, "late");
}

TEST_F(EventChainTest, EventsAreWrittenOnlyUnderTheWritersLock) {
  auto tx = store->begin(VaultStore::Mode::Read);
  // In a read transaction the append comes back as a failure, so the chain's tip cannot move
  // outside the write lock.
  EXPECT_FALSE(tx.value()->appendEvent({"e", "o", "o", "o@example.com", "a", "Copied", 1}));
}

TEST_F(EventChainTest, ListsPagesOlderThanAnEventAndLeavesOutFoldedCopies) {
  // The last three fields of e3 are the account id, the number of copies it stands for and the
  // event it replaces. It therefore takes the place of e2 in the lists, while e2 stays stored.
  append(
      {{"e1", "owner", "owner", "o@example.com", "GitHub", "Added the account", 1},
       {"e2", "owner", "owner", "o@example.com", "GitHub", "Copied a code", 2},
       {"e3", "owner", "owner", "o@example.com", "GitHub", "Copied code \u00d72", 2, "a", 2, "e2"},
       {"e4", "owner", "owner", "o@example.com", "GitHub", "Copied a code", 9}});
  auto tx = store->begin(VaultStore::Mode::Read);
  // Lists one page as ids, newest first. An empty `before` starts at the newest event; otherwise
  // the page starts after that event and leaves it out.
  const auto ids = [&](const std::string& before, std::size_t limit) {
    std::vector<std::string> found;
    const auto events = tx.value()->eventsVisibleTo("owner", before, limit);
    for (const Event& event : events.value())
      found.push_back(event.id);
    return found;
  };
  EXPECT_EQ(ids("", 60), (std::vector<std::string>{"e4", "e3", "e1"}));
  EXPECT_EQ(ids("", 2), (std::vector<std::string>{"e4", "e3"}));
  // Neither e3 itself nor the folded e2 is listed, so one event is left although the limit is 2.
  EXPECT_EQ(ids("e3", 2), (std::vector<std::string>{"e1"}));
  EXPECT_EQ(ids("e1", 60), std::vector<std::string>{});
  // An id that isn't found gives an empty page, not the first one again.
  EXPECT_EQ(ids("unknown", 60), std::vector<std::string>{});
  // e4 is newer but was stored without an account id, so the latest for "a" is e3.
  EXPECT_EQ(tx.value()->latestEventBy("owner", "a").value()->id, "e3");
}

TEST(CopyFolding, JoinsCopiesOfOneAccountByOnePersonWithinAMinuteOfTheFirst) {
  // A group of two copies whose first was made at 1,000 ms. The time stays that of the first copy,
  // so the minute doesn't slide along as more are added.
  const Event group{"g",   "owner", "member", "m@example.com", "GitHub", copyAction(2),
                    1'000, "acct",  2};
  struct Case {
    const char* what;
    Event next;
    bool folds;
  };
  const auto copy = [](std::string actor, std::string account, std::int64_t at) {
    return Event{"n",           "owner", std::move(actor),  "x@example.com", "GitHub",
                 copyAction(1), at,      std::move(account)};
  };
  // The end of the minute is exclusive: 1,000 + 60,000 = 61,000 no longer folds, while 60,999
  // does.
  const std::vector<Case> cases = {
      {"the same second", copy("member", "acct", 1'000), true},
      {"just inside the minute", copy("member", "acct", 60'999), true},
      {"a minute after the first", copy("member", "acct", 61'000), false},
      {"another person", copy("owner", "acct", 2'000), false},
      {"another account", copy("member", "other", 2'000), false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(foldsInto(group, c.next), c.folds) << c.what;

  // Person, account and time would all let the copy fold, so the refusal comes from the action.
  Event notACopy = group;
  notACopy.action = "Requested access to credentials";
  EXPECT_FALSE(foldsInto(notACopy, copy("member", "acct", 1'500)));
  EXPECT_EQ(copyAction(1), "Copied a code");
  EXPECT_EQ(copyAction(3), "Copied code \u00d73");
}

} // namespace
} // namespace mossgate::vault
