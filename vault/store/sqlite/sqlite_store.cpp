#include "store/sqlite/sqlite_store.h"

#include "store/event_chain.h"
#include "store/sqlite/schema.h"
#include "store/sqlite/sqlite_transaction.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace mossgate::vault::sqlite {
namespace {

constexpr mode_t ownerOnly = S_IRUSR | S_IWUSR;

/** Takes group and other bits off a file, where it exists. */
Status keepToOwner(const std::filesystem::path& file, int fd) {
  struct stat info {};
  const int got = fd >= 0 ? ::fstat(fd, &info) : ::stat(file.c_str(), &info);
  if (got != 0)
    return errno == ENOENT
               ? Status()
               : fail("Cannot read the mode of " + file.string() + ": " + std::strerror(errno));
  if ((info.st_mode & (S_IRWXG | S_IRWXO)) == 0)
    return {};
  const int changed = fd >= 0 ? ::fchmod(fd, ownerOnly) : ::chmod(file.c_str(), ownerOnly);
  if (changed != 0)
    return fail("Cannot limit " + file.string() + " to its owner: " + std::strerror(errno));
  return {};
}

/**
 * Creates the database file owner-only before SQLite sees it. SQLite gives a
 * new database 0644 less the umask, and its -wal and -shm files the database
 * file's mode, so this one file decides all three. Files left wider by an
 * older version are narrowed as well.
 */
Status createOwnerOnly(const std::filesystem::path& file) {
  const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, ownerOnly);
  if (fd < 0)
    return fail("Cannot create " + file.string() + ": " + std::strerror(errno));
  auto done = keepToOwner(file, fd);
  ::close(fd);
  if (!done)
    return done;
  for (const char* suffix : {"-wal", "-shm"}) {
    if (auto narrowed = keepToOwner(file.string() + suffix, -1); !narrowed)
      return narrowed;
  }
  return {};
}

} // namespace

Result<std::unique_ptr<SqliteStore>> SqliteStore::open(const std::filesystem::path& file) {
  if (auto created = createOwnerOnly(file); !created)
    return fail(created.error());
  std::unique_ptr<SqliteStore> store(new SqliteStore(file));
  auto db = Database::open(file);
  if (!db)
    return fail(db.error());
  if (auto migrated = migrate(*db.value()); !migrated) {
    return fail("Cannot prepare the database " + file.string() + ": " + migrated.error().message);
  }
  store->release(std::make_unique<Connection>(Connection{std::move(db).value(), {}}));
  OsRandom random;
  if (auto started = startEventChain(*store, random); !started)
    return fail("Cannot start the event chain in " + file.string() + ": " +
                started.error().message);
  return store;
}

Result<std::unique_ptr<Connection>> SqliteStore::acquire() {
  {
    const std::lock_guard lock(poolLock_);
    if (!idle_.empty()) {
      auto connection = std::move(idle_.back());
      idle_.pop_back();
      return connection;
    }
  }
  auto db = Database::open(file_);
  if (!db)
    return fail(db.error());
  return std::make_unique<Connection>(Connection{std::move(db).value(), {}});
}

void SqliteStore::release(std::unique_ptr<Connection> connection) {
  // A connection whose ROLLBACK failed is still inside its transaction: the
  // next BEGIN on it would fail, and a writer's open transaction would keep
  // the database locked. Closing it is what rolls it back.
  if (!connection || sqlite3_get_autocommit(connection->db->handle()) == 0)
    return;
  const std::lock_guard lock(poolLock_);
  idle_.push_back(std::move(connection));
}

Result<std::unique_ptr<VaultTransaction>> SqliteStore::begin(Mode mode) {
  std::unique_lock<std::mutex> writing;
  if (mode == Mode::Write)
    writing = std::unique_lock(writeLock_);
  auto connection = acquire();
  if (!connection)
    return fail(connection.error());
  auto transaction =
      std::make_unique<SqliteTransaction>(*this, std::move(connection).value(), std::move(writing));
  if (!transaction->started())
    return fail(transaction->started().error());
  return std::unique_ptr<VaultTransaction>(std::move(transaction));
}

} // namespace mossgate::vault::sqlite
