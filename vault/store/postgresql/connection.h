// One libpq connection. Values only ever travel as statement parameters,
// never inside SQL text; each distinct statement is prepared once per
// connection and then only executed, which saves the server parsing and
// planning it again on every request.
#pragma once

#include "core/result.h"
#include "crypto/random.h"

#include <cstdint>
#include <libpq-fe.h>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace mossgate::vault::postgresql {

/** One statement parameter: text (numbers as their decimal text) or bytes. */
struct Param {
  std::string value;
  bool binary = false;

  static Param text(std::string_view value) { return {std::string(value), false}; }
  static Param number(std::int64_t value) { return {std::to_string(value), false}; }
  static Param bytes(const Bytes& value) { return {std::string(value.begin(), value.end()), true}; }
};

/** The rows (or the count of changed rows) that one statement yielded. */
class Rows {
public:
  explicit Rows(PGresult* result) : result_(result, &PQclear) {}

  [[nodiscard]] int size() const { return PQntuples(result_.get()); }
  [[nodiscard]] std::string text(int row, int column) const;
  [[nodiscard]] std::int64_t number(int row, int column) const;
  /** A bytea column, which arrives in PostgreSQL's hex text form. */
  [[nodiscard]] Bytes bytes(int row, int column) const;
  /** The command tag, such as "COMMIT" or "ROLLBACK". */
  [[nodiscard]] std::string command() const;
  /** How many rows an INSERT, UPDATE or DELETE touched. */
  [[nodiscard]] std::int64_t changed() const;

private:
  std::unique_ptr<PGresult, decltype(&PQclear)> result_;
};

class Connection {
public:
  /** Connects to a libpq URI; gives up on an unreachable server after a few seconds. */
  static Result<std::unique_ptr<Connection>> open(const std::string& uri);

  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;
  Connection(Connection&&) = delete;
  Connection& operator=(Connection&&) = delete;
  ~Connection() = default;

  /** Runs one parameterised statement, preparing it on its first use. */
  Result<Rows> run(const std::string& sql, const std::vector<Param>& params = {});
  /** Runs fixed SQL without parameters, possibly several statements at once. */
  Status execute(const char* sql);
  /** Commits; false when the server rolled back instead (the transaction had failed). */
  Status commit();

  /** Whether the connection is gone (server restarted, network lost). */
  [[nodiscard]] bool broken() const { return PQstatus(conn_.get()) != CONNECTION_OK; }
  /** Whether it is outside any transaction, as a pooled connection must be. */
  [[nodiscard]] bool idle() const { return PQtransactionStatus(conn_.get()) == PQTRANS_IDLE; }

private:
  explicit Connection(PGconn* conn) : conn_(conn, &PQfinish) {}
  Result<Rows> checked(PGresult* result);

  std::unique_ptr<PGconn, decltype(&PQfinish)> conn_;
  std::unordered_map<std::string, std::string> prepared_; // SQL → statement name
};

} // namespace mossgate::vault::postgresql
