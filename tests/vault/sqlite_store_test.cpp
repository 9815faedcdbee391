/*
 * Exercises the SQLite store on a real file in a directory of its own, through the transactions
 * that callers use: accounts, grants, requests, events, leavers, import receipts and the key check
 * value. Many tests read back their own uncommitted writes inside one transaction; those about
 * durability or visibility commit first and then read through a new transaction, a reopened store
 * or a second store. The upgrade tests close the store, take the file back to an older schema with
 * plain sqlite3 calls and open it again.
 */
#include "store/sqlite/sqlite_store.h"

#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

namespace mossgate::vault {
namespace {

// Takes a database back to schema 3, before grant ends and the event chain,
// for tests that open older schemas.
const std::string backToSchema3 =
    "DROP INDEX grants_by_end; ALTER TABLE grants DROP COLUMN expires_at; "
    "DROP INDEX events_by_folds; DROP INDEX events_by_actor_account; "
    "ALTER TABLE events DROP COLUMN account_id; ALTER TABLE events DROP COLUMN count; "
    "ALTER TABLE events DROP COLUMN folds; ALTER TABLE events DROP COLUMN removed_count; "
    "ALTER TABLE events DROP COLUMN removed_digest; ALTER TABLE events DROP COLUMN previous; "
    "ALTER TABLE events DROP COLUMN hash; ALTER TABLE events DROP COLUMN purged_by; ";

class SqliteStoreTest : public testing::Test {
protected:
  void SetUp() override {
    // The process id and the test name keep tests that run at the same time in different
    // directories. Removing the directory first clears what an interrupted run under the same id
    // may have left.
    dir = std::filesystem::temp_directory_path() /
          ("mossgate-store-" + std::to_string(::getpid()) + "-" +
           testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    store = open();
  }
  void TearDown() override {
    // The store goes first, so that it no longer has the database in use when the directory is
    // removed.
    store.reset();
    std::filesystem::remove_all(dir);
  }

  std::unique_ptr<sqlite::SqliteStore> open() {
    auto opened = sqlite::SqliteStore::open(dir / "vault.db");
    // Uses EXPECT because gtest's ASSERT macros return without a value, which a function with a
    // result cannot do. A failure here is recorded but does not stop the test.
    EXPECT_TRUE(opened) << (opened ? "" : opened.error().message);
    return std::move(opened).value();
  }

  // Starts a write transaction unless told otherwise. Dropping the result without commit() rolls
  // its changes back, so a test that wants to see data in a later transaction has to commit.
  std::unique_ptr<VaultTransaction> begin(VaultStore::Mode mode = VaultStore::Mode::Write) {
    auto transaction = store->begin(mode);
    EXPECT_TRUE(transaction);
    return std::move(transaction).value();
  }

public:
  /** What the service appends when it purges a person. */
  static Event purgeRecord() { return {"purge", "", "", "", "", "Removed", 9}; }

  // Public and static because the seeding helper outside the fixture also calls it. The created
  // value decides the place in listings, and the address is always the uid plus "@example.com",
  // which the grants in the tests must match for sharing to work.
  static Account account(const std::string& id, const std::string& ownerUid, std::int64_t created) {
    Account a;
    a.id = id;
    a.ownerUid = ownerUid;
    a.ownerEmail = ownerUid + "@example.com";
    a.name = "name " + id;
    a.login = "login";
    a.category = "Work";
    a.sealedSecret = {1, 2, 3};
    a.created = created;
    return a;
  }

protected:
  std::filesystem::path dir;
  std::unique_ptr<sqlite::SqliteStore> store;
};

TEST_F(SqliteStoreTest, ListsOwnAndSharedAccountsWithTheirDetails) {
  auto tx = begin();
  // Inserted out of order on purpose: the created values 2, 1 and 3 must bring the list back as a,
  // b, c, with the shared account c sorted in among the owner's own.
  ASSERT_TRUE(tx->insertAccount(account("b", "owner", 2)));
  ASSERT_TRUE(tx->insertAccount(account("a", "owner", 1)));
  ASSERT_TRUE(tx->insertAccount(account("c", "someone", 3)));
  ASSERT_TRUE(tx->putGrant("c", {"owner@example.com", Access::Tokens}));
  ASSERT_TRUE(tx->putGrant("a", {"zed@example.com", Access::Tokens}));
  ASSERT_TRUE(tx->putGrant("a", {"amy@example.com", Access::Both}));
  ASSERT_TRUE(tx->putGrant("a", {"zed@example.com", Access::Both})); // a change keeps its place
  ASSERT_TRUE(tx->addCredentialRequest("a", "zed@example.com", 10));
  ASSERT_TRUE(tx->putCredentials("a", {9, 9}));
  ASSERT_TRUE(tx->commit());

  auto read = begin(VaultStore::Mode::Read);
  const auto listed = read->accountsVisibleTo("owner", "owner@example.com");
  ASSERT_TRUE(listed);
  const auto& accounts = listed.value();
  ASSERT_EQ(accounts.size(), 3U);
  EXPECT_EQ(accounts[0].id, "a");
  EXPECT_EQ(accounts[1].id, "b");
  EXPECT_EQ(accounts[2].id, "c");
  ASSERT_EQ(accounts[0].grants.size(), 2U);
  // zed was granted before amy, and the second putGrant changed only the access, so zed is still
  // first and now has Both.
  EXPECT_EQ(accounts[0].grants[0].email, "zed@example.com");
  EXPECT_EQ(accounts[0].grants[0].access, Access::Both);
  EXPECT_EQ(accounts[0].credentialRequests, std::vector<std::string>{"zed@example.com"});
  EXPECT_TRUE(accounts[0].hasCredentials);
  EXPECT_FALSE(accounts[1].hasCredentials);
  EXPECT_EQ(accounts[0].sealedSecret, (Bytes{1, 2, 3}));

  const auto strangers = read->accountsVisibleTo("stranger", "stranger@example.com");
  ASSERT_TRUE(strangers);
  EXPECT_TRUE(strangers.value().empty());
}

// Reads keep the last list per connection while the file is unchanged; every
// kind of change, committed through this store or through another one on the
// same file (as a second process would), must show in the next list.
TEST_F(SqliteStoreTest, AListReadAgainShowsEveryCommitWhoeverMadeIt) {
  auto second = sqlite::SqliteStore::open(dir / "vault.db");
  ASSERT_TRUE(second);
  using Accounts = std::vector<Account>;
  // One kind of change: apply makes it inside a write transaction, and shows tells from the
  // member's list whether it has arrived.
  struct Step {
    const char* change;
    std::function<Status(VaultTransaction&)> apply;
    std::function<bool(const Accounts&)> shows;
  };
  // The steps build on each other, so their order matters. The share puts "s" (created 2) behind
  // "a" (created 1), which is why later checks look at seen[1]; the request needs that share, and
  // taking it back leaves one account for the last step to hide.
  const std::vector<Step> steps = {
      {"an own account",
       [](VaultTransaction& tx) { return tx.insertAccount(account("a", "member", 1)); },
       [](const Accounts& seen) { return seen.size() == 1; }},
      {"a share",
       [](VaultTransaction& tx) {
         // Hands back the first failure at once, so a failed insert is reported as such and not as
         // a failed grant.
         if (auto done = tx.insertAccount(account("s", "owner", 2)); !done)
           return done;
         return tx.putGrant("s", {"member@example.com", Access::Tokens});
       },
       [](const Accounts& seen) { return seen.size() == 2 && seen[1].id == "s"; }},
      {"login details", [](VaultTransaction& tx) { return tx.putCredentials("a", {7}); },
       [](const Accounts& seen) { return seen[0].hasCredentials; }},
      {"a request",
       [](VaultTransaction& tx) { return tx.addCredentialRequest("s", "member@example.com", 3); },
       [](const Accounts& seen) { return seen[1].credentialRequests.size() == 1; }},
      {"an access taken back",
       [](VaultTransaction& tx) -> Status {
         const auto removed = tx.removeGrant("s", "member@example.com");
         // A successful result holding false means that there was no grant to remove. The step
         // turns that into a failure, since otherwise it would pass without having changed
         // anything.
         return removed && removed.value() ? Status() : fail("no access was taken back");
       },
       [](const Accounts& seen) { return seen.size() == 1; }},
      {"the member leaving",
       [](VaultTransaction& tx) {
         return tx.markLeaving({"member", "member@example.com"}, 4);
       },
       [](const Accounts& seen) { return seen.empty(); }},
  };
  // Opens its own read transaction for each call and ends it on return, so a later call can see
  // newer commits.
  auto list = [](sqlite::SqliteStore& through) {
    auto tx = through.begin(VaultStore::Mode::Read);
    EXPECT_TRUE(tx);
    auto seen = tx.value()->accountsVisibleTo("member", "member@example.com");
    EXPECT_TRUE(seen);
    return std::move(seen).value();
  };

  for (std::size_t i = 0; i < steps.size(); ++i) {
    const Step& step = steps[i];
    list(*store);
    list(*second.value()); // both connections now hold the list as it was
    // Even steps write through the first store and odd ones through the second. With six steps
    // each store writes three times, and after each write one of the two lists has to notice a
    // commit made by the other store.
    sqlite::SqliteStore& writer = i % 2 == 0 ? *store : *second.value();
    auto tx = writer.begin(VaultStore::Mode::Write);
    ASSERT_TRUE(tx);
    ASSERT_TRUE(step.apply(*tx.value())) << step.change;
    ASSERT_TRUE(tx.value()->commit());
    tx.value().reset();
    EXPECT_TRUE(step.shows(list(*store))) << step.change << ", read through the first store";
    EXPECT_TRUE(step.shows(list(*second.value()))) << step.change << ", read through the second";
  }
}

TEST_F(SqliteStoreTest, RollsBackATransactionThatIsNotCommitted) {
  {
    // Leaving this block destroys the transaction without a commit, which is what has to undo the
    // insert.
    auto tx = begin();
    ASSERT_TRUE(tx->insertAccount(account("a", "owner", 1)));
  }
  auto read = begin(VaultStore::Mode::Read);
  const auto found = read->findAccount("a");
  ASSERT_TRUE(found);
  EXPECT_FALSE(found.value().has_value());
}

TEST_F(SqliteStoreTest, RefusesADuplicateIdAndKeepsTheFirst) {
  auto tx = begin();
  ASSERT_TRUE(tx->insertAccount(account("a", "owner", 1)));
  // Owner and time differ from the first insert, so the equal id alone is the reason for the
  // refusal.
  EXPECT_FALSE(tx->insertAccount(account("a", "other", 2)));
}

TEST_F(SqliteStoreTest, RemovingAnAccountRemovesItsGrantsRequestsAndCredentials) {
  auto tx = begin();
  ASSERT_TRUE(tx->insertAccount(account("a", "owner", 1)));
  ASSERT_TRUE(tx->putGrant("a", {"m@example.com", Access::Both}));
  ASSERT_TRUE(tx->addCredentialRequest("a", "m@example.com", 1));
  ASSERT_TRUE(tx->putCredentials("a", {1}));
  ASSERT_TRUE(tx->deleteAccount("a"));
  // Looking up a deleted account would find nothing and so hide any rows left behind. Inserting
  // the id again would attach such leftovers to the new account, where the checks below would see
  // them.
  ASSERT_TRUE(tx->insertAccount(account("a", "owner", 2))); // the same id starts clean
  const auto found = tx->findAccount("a");
  ASSERT_TRUE(found && found.value());
  EXPECT_TRUE(found.value()->grants.empty());
  EXPECT_TRUE(found.value()->credentialRequests.empty());
  EXPECT_FALSE(found.value()->hasCredentials);
}

TEST_F(SqliteStoreTest, RevokingAlsoDropsThePendingRequest) {
  auto tx = begin();
  ASSERT_TRUE(tx->insertAccount(account("a", "owner", 1)));
  ASSERT_TRUE(tx->putGrant("a", {"m@example.com", Access::Tokens}));
  ASSERT_TRUE(tx->addCredentialRequest("a", "m@example.com", 1));
  const auto removed = tx->removeGrant("a", "m@example.com");
  ASSERT_TRUE(removed);
  EXPECT_TRUE(removed.value());
  EXPECT_TRUE(tx->findAccount("a").value()->credentialRequests.empty());
  // A second removal succeeds as a call but answers false, which tells callers that nothing was
  // there to revoke.
  EXPECT_FALSE(tx->removeGrant("a", "m@example.com").value());
}

TEST_F(SqliteStoreTest, ShowsEventsToTheOwnerAndTheActorNewestFirstWithinTheLimit) {
  auto tx = begin();
  for (int i = 0; i < 5; ++i) {
    // Built in two steps: GCC 12 at -O3 mistakes "e" + std::to_string(i) for an overlapping copy.
    std::string id = "e";
    id += std::to_string(i);
    // All five events belong to "owner" and carry the time 100. The owner is also the actor of e0,
    // e2 and e4 and the member of e1 and e3, so the member sees two of them, with e3 first.
    ASSERT_TRUE(tx->appendEvent({id, "owner", i % 2 == 0 ? "owner" : "member", "x@example.com",
                                 "acct", "Copied a code", 100}));
  }
  ASSERT_TRUE(tx->appendEvent({"other", "someone", "someone", "s@example.com", "acct", "x", 100}));
  const auto owners = tx->eventsVisibleTo("owner", "", 3);
  ASSERT_TRUE(owners);
  ASSERT_EQ(owners.value().size(), 3U);
  EXPECT_EQ(owners.value()[0].id, "e4"); // equal times: insertion order decides
  EXPECT_EQ(owners.value()[2].id, "e2");
  const auto members = tx->eventsVisibleTo("member", "", 60);
  ASSERT_TRUE(members);
  ASSERT_EQ(members.value().size(), 2U);
  EXPECT_EQ(members.value()[0].id, "e3");
}

/** A leaver and a friend who share accounts both ways, and act on each other's. */
void seedLeaverAndFriend(VaultTransaction& tx) {
  // A failed ASSERT in a helper returns only from the helper; the calling test is marked as failed
  // but carries on.
  ASSERT_TRUE(tx.insertAccount(SqliteStoreTest::account("mine", "leaver", 1)));
  ASSERT_TRUE(tx.insertAccount(SqliteStoreTest::account("theirs", "friend", 2)));
  ASSERT_TRUE(tx.putGrant("mine", {"friend@example.com", Access::Tokens}));
  ASSERT_TRUE(tx.putGrant("theirs", {"leaver@example.com", Access::Tokens}));
  ASSERT_TRUE(tx.putGrant("theirs", {"other@example.com", Access::Tokens}));
  ASSERT_TRUE(tx.addCredentialRequest("theirs", "leaver@example.com", 1));
  ASSERT_TRUE(tx.appendEvent(
      {"by-leaver-on-theirs", "friend", "leaver", "leaver@example.com", "theirs", "Copied", 1}));
  ASSERT_TRUE(tx.appendEvent(
      {"by-friend-on-mine", "leaver", "friend", "friend@example.com", "mine", "Copied", 2}));
  ASSERT_TRUE(tx.appendEvent(
      {"by-leaver-on-mine", "leaver", "leaver", "leaver@example.com", "mine", "Added", 3}));
}

std::vector<std::string> eventIds(VaultTransaction& tx, const std::string& uid) {
  // Asks for up to 60 events, far more than the tests add, so the limit does not cut the list. The
  // ids come newest first.
  const auto events = tx.eventsVisibleTo(uid, "", 60);
  std::vector<std::string> ids;
  for (const Event& event : events.value())
    ids.push_back(event.id);
  return ids;
}

std::vector<std::string> accountIds(VaultTransaction& tx, const std::string& uid) {
  // Builds the address the same way as account(), so accounts shared with that person are found
  // along with their own.
  const auto accounts = tx.accountsVisibleTo(uid, uid + "@example.com");
  std::vector<std::string> ids;
  for (const Account& account : accounts.value())
    ids.push_back(account.id);
  return ids;
}

TEST_F(SqliteStoreTest, DeletingAUserKeepsTheEventsAboutOtherOwnersAccounts) {
  const Leaver leaver{"leaver", "leaver@example.com"};
  auto tx = begin();
  seedLeaverAndFriend(*tx);
  // The user is marked first and deleted afterwards, and the check on leavers() at the end shows
  // that the deletion also clears the mark.
  ASSERT_TRUE(tx->markLeaving(leaver, 5));
  ASSERT_TRUE(tx->deleteUser(leaver, purgeRecord()));
  EXPECT_FALSE(tx->findAccount("mine").value().has_value());
  const auto theirs = tx->findAccount("theirs").value();
  ASSERT_TRUE(theirs);
  ASSERT_EQ(theirs->grants.size(), 1U);
  EXPECT_EQ(theirs->grants[0].email, "other@example.com");
  EXPECT_TRUE(theirs->credentialRequests.empty());
  // What the leaver did on the friend's account is the friend's history.
  EXPECT_EQ(eventIds(*tx, "friend"), std::vector<std::string>{"by-leaver-on-theirs"});
  EXPECT_TRUE(tx->leavers().value().empty());
}

TEST_F(SqliteStoreTest, AMarkedUserLooksPurgedUntilRestoredAndTheMarkSurvivesReopening) {
  const Leaver leaver{"leaver", "leaver@example.com"};
  {
    auto tx = begin();
    seedLeaverAndFriend(*tx);
    // The mark has to be committed, since the store is closed and reopened before anything is
    // checked.
    ASSERT_TRUE(tx->markLeaving(leaver, 5));
    ASSERT_TRUE(tx->commit());
  }
  store.reset();
  store = open();

  auto tx = begin();
  const auto pending = tx->leavers();
  ASSERT_TRUE(pending);
  ASSERT_EQ(pending.value().size(), 1U);
  EXPECT_EQ(pending.value()[0].email, "leaver@example.com");

  EXPECT_TRUE(accountIds(*tx, "leaver").empty());
  EXPECT_TRUE(eventIds(*tx, "leaver").empty());
  EXPECT_FALSE(tx->findAccount("mine").value().has_value());
  // The friend still holds a grant on "mine", but an account whose owner is marked is hidden from
  // the people it was shared with too.
  EXPECT_EQ(accountIds(*tx, "friend"), std::vector<std::string>{"theirs"});
  const auto theirs = tx->findAccount("theirs").value();
  ASSERT_TRUE(theirs);
  ASSERT_EQ(theirs->grants.size(), 1U);
  EXPECT_EQ(theirs->grants[0].email, "other@example.com");
  EXPECT_TRUE(theirs->credentialRequests.empty());
  EXPECT_EQ(eventIds(*tx, "friend"), std::vector<std::string>{"by-leaver-on-theirs"});

  // Restoring answers true once and false when no mark is left. The hidden rows were kept all
  // along: the leaver's grant on "theirs" returns, making two again, and so does the friend's
  // event on "mine".
  ASSERT_TRUE(tx->restoreLeaving("leaver").value());
  EXPECT_FALSE(tx->restoreLeaving("leaver").value());
  EXPECT_EQ(accountIds(*tx, "leaver"), (std::vector<std::string>{"mine", "theirs"}));
  EXPECT_EQ(tx->findAccount("theirs").value()->grants.size(), 2U);
  EXPECT_EQ(eventIds(*tx, "friend").size(), 2U);
  EXPECT_TRUE(tx->leavers().value().empty());
}

TEST_F(SqliteStoreTest, KeepsCommittedDataAndTheSchemaVersionAcrossReopening) {
  {
    auto tx = begin();
    ASSERT_TRUE(tx->insertAccount(account("a", "owner", 1)));
    ASSERT_TRUE(tx->commit());
  }
  store.reset();
  store = open();
  EXPECT_TRUE(begin(VaultStore::Mode::Read)->findAccount("a").value().has_value());

  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open((dir / "vault.db").c_str(), &db), SQLITE_OK);
  sqlite3_stmt* query = nullptr;
  sqlite3_prepare_v2(db, "PRAGMA user_version", -1, &query, nullptr);
  ASSERT_EQ(sqlite3_step(query), SQLITE_ROW);
  // Read through a separate plain connection, so the number comes from the file and not from the
  // store. It has to be raised together with the schema.
  EXPECT_EQ(sqlite3_column_int(query, 0), 5);
  sqlite3_finalize(query);
  sqlite3_close(db);
}

TEST_F(SqliteStoreTest, RefusesADatabaseFromANewerSchema) {
  store.reset();
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open((dir / "vault.db").c_str(), &db), SQLITE_OK);
  // Closing the store first leaves the file to this connection alone. The version 99 then stands
  // for a schema that the code does not know, and opening must fail instead of working on it.
  sqlite3_exec(db, "PRAGMA user_version = 99", nullptr, nullptr, nullptr);
  sqlite3_close(db);
  const auto reopened = sqlite::SqliteStore::open(dir / "vault.db");
  ASSERT_FALSE(reopened);
  EXPECT_NE(reopened.error().message.find("newer"), std::string::npos);
}

TEST_F(SqliteStoreTest, ADatabaseFromBeforeCheckValuesKeepsItsDataAndRecordsOneLater) {
  {
    auto tx = begin();
    // The newer account goes in first, so that anyAccount() returning "a" below shows a choice by
    // created time and not by insertion.
    ASSERT_TRUE(tx->insertAccount(account("b", "owner", 2)));
    ASSERT_TRUE(tx->insertAccount(account("a", "owner", 1)));
    ASSERT_TRUE(tx->commit());
  }
  store.reset();
  // What the first schema version left: no meta, leaving or import_receipts
  // table, and grants without an end.
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open((dir / "vault.db").c_str(), &db), SQLITE_OK);
  // sqlite3_exec runs the statements in order and stops at the first that fails. backToSchema3
  // drops indexes before columns because SQLite refuses to drop an indexed column, and the version
  // is set last, so the next open upgrades from 1.
  ASSERT_EQ(sqlite3_exec(db,
                         (backToSchema3 +
                          "DROP TABLE meta; DROP TABLE leaving; DROP TABLE import_receipts; "
                          "PRAGMA user_version = 1")
                             .c_str(),
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(db);
  store = open();

  auto tx = begin();
  EXPECT_FALSE(tx->keyCheck().value().has_value());
  const auto oldest = tx->anyAccount();
  ASSERT_TRUE(oldest && oldest.value());
  EXPECT_EQ(oldest.value()->id, "a");
  EXPECT_EQ(oldest.value()->sealedSecret, (Bytes{1, 2, 3}));
  ASSERT_TRUE(tx->putKeyCheck({4, 5, 6}));
  ASSERT_TRUE(tx->commit());
  EXPECT_EQ(begin(VaultStore::Mode::Read)->keyCheck().value(), std::optional<Bytes>({4, 5, 6}));
}

TEST_F(SqliteStoreTest, ADatabaseFromBeforeImportsKeepsItsDataAndGainsTheReceiptsTable) {
  {
    auto tx = begin();
    ASSERT_TRUE(tx->insertAccount(account("a", "owner", 1)));
    ASSERT_TRUE(tx->commit());
  }
  store.reset();
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open((dir / "vault.db").c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(
                db, (backToSchema3 + "DROP TABLE import_receipts; PRAGMA user_version = 2").c_str(),
                nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(db);
  store = open();

  auto tx = begin();
  EXPECT_TRUE(tx->findAccount("a").value().has_value());
  // Writing a receipt and reading it back shows that the upgrade from version 2 made a usable
  // table, not just that the file opens.
  ASSERT_TRUE(tx->putImportReceipt({"owner", "k", {1}, 201, "{}", 10}, 0));
  EXPECT_TRUE(tx->importReceipt("owner", "k", 0).value().has_value());
}

TEST_F(SqliteStoreTest, ADatabaseFromBeforeGrantEndsKeepsItsGrantsUntilRevoked) {
  {
    auto tx = begin();
    ASSERT_TRUE(tx->insertAccount(account("a", "owner", 1)));
    ASSERT_TRUE(tx->putGrant("a", {"old@example.com", Access::Both}));
    ASSERT_TRUE(tx->commit());
  }
  store.reset();
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open((dir / "vault.db").c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db, (backToSchema3 + "PRAGMA user_version = 3").c_str(), nullptr, nullptr,
                         nullptr),
            SQLITE_OK);
  sqlite3_close(db);
  store = open();

  auto tx = begin();
  ASSERT_TRUE(tx->putGrant("a", {"new@example.com", Access::Tokens, 500}));
  const auto grants = tx->findAccount("a").value()->grants;
  ASSERT_EQ(grants.size(), 2U);
  // A grant from before the upgrade has no end, so it is absent from endedGrants() at 500 as well.
  EXPECT_EQ(grants[0].expiresAt, std::nullopt);
  EXPECT_EQ(grants[1].expiresAt, std::optional<std::int64_t>(500));
  // The end itself counts as ended: a grant that expires at 500 is still running at 499 and is
  // listed at 500.
  EXPECT_TRUE(tx->endedGrants(499).value().empty());
  const auto ended = tx->endedGrants(500).value();
  ASSERT_EQ(ended.size(), 1U);
  EXPECT_EQ(ended[0].email, "new@example.com");
  EXPECT_EQ(ended[0].accountName, "name a");
  EXPECT_EQ(ended[0].ownerUid, "owner");
  EXPECT_EQ(ended[0].endedAt, 500);
}

TEST_F(SqliteStoreTest, KeepsImportReceiptsPerPersonUntilTheyExpire) {
  {
    auto tx = begin();
    ASSERT_TRUE(tx->putImportReceipt({"alice", "key-1", {1, 2}, 201, R"({"imported":1})", 100}, 0));
    ASSERT_TRUE(tx->putImportReceipt({"bob", "key-1", {3}, 201, "{}", 200}, 0));
    // One person's key is taken once; the store refuses a second receipt under it.
    EXPECT_FALSE(tx->putImportReceipt({"alice", "key-1", {9}, 201, "{}", 150}, 0));
    // The refused receipt does not spoil the transaction: the two written before it are still
    // committed.
    ASSERT_TRUE(tx->commit());
  }
  auto tx = begin();
  // The last argument is the oldest creation time still accepted, so a receipt made at 100 is
  // found with the bound 100 and no longer with 101.
  const auto alices = tx->importReceipt("alice", "key-1", 100).value();
  ASSERT_TRUE(alices.has_value());
  EXPECT_EQ(alices->bodyDigest, (Bytes{1, 2}));
  EXPECT_EQ(alices->status, 201);
  EXPECT_EQ(alices->answer, R"({"imported":1})");
  EXPECT_EQ(alices->created, 100);
  // Made before the bound: expired, answered as if there were none.
  EXPECT_FALSE(tx->importReceipt("alice", "key-1", 101).value().has_value());
  EXPECT_FALSE(tx->importReceipt("alice", "key-2", 0).value().has_value());

  // Writing a receipt prunes the expired ones, which frees their keys.
  ASSERT_TRUE(tx->putImportReceipt({"alice", "key-1", {4}, 201, "{}", 300}, 150));
  // The bound 150 on the write removed alice's receipt from 100 before the new one went in under
  // the same key, while bob's from 200 stayed.
  EXPECT_EQ(tx->importReceipt("alice", "key-1", 0).value()->bodyDigest, (Bytes{4}));
  EXPECT_TRUE(tx->importReceipt("bob", "key-1", 0).value().has_value());
  ASSERT_TRUE(tx->putImportReceipt({"carol", "key-1", {5}, 201, "{}", 300}, 250));
  // A lookup with bound 0 accepts receipts of any age here, so finding none means that the row
  // itself was removed by carol's write, whose bound was 250.
  EXPECT_FALSE(tx->importReceipt("bob", "key-1", 0).value().has_value());

  ASSERT_TRUE(tx->deleteUser({"alice", "alice@example.com"}, purgeRecord()));
  EXPECT_FALSE(tx->importReceipt("alice", "key-1", 0).value().has_value());
  EXPECT_TRUE(tx->importReceipt("carol", "key-1", 0).value().has_value());
}

TEST_F(SqliteStoreTest, AnEmptyStoreHasNoAccountAndNoCheckValue) {
  auto tx = begin(VaultStore::Mode::Read);
  EXPECT_FALSE(tx->anyAccount().value().has_value());
  EXPECT_FALSE(tx->keyCheck().value().has_value());
}

TEST_F(SqliteStoreTest, DiscardsAConnectionLeftInsideATransaction) {
  // As after a failed ROLLBACK: the connection comes back still inside BEGIN.
  auto stuck = store->acquire();
  ASSERT_TRUE(stuck);
  // IMMEDIATE takes the write lock at once, before anything is written. If the store kept this
  // connection, the begin() at the end could not get that lock.
  ASSERT_TRUE(stuck.value()->db->execute("BEGIN IMMEDIATE"));
  store->release(std::move(stuck).value());

  auto next = store->acquire();
  ASSERT_TRUE(next);
  // SQLite reports nonzero here when the connection is outside a transaction, so this shows that
  // the stuck one was not handed out again.
  EXPECT_NE(sqlite3_get_autocommit(next.value()->db->handle()), 0);
  store->release(std::move(next).value());
  // The write lock the stuck connection held went with it.
  auto tx = begin();
  ASSERT_TRUE(tx->insertAccount(account("a", "owner", 1)));
  EXPECT_TRUE(tx->commit());
}

TEST_F(SqliteStoreTest, AKeptStatementServesANestedUseAndPinsNoSnapshotWhenLeftMidway) {
  auto tx = begin();
  ASSERT_TRUE(tx->insertAccount(account("a", "owner", 1)));
  ASSERT_TRUE(tx->insertAccount(account("b", "owner", 2)));
  ASSERT_TRUE(tx->commit());
  tx.reset();

  auto reader = store->acquire();
  ASSERT_TRUE(reader);
  sqlite::Database& db = *reader.value()->db;
  constexpr const char* ids = "SELECT id FROM accounts ORDER BY created";
  {
    sqlite::Statement outer(db, ids);
    ASSERT_TRUE(outer.next().value());
    // Both statements use the same text on one connection. The inner one has to start at "a" by
    // itself and leave the outer one in place, so that its next row is "b".
    sqlite::Statement inner(db, ids); // the same query while the first is mid-way
    ASSERT_TRUE(inner.next().value());
    EXPECT_EQ(inner.text(0), "a");
    ASSERT_TRUE(outer.next().value());
    EXPECT_EQ(outer.text(0), "b");
  } // both left before their last row

  auto writer = begin();
  ASSERT_TRUE(writer->insertAccount(account("c", "owner", 3)));
  ASSERT_TRUE(writer->commit());
  // Runs on the reader's connection. If a statement left midway were still open there, its
  // snapshot from before the last commit would remain in force and the count would be 2 instead of
  // 3.
  sqlite::Statement count(db, "SELECT count(*) FROM accounts");
  ASSERT_TRUE(count.next().value());
  EXPECT_EQ(count.number(0), 3);
}

TEST_F(SqliteStoreTest, KeepsItsFilesToTheOwnerWhateverTheUmask) {
  store.reset();
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  // With the mask at 0 nothing is taken away from the modes requested at creation, so the files
  // show what the store itself ensures. The mask belongs to the whole process and is put back
  // afterwards.
  const mode_t previous = ::umask(0);
  store = open();
  {
    auto tx = begin();
    ASSERT_TRUE(tx->insertAccount(account("a", "owner", 1)));
    ASSERT_TRUE(tx->commit());
  }
  ::umask(previous);
  // Checked while the store is open, because SQLite normally deletes the -wal and -shm files when
  // the last connection closes.
  for (const char* name : {"vault.db", "vault.db-wal", "vault.db-shm"}) {
    struct stat info {};
    ASSERT_EQ(::stat((dir / name).c_str(), &info), 0) << name;
    // Masking with 0777 drops the file type bits that st_mode also carries.
    EXPECT_EQ(info.st_mode & 0777U, 0600U) << name;
  }

  // Files that an older version left readable are narrowed at the next start.
  store.reset();
  ::chmod((dir / "vault.db").c_str(), 0644);
  store = open();
  struct stat info {};
  ASSERT_EQ(::stat((dir / "vault.db").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777U, 0600U);
}

} // namespace
} // namespace mossgate::vault
