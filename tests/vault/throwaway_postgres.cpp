/*
 * Sets up a private PostgreSQL cluster by running the database's own command-line programs.
 * start() asks pg_config where they are, makes a temporary folder, picks a port, runs initdb and
 * then pg_ctl, and only after that fills in the server URI that createDatabase() builds on. The
 * object is created as soon as the folder exists, so an error at a later step destroys it, and its
 * destructor stops the server and removes the folder.
 */
#include "throwaway_postgres.h"

#include "store/postgresql/connection.h"

#include <arpa/inet.h>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace mossgate::vault {
namespace {

/** The first line a command prints, or an error when it fails. */
Result<std::string> firstLine(const std::string& command) {
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr)
    return fail("cannot run " + command);
  std::array<char, 512> line{};
  const bool read = std::fgets(line.data(), static_cast<int>(line.size()), pipe) != nullptr;
  // pclose waits for the command and gives its exit status, so it comes first in the condition and
  // runs even when nothing was read.
  if (::pclose(pipe) != 0 || !read)
    return fail("failed: " + command);
  std::string text(line.data());
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
    text.pop_back();
  return text;
}

Status run(const std::string& command) {
  if (std::system((command + " >/dev/null 2>&1").c_str()) != 0)
    return fail("failed: " + command);
  return {};
}

/** A loopback port that nothing listens on right now. */
Result<int> freePort() {
  // The address keeps port 0, which lets the kernel choose a free port; getsockname then reads it
  // back. The socket is closed before returning so that the server can bind the port itself.
  const int socket = ::socket(AF_INET, SOCK_STREAM, 0);
  if (socket < 0)
    return fail("cannot open a socket");
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof(address);
  const bool found = ::bind(socket, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 &&
                     ::getsockname(socket, reinterpret_cast<sockaddr*>(&address), &length) == 0;
  ::close(socket);
  if (!found)
    return fail("cannot find a free port");
  return static_cast<int>(ntohs(address.sin_port));
}

/** Runs a server program as the cluster's owner. */
std::string asOwner(const std::string& bin, const std::string& program) {
  const std::string file = bin + "/" + program;
  return ::geteuid() == 0 ? "setpriv --reuid=nobody --regid=nogroup --clear-groups " + file : file;
}

} // namespace

Result<std::unique_ptr<ThrowawayPostgres>> ThrowawayPostgres::start() {
  auto bin = firstLine("pg_config --bindir");
  if (!bin)
    return fail(bin.error());
  std::string pattern =
      (std::filesystem::temp_directory_path() / "mossgate-postgres-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr)
    return fail("cannot make a temporary folder");
  // From here the object owns the folder, and each early return below cleans it up.
  std::unique_ptr<ThrowawayPostgres> cluster(new ThrowawayPostgres(pattern, bin.value()));
  // mkdtemp gives the folder to its creator alone, so initdb, run as nobody, could not write there
  // without this.
  if (::geteuid() == 0 && ::chown(pattern.c_str(), 65534, 65534) != 0)
    return fail("cannot hand the folder to nobody");
  auto port = freePort();
  if (!port)
    return fail(port.error());
  const std::string data = pattern + "/data";
  if (auto done = run(asOwner(bin.value(), "initdb") + " -D " + data +
                      " -U postgres -A trust -E UTF8 --no-locale --no-instructions");
      !done)
    return fail(done.error());
  const std::string settings =
      "-p " + std::to_string(port.value()) + " -k " + pattern + " -c listen_addresses=127.0.0.1";
  // -w waits until the server is ready, so createDatabase() can connect as soon as start()
  // returns.
  if (auto done = run(asOwner(bin.value(), "pg_ctl") + " -D " + data + " -l " + pattern +
                      "/log -o '" + settings + "' -w start");
      !done)
    return fail(done.error());
  cluster->server_ = "postgresql://postgres@127.0.0.1:" + std::to_string(port.value());
  return cluster;
}

// An immediate stop skips the clean shutdown, which is no loss as the data is deleted next. The
// error_code overload keeps remove_all from throwing in a destructor.
ThrowawayPostgres::~ThrowawayPostgres() {
  // Also after a start that failed half-way; a server that never ran makes it fail quietly.
  if (std::filesystem::exists(folder_ / "data"))
    (void)run(asOwner(bin_, "pg_ctl") + " -D " + (folder_ / "data").string() +
              " stop -m immediate");
  std::error_code ignored;
  std::filesystem::remove_all(folder_, ignored);
}

// CREATE DATABASE needs a connection to an existing database, hence "postgres".
Result<std::string> ThrowawayPostgres::createDatabase(const std::string& name) const {
  auto connection = postgresql::Connection::open(server_ + "/postgres");
  if (!connection)
    return fail(connection.error());
  // The name is the test's own, made of letters, digits and "_".
  if (auto done = connection.value()->execute(("CREATE DATABASE " + name).c_str()); !done)
    return fail(done.error());
  return server_ + "/" + name;
}

} // namespace mossgate::vault
