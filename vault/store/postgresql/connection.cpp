#include "store/postgresql/connection.h"

#include <array>
#include <charconv>

namespace mossgate::vault::postgresql {
namespace {

/** The first line of libpq's own message, without the trailing newline. */
std::string firstLine(const char* message) {
  std::string text = message != nullptr ? message : "";
  text = text.substr(0, text.find('\n'));
  return text.empty() ? "the database did not answer" : text;
}

/**
 * The server's main message and its SQLSTATE. The DETAIL part is left out on
 * purpose: it quotes the values of the offending row (a member's address, an
 * account name), and storage errors end up in the log.
 */
std::string describe(const PGresult* result, const PGconn* conn) {
  const char* primary = PQresultErrorField(result, PG_DIAG_MESSAGE_PRIMARY);
  if (primary == nullptr)
    return "PostgreSQL: " + firstLine(PQerrorMessage(conn));
  const char* state = PQresultErrorField(result, PG_DIAG_SQLSTATE);
  return std::string("PostgreSQL: ") + primary + " (SQLSTATE " + (state != nullptr ? state : "?") +
         ")";
}

int hexValue(char c) {
  if (c >= '0' && c <= '9')
    return c - '0';
  if (c >= 'a' && c <= 'f')
    return c - 'a' + 10;
  return c - 'A' + 10;
}

} // namespace

std::string Rows::text(int row, int column) const {
  return {PQgetvalue(result_.get(), row, column),
          static_cast<std::size_t>(PQgetlength(result_.get(), row, column))};
}

std::int64_t Rows::number(int row, int column) const {
  const char* value = PQgetvalue(result_.get(), row, column);
  std::int64_t number = 0;
  std::from_chars(value, value + PQgetlength(result_.get(), row, column), number);
  return number;
}

Bytes Rows::bytes(int row, int column) const {
  // bytea_output is 'hex' since PostgreSQL 9.0: "\x" then two digits a byte.
  const std::string hex = text(row, column);
  Bytes bytes;
  if (hex.size() < 2)
    return bytes;
  bytes.reserve((hex.size() - 2) / 2);
  for (std::size_t i = 2; i + 1 < hex.size(); i += 2)
    bytes.push_back(static_cast<std::uint8_t>(hexValue(hex[i]) * 16 + hexValue(hex[i + 1])));
  return bytes;
}

std::string Rows::command() const {
  return PQcmdStatus(result_.get());
}

std::int64_t Rows::changed() const {
  const char* count = PQcmdTuples(result_.get());
  std::int64_t number = 0;
  std::from_chars(count, count + std::char_traits<char>::length(count), number);
  return number;
}

Result<std::unique_ptr<Connection>> Connection::open(const std::string& uri) {
  // Settings before "dbname" are defaults that the URI may override; the
  // ones after it are the service's own. UTF-8 is what the service hands over.
  // A writer waits at most 10 s for the writers' lock, and a session that sits
  // in a transaction for a minute (an instance that hangs while holding that
  // lock) is ended by the server, so one stuck instance cannot stop the others.
  constexpr std::array keys = {"connect_timeout",
                               "keepalives_idle",
                               "application_name",
                               "options",
                               "dbname",
                               "client_encoding",
                               static_cast<const char*>(nullptr)};
  const std::array values = {"5",
                             "30",
                             "mossgate-vault",
                             "-c lock_timeout=10s -c idle_in_transaction_session_timeout=60s",
                             uri.c_str(),
                             "UTF8",
                             static_cast<const char*>(nullptr)};
  PGconn* conn = PQconnectdbParams(keys.data(), values.data(), 1);
  if (conn == nullptr)
    return fail("Cannot connect to the database: out of memory");
  std::unique_ptr<Connection> connection(new Connection(conn));
  if (connection->broken())
    return fail("Cannot connect to the database: " + firstLine(PQerrorMessage(conn)));
  return connection;
}

Result<Rows> Connection::checked(PGresult* result) {
  Rows rows(result);
  const ExecStatusType status = PQresultStatus(result);
  if (result == nullptr || (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK))
    return fail(describe(result, conn_.get()));
  return rows;
}

Result<Rows> Connection::run(const std::string& sql, const std::vector<Param>& params) {
  auto found = prepared_.find(sql);
  if (found == prepared_.end()) {
    std::string name = std::to_string(prepared_.size() + 1);
    name.insert(name.begin(), 's');
    auto prepared = checked(PQprepare(conn_.get(), name.c_str(), sql.c_str(),
                                      static_cast<int>(params.size()), nullptr));
    if (!prepared)
      return prepared;
    found = prepared_.emplace(sql, std::move(name)).first;
  }
  std::vector<const char*> values;
  std::vector<int> lengths;
  std::vector<int> formats;
  for (const Param& param : params) {
    values.push_back(param.value.data());
    lengths.push_back(static_cast<int>(param.value.size()));
    formats.push_back(param.binary ? 1 : 0);
  }
  return checked(PQexecPrepared(conn_.get(), found->second.c_str(), static_cast<int>(params.size()),
                                values.data(), lengths.data(), formats.data(), 0));
}

Status Connection::execute(const char* sql) {
  auto done = checked(PQexec(conn_.get(), sql));
  if (!done)
    return fail(done.error());
  return {};
}

Status Connection::commit() {
  auto done = checked(PQexec(conn_.get(), "COMMIT"));
  if (!done)
    return fail(done.error());
  // COMMIT of a transaction that had already failed answers ROLLBACK, not an error.
  if (done.value().command() != "COMMIT")
    return fail("PostgreSQL: the transaction was rolled back instead of committed");
  return {};
}

} // namespace mossgate::vault::postgresql
