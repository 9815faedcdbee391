// The service's 256-bit encryption key lives in <data>/vault.key, mode 0600.
// The database records the key's check value, and the two are proved against
// each other at every start: a key is created only for an empty database, so
// a lost or swapped key file stops the service instead of silently leaving
// every stored secret unreadable.
#pragma once

#include "core/result.h"
#include "crypto/random.h"

#include <filesystem>
#include <functional>
#include <optional>

namespace mossgate::vault {

/** What the database says about the key its secrets were sealed with. */
struct KeyRecord {
  std::optional<Bytes> check; // the key's check value, once recorded
  bool holdsData = false;     // any account is stored
  /** For data stored before check values were recorded: whether a key opens it. */
  std::function<bool(const Bytes&)> opensStoredData;
};

/**
 * Reads the key file and proves it against the record, or creates it (0600,
 * never overwriting, its folder synced) when the database is empty.
 */
Result<Bytes> loadVaultKey(const std::filesystem::path& file, const KeyRecord& record,
                           RandomSource& random);

} // namespace mossgate::vault
