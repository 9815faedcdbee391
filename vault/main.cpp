// mossgate-vault: opens the store and the key, then serves the API until
// SIGINT or SIGTERM.
#include "core/clock.h"
#include "crypto/key_file.h"
#include "crypto/sealed_box.h"
#include "http/http_server.h"
#include "identity/firebase_identity.h"
#include "identity/token_gate.h"
#include "options.h"
#include "service/vault_api.h"
#include "store/sqlite/sqlite_store.h"

#include <cstdlib>
#include <iostream>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <thread>

using namespace mossgate::vault;

namespace {

constexpr int exitUsage = 2;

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

  OsRandom random;
  auto key = loadOrCreateKey(options.dataDir / "vault.key", random);
  if (!key) {
    std::cerr << "mossgate-vault: " << key.error().message << '\n';
    return EXIT_FAILURE;
  }
  auto store = sqlite::SqliteStore::open(options.dataDir / "vault.db");
  if (!store) {
    std::cerr << "mossgate-vault: " << store.error().message << '\n';
    return EXIT_FAILURE;
  }

  const SystemClock clock;
  const SealedBox box(std::move(key).value(), random);
  FirebaseIdentity identity(firebaseEndpoint(options.emulatorOrigin, options.apiKey));
  TokenGate gate(identity, clock,
                 {options.projectId, !options.emulatorOrigin.empty(), options.tokenCacheSeconds});
  VaultApi api(*store.value(), box, clock, random, identity);
  HttpServer server(api, gate, {options.host, options.port, options.allowedOrigins});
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
            << ", data in " << options.dataDir.string() << '\n';
  server.run();
  // run() also returns when listening fails; wake the waiter so it can be joined.
  pthread_kill(waiter.native_handle(), SIGTERM);
  waiter.join();
  return EXIT_SUCCESS;
}

} // namespace

int main(int argc, char** argv) {
  // Block the stop signals in every thread; the waiter thread receives them.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
  signal(SIGPIPE, SIG_IGN);

  const std::vector<std::string> args(argv + 1, argv + argc);
  auto options = parseOptions(args, [](const char* name) {
    const char* value = std::getenv(name);
    return std::string(value != nullptr ? value : "");
  });
  if (!options) {
    std::cerr << "mossgate-vault: " << options.error().message << "\nTry mossgate-vault --help.\n";
    return exitUsage;
  }
  if (options.value().help) {
    std::cout << usage();
    return EXIT_SUCCESS;
  }
  try {
    return serve(options.value());
  } catch (const std::exception& e) {
    std::cerr << "mossgate-vault: " << e.what() << '\n';
    return EXIT_FAILURE;
  }
}
