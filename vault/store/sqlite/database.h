// Owners of sqlite3 handles. Statements are always prepared with bound
// parameters: no outside text ever becomes part of SQL. A connection keeps
// its prepared statements, because the service runs the same few queries on
// every request and preparing them was a tenth of a request's cost.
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
#include <unordered_map>

namespace mossgate::vault::sqlite {

struct DatabaseClose {
  void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
struct StatementFinalize {
  void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};

class Database;

/** One use of a prepared statement; bind with 1-based positions, then step. */
class Statement {
public:
  Statement(Database& db, std::string_view sql);
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  /** Hands a kept statement back to its connection, reset and unbound. */
  ~Statement();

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
  sqlite3_stmt* statement_ = nullptr;
  bool kept_ = false; // owned by the connection's cache rather than by this use
  std::unique_ptr<sqlite3_stmt, StatementFinalize> own_;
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

  /**
   * The version of the file the current transaction reads; it changes with
   * every commit to the file, whoever makes it. Starts the transaction's read
   * when none has begun yet, since until then the version is the last one seen.
   */
  Result<std::uint32_t> dataVersion();

  /**
   * The connection's statement for `sql`, marked in use until returned; null
   * when it is in use already (a nested use of the same query), and the
   * caller then prepares one of its own.
   */
  sqlite3_stmt* keptStatement(std::string_view sql);
  void returnStatement(sqlite3_stmt* statement);

private:
  struct Kept {
    std::unique_ptr<sqlite3_stmt, StatementFinalize> statement;
    bool inUse = false;
  };

  explicit Database(sqlite3* db) : db_(db) {}
  std::unique_ptr<sqlite3, DatabaseClose> db_;
  // Declared after the handle so that every statement is finalised before it closes.
  std::unordered_map<std::string, Kept> kept_;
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
