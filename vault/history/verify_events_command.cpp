/*
 * Implements the verify-events command from its arguments to its exit code. Running it parses the
 * flags, opens the existing store, begins a read transaction and hands that to verifyEventChain,
 * stopping at the first step that fails. The verdict goes to standard output, while a failure to
 * open or read goes to standard error, so the two can be told apart although both exit with
 * failure. The command name must have been recognised before parsing, which skips the first
 * argument unseen.
 */
#include "history/verify_events_command.h"

#include "core/flag_reader.h"
#include "store/event_chain.h"
#include "store/open_store.h"

#include <array>
#include <cstdlib>
#include <iostream>

namespace mossgate::vault {
namespace {

constexpr std::array verifyFlags = {"--data", "--database"};

/** Opens the store as the service would (bringing its schema up to date), never a new file. */
Result<std::unique_ptr<VaultStore>> openExisting(const VerifyEventsCommand& command) {
  // Only the SQLite file is looked for here; with a database URI the data folder plays no part.
  if (command.databaseUri.empty() && !std::filesystem::exists(command.dataDir / "vault.db"))
    return fail("there is no database at " + (command.dataDir / "vault.db").string());
  return openStore(command.databaseUri, command.dataDir, 1);
}

} // namespace

bool isVerifyEventsCommand(const std::vector<std::string>& args) {
  return !args.empty() && args.front() == "verify-events";
}

std::string verifyEventsUsage() {
  return R"(
Usage: mossgate-vault verify-events (--data DIR | --database URI)

verify-events  checks that no activity event of the database (the SQLite file
               DIR/vault.db, or PostgreSQL at URI) was edited, removed or added
               outside the service. Prints "intact: N events" and exits 0, or
               names the first event whose hash or link does not match and
               exits 1.
)";
}

Result<VerifyEventsCommand> parseVerifyEventsCommand(const std::vector<std::string>& args) {
  VerifyEventsCommand command;
  // Needs at least the command name in args: on an empty vector, begin() + 1 would be past the
  // end.
  const std::vector<std::string> rest(args.begin() + 1, args.end());
  const auto read =
      readFlags(rest, verifyFlags, [&command](const std::string& flag, const std::string& value) {
        // Refusing empty values lets an empty field mean "flag not given", which the check for
        // exactly one source relies on.
        if (value.empty())
          return Status(fail(flag + " needs a value"));
        if (flag == "--data") {
          command.dataDir = value;
        } else if (isPostgresUri(value)) {
          command.databaseUri = value;
        } else {
          return Status(
              fail("--database needs a PostgreSQL URI such as postgresql://host/database"));
        }
        return Status();
      });
  if (!read)
    return fail(read.error());
  // Help returns before the check for a source, so asking for help needs neither --data nor
  // --database.
  if (read.value() == FlagsRead::Help) {
    command.help = true;
    return command;
  }
  // Equal means both are empty or both are set: neither flag, or the two together, is refused by
  // this one test.
  if (command.dataDir.empty() == command.databaseUri.empty())
    return fail("verify-events needs either --data DIR or --database URI");
  return command;
}

int runVerifyEventsCommand(const std::vector<std::string>& args) {
  auto command = parseVerifyEventsCommand(args);
  if (!command) {
    return refuseUsage(command.error().message);
  }
  if (command.value().help) {
    std::cout << verifyEventsUsage();
    return EXIT_SUCCESS;
  }
  auto store = openExisting(command.value());
  if (!store) {
    std::cerr << "mossgate-vault: " << store.error().message << '\n';
    return EXIT_FAILURE;
  }
  // Declared after the store, so the transaction is destroyed before the store it came from.
  auto transaction = store.value()->begin(VaultStore::Mode::Read);
  if (!transaction) {
    std::cerr << "mossgate-vault: " << transaction.error().message << '\n';
    return EXIT_FAILURE;
  }
  // An error here means the events could not be read; a chain that was read and found broken is a
  // successful result with intact false.
  auto verdict = verifyEventChain(*transaction.value());
  if (!verdict) {
    std::cerr << "mossgate-vault: cannot read the events: " << verdict.error().message << '\n';
    return EXIT_FAILURE;
  }
  const ChainVerdict& found = verdict.value();
  if (found.intact) {
    std::cout << "intact: " << found.events << " events\n";
    return EXIT_SUCCESS;
  }
  std::cout << "broken: ";
  // The verdict may name no event, in which case the reason stands alone after "broken: ".
  if (!found.brokenAt.empty())
    std::cout << "event " << found.brokenAt << ": ";
  std::cout << found.reason << '\n';
  return EXIT_FAILURE;
}

} // namespace mossgate::vault
