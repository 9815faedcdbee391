// What the event chain costs: the microseconds it adds to one write (reading
// the tip, hashing, moving the tip, against inserting the same row unlinked,
// both inside a transaction, since the commit's fsync is the same for both and
// would drown the difference), the hash alone, and the time to verify a chain
// of 100,000 events. On the SQLite store in a temporary folder; prints one
// JSON line.
#include "store/event_chain.h"
#include "store/sqlite/sqlite_store.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <iostream>
#include <unistd.h>
#include <vector>

using namespace mossgate::vault;

namespace {

constexpr int writes = 2000;
constexpr int chainLength = 100'000;

Event sampleEvent(int n) {
  Event event{"event-" + std::to_string(n),
              "owner-uid-0123456789",
              "actor-uid-0123456789",
              "someone@example.com",
              "GitHub",
              "Copied a code",
              1'700'000'000'000 + n};
  event.accountId = "0123456789abcdef0123456789abcdef";
  return event;
}

double seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

/** Median microseconds of `work` writing one event, inside one write transaction. */
template <class Work> double medianWriteMicros(VaultStore& store, int offset, Work&& work) {
  std::vector<double> samples;
  auto tx = std::move(store.begin(VaultStore::Mode::Write)).value();
  for (int n = 0; n < writes; ++n) {
    const Event event = sampleEvent(offset + n);
    const auto start = std::chrono::steady_clock::now();
    if (!work(*tx, event))
      throw std::runtime_error("write failed");
    samples.push_back(seconds(start) * 1e6);
  }
  if (!tx->commit())
    throw std::runtime_error("commit failed");
  std::ranges::sort(samples);
  return samples[samples.size() / 2];
}

} // namespace

int main() {
  const auto dir =
      std::filesystem::temp_directory_path() / ("mossgate-chain-bench-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  int status = 0;
  try {
    auto store = std::move(sqlite::SqliteStore::open(dir / "vault.db")).value();
    const Bytes filler(32, 7);
    const double unlinked = medianWriteMicros(*store, 0, [&](VaultTransaction& t, const Event& e) {
      return t.insertEvent(e, filler, filler).ok();
    });
    const double chained = medianWriteMicros(
        *store, writes, [](VaultTransaction& t, const Event& e) { return t.appendEvent(e).ok(); });

    std::vector<double> hashes;
    for (int n = 0; n < writes; ++n) {
      const auto start = std::chrono::steady_clock::now();
      const Bytes hash = eventHash(filler, sampleEvent(n));
      hashes.push_back(seconds(start) * 1e6 + (hash.empty() ? 1 : 0));
    }
    std::ranges::sort(hashes);

    // A fresh database holding a chain of exactly chainLength events.
    store.reset();
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    store = std::move(sqlite::SqliteStore::open(dir / "vault.db")).value();
    for (int batch = 0; batch < chainLength / 1000; ++batch) {
      auto tx = std::move(store->begin(VaultStore::Mode::Write)).value();
      for (int n = 0; n < 1000; ++n) {
        if (!tx->appendEvent(sampleEvent(batch * 1000 + n)))
          throw std::runtime_error("append failed");
      }
      if (!tx->commit())
        throw std::runtime_error("commit failed");
    }
    auto reader = std::move(store->begin(VaultStore::Mode::Read)).value();
    const auto start = std::chrono::steady_clock::now();
    const auto verdict = verifyEventChain(*reader);
    const double verifySeconds = seconds(start);
    if (!verdict || !verdict.value().intact || verdict.value().events != chainLength)
      throw std::runtime_error("the chain did not verify");

    std::cout << R"({"unlinkedWriteMicros":)" << unlinked << R"(,"chainedWriteMicros":)" << chained
              << R"(,"chainCostPerWriteMicros":)" << chained - unlinked << R"(,"hashMicros":)"
              << hashes[hashes.size() / 2] << R"(,"verify100kSeconds":)" << verifySeconds << "}\n";
  } catch (const std::exception& e) {
    std::cerr << "event chain benchmark: " << e.what() << '\n';
    status = 1;
  }
  std::filesystem::remove_all(dir);
  return status;
}
