// A PostgreSQL cluster of its own for one test file, as scripts/lib/postgres.ts
// makes one for the API tests: initdb into a temporary folder, the server on a
// free loopback port with its socket in that folder, everything removed at the
// end. PostgreSQL refuses to run as root, so under root it runs as `nobody`.
#pragma once

#include "core/result.h"

#include <filesystem>
#include <memory>
#include <string>

namespace mossgate::vault {

class ThrowawayPostgres {
public:
  static Result<std::unique_ptr<ThrowawayPostgres>> start();
  ThrowawayPostgres(const ThrowawayPostgres&) = delete;
  ThrowawayPostgres& operator=(const ThrowawayPostgres&) = delete;
  ThrowawayPostgres(ThrowawayPostgres&&) = delete;
  ThrowawayPostgres& operator=(ThrowawayPostgres&&) = delete;
  /** Stops the server at once and removes its folder. */
  ~ThrowawayPostgres();

  /** A new empty database; its URI. */
  Result<std::string> createDatabase(const std::string& name) const;

private:
  ThrowawayPostgres(std::filesystem::path folder, std::string bin)
      : folder_(std::move(folder)), bin_(std::move(bin)) {}

  std::filesystem::path folder_;
  std::string bin_;    // PostgreSQL's programs
  std::string server_; // postgresql://postgres@127.0.0.1:PORT
};

} // namespace mossgate::vault
