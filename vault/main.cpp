// mossgate-vault: opens the store, proves the key against it, finishes any
// interrupted account deletion, then serves the API until SIGINT or SIGTERM.
#include "backup/backup_command.h"
#include "core/clock.h"
#include "core/flag_reader.h"
#include "crypto/key_file.h"
#include "crypto/sealed_box.h"
#include "history/verify_events_command.h"
#include "http/http_server.h"
#include "identity/firebase_identity.h"
#include "identity/http_certificate_source.h"
#include "identity/published_keys.h"
#include "identity/token_gate.h"
#include "mossgate_version.hpp"
#include "options.h"
#include "service/sealing.h"
#include "service/vault_api.h"
#include "store/open_store.h"

#include <cstdlib>
#include <iostream>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <thread>

using namespace mossgate::vault;

namespace {

/**
 * The data folder's key, proved against the database's record of it; the
 * record is written when the database has none yet (a new folder, or data
 * from before check values were kept, which the key must then open).
 */
Result<SealedBox> openKey(VaultStore& store, const std::filesystem::path& dataDir,
                          RandomSource& random) {
  KeyRecord record;
  {
    auto transaction = store.begin(VaultStore::Mode::Read);
    if (!transaction)
      return fail(transaction.error());
    auto check = transaction.value()->keyCheck();
    if (!check)
      return fail(check.error());
    auto sample = transaction.value()->anyAccount();
    if (!sample)
      return fail(sample.error());
    record.check = std::move(check).value();
    record.holdsData = sample.value().has_value();
    if (const auto& account = sample.value()) {
      record.opensStoredData = [&random, account = *account](const Bytes& key) {
        return SealedBox(key, random).open(account.sealedSecret, setupKeyLabel(account.id)).ok();
      };
    }
  }
  auto key = loadVaultKey(dataDir / "vault.key", record, random);
  if (!key)
    return fail(key.error());
  if (!record.check) {
    auto transaction = store.begin(VaultStore::Mode::Write);
    if (!transaction)
      return fail(transaction.error());
    // Another instance on the same database may have recorded its key meanwhile.
    auto recorded = transaction.value()->keyCheck();
    if (!recorded)
      return fail(recorded.error());
    if (recorded.value() && *recorded.value() != keyCheckValue(key.value()))
      return fail("Another instance recorded a different key for this database; copy its " +
                  (dataDir / "vault.key").string() + " here.");
    if (auto put = transaction.value()->putKeyCheck(keyCheckValue(key.value())); !put)
      return fail(put.error());
    if (auto done = transaction.value()->commit(); !done)
      return fail(done.error());
  }
  return SealedBox(std::move(key).value(), random);
}

int serve(const Options& options) {
  std::error_code created;
  std::filesystem::create_directories(options.dataDir, created);
  if (created) {
    std::cerr << "mossgate-vault: cannot create " << options.dataDir << ": " << created.message()
              << '\n';
    return EXIT_FAILURE;
  }
  // The folder holds the key and the database: nobody else needs to list it.
  ::chmod(options.dataDir.c_str(), S_IRWXU);

  // The database comes first: whether a key may be created depends on what it holds.
  auto store = openStore(options.databaseUri, options.dataDir, ServerLimits{}.workerThreads);
  if (!store) {
    std::cerr << "mossgate-vault: " << store.error().message << '\n';
    return EXIT_FAILURE;
  }
  OsRandom random;
  auto box = openKey(*store.value(), options.dataDir, random);
  if (!box) {
    std::cerr << "mossgate-vault: " << box.error().message << '\n';
    return EXIT_FAILURE;
  }

  const SystemClock clock;
  const auto urlOr = [](const std::string& given, const char* google) {
    return parseHttpUrl(given.empty() ? google : given).value(); // checked by parseOptions
  };
  FirebaseIdentity identity(
      firebaseEndpoint(options.emulatorOrigin,
                       urlOr(options.identityEndpoint, googleIdentityEndpoint), options.apiKey));
  // Fetched on the first signed token, never at start: the service starts
  // while the provider is unreachable, and in emulator mode it is never asked.
  HttpCertificateSource certificates(urlOr(options.identityCertificates, googleCertificatesUrl));
  PublishedKeys keys(certificates, clock);
  TokenGate gate(identity, keys, clock,
                 {options.projectId, !options.emulatorOrigin.empty(), options.tokenCacheSeconds});
  VaultApi api(*store.value(), box.value(), clock, random, identity,
               {.maxAccounts = static_cast<std::size_t>(options.maxAccounts)});
  // Before serving, so that no request ever sees data whose purge was cut short.
  auto finished = api.finishDeletions();
  if (!finished) {
    std::cerr << "mossgate-vault: cannot finish the account deletions a stop interrupted: "
              << finished.error().message << '\n';
    return EXIT_FAILURE;
  }
  if (finished.value() > 0) {
    std::cerr << "mossgate-vault: finished " << finished.value()
              << " account deletion(s) that a stop interrupted\n";
  }
  HttpServer server(api, gate,
                    {.host = options.host,
                     .port = options.port,
                     .allowedOrigins = options.allowedOrigins,
                     .publicHosts = options.publicHosts,
                     .trustedProxies = options.trustedProxies,
                     .metricsHost = options.metricsHost,
                     .metricsPort = options.metricsPort});
  if (auto bound = server.bind(); !bound) {
    std::cerr << "mossgate-vault: " << bound.error().message << '\n';
    return EXIT_FAILURE;
  }

  // Signals are taken by one waiting thread rather than a handler, because
  // stopping the server is not something a signal handler may do.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  std::thread waiter([&] {
    int signal = 0;
    sigwait(&stopSignals, &signal);
    std::cerr << "mossgate-vault: stopping\n";
    server.stop();
  });

  std::cerr << "mossgate-vault: listening on http://" << options.host << ':' << options.port
            << (options.emulatorOrigin.empty()
                    ? ""
                    : " (identity emulator " + options.emulatorOrigin + ")")
            << ", data in "
            << (options.databaseUri.empty() ? options.dataDir.string() : "PostgreSQL")
            << (options.metricsPort == 0 ? ""
                                         : ", metrics on http://" + options.metricsHost + ':' +
                                               std::to_string(server.metricsPort()) + "/metrics")
            << '\n';
  server.run();
  // run() also returns when listening fails; wake the waiter so it can be joined.
  pthread_kill(waiter.native_handle(), SIGTERM);
  waiter.join();
  return EXIT_SUCCESS;
}

} // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  // Before the signals are blocked: Ctrl+C simply ends a backup or a restore.
  if (backup::isBackupCommand(args))
    return backup::runBackupCommand(args);
  if (isVerifyEventsCommand(args))
    return runVerifyEventsCommand(args);

  // Block the stop signals in every thread; the waiter thread receives them.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
  signal(SIGPIPE, SIG_IGN);

  auto options = parseOptions(args, [](const char* name) {
    const char* value = std::getenv(name);
    return std::string(value != nullptr ? value : "");
  });
  if (!options) {
    return refuseUsage(options.error().message);
  }
  if (options.value().help) {
    std::cout << usage() << backup::backupUsage() << verifyEventsUsage();
    return EXIT_SUCCESS;
  }
  if (options.value().version) {
    std::cout << "mossgate-vault " << mossgate::version << '\n';
    return EXIT_SUCCESS;
  }
  try {
    return serve(options.value());
  } catch (const std::exception& e) {
    std::cerr << "mossgate-vault: " << e.what() << '\n';
    return EXIT_FAILURE;
  }
}
