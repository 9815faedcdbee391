// Move-only owners of sqlite3 handles. Statements are always prepared with
// bound parameters: no outside text ever becomes part of SQL.
#pragma once

#include "core/result.h"
#include "crypto/random.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <sqlite3.h>
#include <string>
#include <string_view>

namespace mossgate::vault::sqlite {

struct DatabaseClose {
  void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
struct StatementFinalize {
  void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};

class Database;

/** One prepared statement; bind with 1-based positions, then step. */
class Statement {
public:
  Statement(Database& db, std::string_view sql);

  Statement& bind(int position, std::string_view text);
  Statement& bind(int position, std::int64_t number);
  Statement& bind(int position, const Bytes& blob);

  /** Runs the statement to completion. */
  Status run();
  /** Advances to the next row: true with a row, false at the end, error on failure. */
  Result<bool> next();

  [[nodiscard]] std::string text(int column) const;
  [[nodiscard]] std::int64_t number(int column) const;
  [[nodiscard]] Bytes blob(int column) const;

private:
  Database& db_;
  std::unique_ptr<sqlite3_stmt, StatementFinalize> statement_;
  bool prepared_ = false;
};

class Database {
public:
  /** Opens (creating if needed) the file in WAL mode with foreign keys on. */
  static Result<std::unique_ptr<Database>> open(const std::filesystem::path& file);
  /**
   * Opens a database file that must exist already, as it is: no journal mode
   * or other setting is changed (backups, and the files they are read from).
   */
  static Result<std::unique_ptr<Database>> openExisting(const std::filesystem::path& file,
                                                        bool readOnly);

  /** Runs SQL without parameters (fixed text of our own only). */
  Status execute(const char* sql);
  [[nodiscard]] std::string lastError() const;
  [[nodiscard]] sqlite3* handle() const { return db_.get(); }

private:
  explicit Database(sqlite3* db) : db_(db) {}
  std::unique_ptr<sqlite3, DatabaseClose> db_;
};

/**
 * BEGIN on construction, ROLLBACK on destruction unless commit() succeeded.
 * Writers begin IMMEDIATE so that they take the write lock up front instead
 * of failing half-way when a reader upgrades.
 */
class Transaction {
public:
  Transaction(Database& db, bool write);
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;
  ~Transaction();

  [[nodiscard]] const Status& started() const { return started_; }
  Status commit();

private:
  Database& db_;
  Status started_;
  bool done_ = false;
};

} // namespace mossgate::vault::sqlite
