#include "backup/backup_and_restore.h"

#include "backup/database_copy.h"
#include "crypto/key_file.h"
#include "crypto/sealed_box.h"
#include "store/sqlite/schema.h"

#include <array>
#include <openssl/crypto.h>

namespace mossgate::vault::backup {
namespace {

constexpr const char* databaseName = "vault.db";
constexpr const char* keyName = "vault.key";

bool present(const std::filesystem::path& file) {
  std::error_code ignored;
  return std::filesystem::exists(std::filesystem::symlink_status(file, ignored));
}

/** The key in the folder, read with the service's own checks, never created. */
Result<Bytes> folderKey(const std::filesystem::path& file) {
  OsRandom random;
  // A record that says "holds data" makes a missing file an error rather
  // than a reason to create one.
  return loadVaultKey(file, KeyRecord{std::nullopt, true, {}}, random);
}

/** Whether `file` would land in `folder` itself, where it could replace the live database. */
bool insideFolder(const std::filesystem::path& file, const std::filesystem::path& folder) {
  std::error_code ignored;
  const auto where = std::filesystem::weakly_canonical(file, ignored).parent_path();
  return std::filesystem::equivalent(where, folder, ignored);
}

bool sameCheck(const Bytes& a, const Bytes& b) {
  return a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

} // namespace

Status backUp(const std::filesystem::path& dataDir, const std::filesystem::path& to) {
  const auto database = dataDir / databaseName;
  if (!present(database))
    return fail("There is no database " + database.string() + " to back up.");
  if (insideFolder(to, dataDir)) {
    return fail("Write the backup outside the data folder " + dataDir.string() +
                ": a backup beside the data is lost with it, and one named like it replaces it.");
  }
  // Read-write, as the service opens it: a reader of a WAL database takes
  // part in its shared index.
  auto source = sqlite::Database::openExisting(database, false);
  if (!source)
    return fail(source.error());
  if (auto check = sqlite::recordedKeyCheck(*source.value()); !check) {
    return fail(database.string() + " cannot be backed up: " + check.error().message +
                ". Start mossgate-vault on " + dataDir.string() + " once, then back up.");
  }
  auto written = copyAside(*source.value(), to);
  if (!written)
    return fail(written.error());
  return moveIntoPlace(written.value(), to, Replace::Allowed);
}

Status restore(const std::filesystem::path& from, const std::filesystem::path& dataDir) {
  const auto keyFile = dataDir / keyName;
  if (!present(keyFile)) {
    return fail("There is no key file " + keyFile.string() +
                ". A backup can only be read with the key that sealed it: copy the vault.key "
                "kept with the backup into " +
                dataDir.string() + " first, then restore again.");
  }
  const auto database = dataDir / databaseName;
  for (const auto& existing :
       std::array{database, dataDir / "vault.db-wal", dataDir / "vault.db-shm"}) {
    if (present(existing)) {
      return fail(dataDir.string() + " holds a database already (" + existing.filename().string() +
                  "); restore never replaces one. Restore into a folder that holds only "
                  "vault.key.");
    }
  }
  if (!present(from))
    return fail("There is no backup file " + from.string() + ".");
  auto source = sqlite::Database::openExisting(from, true);
  if (!source)
    return fail(from.string() + " is not a mossgate-vault backup: " + source.error().message);
  auto check = sqlite::recordedKeyCheck(*source.value());
  if (!check)
    return fail(from.string() + " is not a mossgate-vault backup: " + check.error().message + ".");
  auto key = folderKey(keyFile);
  if (!key)
    return fail(key.error());
  if (!sameCheck(keyCheckValue(key.value()), check.value())) {
    return fail("The backup " + from.string() + " was sealed with another key than " +
                keyFile.string() + ". Copy the vault.key that was backed up with it into " +
                dataDir.string() + ".");
  }
  auto written = copyAside(*source.value(), database);
  if (!written)
    return fail(written.error());
  // Never over a database that appeared meanwhile (a service started on the folder).
  if (auto placed = moveIntoPlace(written.value(), database, Replace::Never); !placed)
    return fail("Cannot restore into " + dataDir.string() + ": " + placed.error().message + ".");
  return {};
}

} // namespace mossgate::vault::backup
