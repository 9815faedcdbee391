/*
 * Runs SQL on one SQLite connection and turns its return codes into Result and Status. A Statement
 * borrows a prepared statement from its Database's cache, or prepares its own when the cached one
 * is busy; values are bound, next() or run() steps it, and the destructor hands a borrowed one
 * back. Columns are read after next() has answered true, and their values are copied out.
 * Statements and transactions hold a reference to their Database, so it has to outlive them.
 */
#include "store/sqlite/database.h"

namespace mossgate::vault::sqlite {

Statement::Statement(Database& db, std::string_view sql) : db_(db) {
  // Null means that this text is in use or failed to prepare. Preparing again covers both: a busy
  // text gets a second statement, and bad SQL leaves statement_ null, which next() reports as an
  // error.
  statement_ = db.keptStatement(sql);
  kept_ = statement_ != nullptr;
  if (!kept_) {
    (void)sqlite3_prepare_v2(db.handle(), sql.data(), static_cast<int>(sql.size()), &statement_,
                             nullptr);
    own_.reset(statement_);
  }
}

Statement::~Statement() {
  if (kept_)
    db_.returnStatement(statement_);
}

Statement& Statement::bind(int position, std::string_view text) {
  // SQLite copies the text during the call, so the caller's buffer may be gone before the
  // statement is stepped.
  sqlite3_bind_text(statement_, position, text.data(), static_cast<int>(text.size()),
                    SQLITE_TRANSIENT);
  return *this;
}

Statement& Statement::bind(int position, std::int64_t number) {
  sqlite3_bind_int64(statement_, position, number);
  return *this;
}

Statement& Statement::bind(int position, const Bytes& blob) {
  sqlite3_bind_blob(statement_, position, blob.data(), static_cast<int>(blob.size()),
                    SQLITE_TRANSIENT);
  return *this;
}

Result<bool> Statement::next() {
  if (statement_ == nullptr)
    return fail(db_.lastError());
  const int code = sqlite3_step(statement_);
  if (code == SQLITE_ROW)
    return true;
  if (code == SQLITE_DONE)
    return false;
  return fail(db_.lastError());
}

Status Statement::run() {
  for (;;) {
    auto row = next();
    if (!row)
      return fail(row.error());
    if (!row.value())
      return {};
  }
}

std::string Statement::text(int column) const {
  // The text is fetched before its size, because fetching may convert the value to UTF-8 and
  // change its length. A NULL column reads as an empty string.
  const auto* data = sqlite3_column_text(statement_, column);
  const int size = sqlite3_column_bytes(statement_, column);
  return data == nullptr
             ? std::string()
             : std::string(reinterpret_cast<const char*>(data), static_cast<std::size_t>(size));
}

std::int64_t Statement::number(int column) const {
  return sqlite3_column_int64(statement_, column);
}

Bytes Statement::blob(int column) const {
  const auto* data = static_cast<const std::uint8_t*>(sqlite3_column_blob(statement_, column));
  const int size = sqlite3_column_bytes(statement_, column);
  return data == nullptr ? Bytes() : Bytes(data, data + size);
}

Result<std::unique_ptr<Database>> Database::open(const std::filesystem::path& file) {
  sqlite3* raw = nullptr;
  const int code =
      sqlite3_open_v2(file.c_str(), &raw,
                      SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
  // sqlite3_open_v2 usually hands out a handle even when it fails, so it is owned before the code
  // is checked: the error message is read from it and it still gets closed.
  std::unique_ptr<Database> db(new Database(raw));
  if (code != SQLITE_OK)
    return fail("Cannot open " + file.string() + ": " + db->lastError());
  sqlite3_busy_timeout(raw, 10'000);
  // WAL lets readers run beside the one writer; synchronous=FULL makes every
  // acknowledged commit durable, also across a power cut.
  for (const char* pragma :
       {"PRAGMA journal_mode=WAL", "PRAGMA synchronous=FULL", "PRAGMA foreign_keys=ON"}) {
    if (auto done = db->execute(pragma); !done)
      return fail(done.error());
  }
  return db;
}

Result<std::unique_ptr<Database>> Database::openExisting(const std::filesystem::path& file,
                                                         bool readOnly) {
  sqlite3* raw = nullptr;
  const int code = sqlite3_open_v2(
      file.c_str(), &raw,
      (readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE) | SQLITE_OPEN_NOMUTEX, nullptr);
  std::unique_ptr<Database> db(new Database(raw));
  if (code != SQLITE_OK)
    return fail("Cannot open " + file.string() + ": " + db->lastError());
  sqlite3_busy_timeout(raw, 10'000);
  return db;
}

Status Database::execute(const char* sql) {
  char* message = nullptr;
  if (sqlite3_exec(db_.get(), sql, nullptr, nullptr, &message) != SQLITE_OK) {
    std::string text = message != nullptr ? message : lastError();
    sqlite3_free(message);
    return fail(text);
  }
  return {};
}

Result<std::uint32_t> Database::dataVersion() {
  {
    // Reading the schema version makes SQLite look at the file, which starts the read of a
    // transaction begun with plain BEGIN.
    Statement begin(*this, "PRAGMA schema_version");
    if (auto row = begin.next(); !row)
      return fail(row.error());
  }
  unsigned version = 0;
  if (sqlite3_file_control(db_.get(), "main", SQLITE_FCNTL_DATA_VERSION, &version) != SQLITE_OK)
    return fail("Cannot read the data version: " + lastError());
  return static_cast<std::uint32_t>(version);
}

sqlite3_stmt* Database::keptStatement(std::string_view sql) {
  // The whole SQL text is the key and entries stay until the connection closes, so texts should
  // come from a small fixed set. A text that fails to prepare is erased again, or later uses would
  // find its null statement.
  auto [entry, added] = kept_.try_emplace(std::string(sql));
  Kept& kept = entry->second;
  if (added) {
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v3(db_.get(), sql.data(), static_cast<int>(sql.size()),
                           SQLITE_PREPARE_PERSISTENT, &raw, nullptr) != SQLITE_OK) {
      sqlite3_finalize(raw);
      kept_.erase(entry);
      return nullptr;
    }
    kept.statement.reset(raw);
  }
  if (kept.inUse)
    return nullptr;
  kept.inUse = true;
  return kept.statement.get();
}

void Database::returnStatement(sqlite3_stmt* statement) {
  // A reset ends the statement's read of the database, so that a kept one
  // never holds a snapshot open after its transaction.
  sqlite3_reset(statement);
  // Cleared so that a later use cannot run with values left over from this one.
  sqlite3_clear_bindings(statement);
  for (auto& [sql, kept] : kept_) {
    if (kept.statement.get() == statement) {
      kept.inUse = false;
      return;
    }
  }
}

std::string Database::lastError() const {
  return db_ ? sqlite3_errmsg(db_.get()) : "out of memory";
}

Transaction::Transaction(Database& db, bool write)
    : db_(db), started_(db.execute(write ? "BEGIN IMMEDIATE" : "BEGIN")) {}

Transaction::~Transaction() {
  if (started_ && !done_)
    (void)db_.execute("ROLLBACK");
}

Status Transaction::commit() {
  if (!started_)
    return started_;
  // A COMMIT that fails leaves done_ false, so the destructor still rolls back.
  auto committed = db_.execute("COMMIT");
  if (committed)
    done_ = true;
  return committed;
}

} // namespace mossgate::vault::sqlite
