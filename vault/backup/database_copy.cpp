#include "backup/database_copy.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

namespace mossgate::vault::backup {
namespace {

// A copy in one step holds one read transaction over the whole database;
// this only waits out a writer that is checkpointing at that moment.
constexpr int busyRetries = 200;
constexpr int busyPauseMs = 50;

std::string systemError(const std::string& what, const std::filesystem::path& file) {
  return "Cannot " + what + " " + file.string() + ": " + std::strerror(errno);
}

Status syncFile(const std::filesystem::path& file, int flags) {
  const int fd = ::open(file.c_str(), flags | O_CLOEXEC);
  if (fd < 0)
    return fail(systemError("open", file));
  const bool synced = ::fsync(fd) == 0;
  const std::string message = synced ? std::string() : systemError("sync", file);
  ::close(fd);
  if (!synced)
    return fail(message);
  return {};
}

void removeCopy(const std::filesystem::path& file) {
  ::unlink(file.c_str());
  ::unlink((file.string() + "-journal").c_str());
}

Status copyInto(sqlite::Database& source, const std::filesystem::path& file) {
  auto target = sqlite::Database::openExisting(file, false);
  if (!target)
    return fail(target.error());
  sqlite3* into = target.value()->handle();
  sqlite3_backup* copy = sqlite3_backup_init(into, "main", source.handle(), "main");
  if (copy == nullptr)
    return fail("Cannot copy the database: " + target.value()->lastError());
  int step = SQLITE_OK;
  for (int attempt = 0; attempt < busyRetries; ++attempt) {
    // -1: every page in one step, so the copy is a single snapshot; in
    // smaller steps a write between them would start the copy over.
    step = sqlite3_backup_step(copy, -1);
    if (step != SQLITE_BUSY && step != SQLITE_LOCKED)
      break;
    sqlite3_sleep(busyPauseMs);
  }
  sqlite3_backup_finish(copy);
  if (step != SQLITE_DONE)
    return fail(std::string("Cannot copy the database: ") + sqlite3_errstr(step));
  // The pages came with the source's WAL mode; a backup is a single file.
  if (auto single = target.value()->execute("PRAGMA journal_mode=DELETE"); !single)
    return fail("Cannot finish the copy: " + single.error().message);
  target.value().reset();
  return syncFile(file, O_RDONLY);
}

} // namespace

Result<std::filesystem::path> copyAside(sqlite::Database& source,
                                        const std::filesystem::path& target) {
  const std::string pattern = target.string() + ".partial-XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  // mkstemp creates the file 0600, whatever the umask: a backup holds every
  // sealed secret and every member address.
  const int fd = ::mkstemp(name.data());
  if (fd < 0)
    return fail(systemError("create a file beside", target));
  ::close(fd);
  const std::filesystem::path written(name.data());
  if (auto copied = copyInto(source, written); !copied) {
    removeCopy(written);
    return fail(copied.error());
  }
  return written;
}

Status moveIntoPlace(const std::filesystem::path& written, const std::filesystem::path& target,
                     Replace replace) {
  const int moved = replace == Replace::Never ? ::renameat2(AT_FDCWD, written.c_str(), AT_FDCWD,
                                                            target.c_str(), RENAME_NOREPLACE)
                                              : ::rename(written.c_str(), target.c_str());
  if (moved != 0) {
    const std::string message =
        errno == EEXIST ? target.string() + " exists already" : systemError("write", target);
    removeCopy(written);
    return fail(message);
  }
  // The rename is durable only once the folder's entry is on disk.
  const auto folder = target.has_parent_path() ? target.parent_path() : ".";
  return syncFile(folder, O_RDONLY | O_DIRECTORY);
}

} // namespace mossgate::vault::backup
