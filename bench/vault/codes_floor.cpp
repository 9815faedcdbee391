// The floor of GET /api/accounts?includeCodes=true: the in-process cost of
// what the service must do per account, with no HTTP, JSON or SQL around it.
// Prints one JSON line: microseconds for 200 codes, with and without opening
// the sealed setup keys.
#include "core/clock.h"
#include "crypto/sealed_box.h"
#include "totp/base32.h"
#include "totp/totp.h"

#include <algorithm>
#include <chrono>
#include <iostream>
#include <vector>

using namespace mossgate::vault;

namespace {

constexpr int accounts = 200;
constexpr int rounds = 500;

template <class Work> double medianMicros(Work&& work) {
  std::vector<double> samples;
  for (int round = 0; round < rounds; ++round) {
    const auto start = std::chrono::steady_clock::now();
    work();
    samples.push_back(
        std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start)
            .count());
  }
  std::ranges::sort(samples);
  return samples[samples.size() / 2];
}

} // namespace

int main() {
  OsRandom random;
  const SealedBox box(random.bytes(SealedBox::keySize), random);
  const SystemClock clock;
  std::vector<Bytes> sealed;
  std::vector<Bytes> keys;
  for (int i = 0; i < accounts; ++i) {
    const std::string key =
        "JBSWY3DPEHPK3PXPJBSWY3DPEHPK3PX" + std::string(1, static_cast<char>('A' + i % 26));
    sealed.push_back(box.seal(key, "setup-key:" + std::to_string(i)));
    keys.push_back(*decodeBase32(key));
  }

  std::size_t sink = 0;
  const double totpOnly = medianMicros([&] {
    for (const Bytes& key : keys)
      sink += totpAt(key, clock.nowMs()).code.size();
  });
  const double withOpening = medianMicros([&] {
    for (int i = 0; i < accounts; ++i) {
      const auto key =
          box.open(sealed[static_cast<std::size_t>(i)], "setup-key:" + std::to_string(i));
      sink += totpAt(*decodeBase32(key.value()), clock.nowMs()).code.size();
    }
  });
  std::cout << "{\"accounts\":" << accounts << ",\"totpMicros\":" << totpOnly
            << ",\"openAndTotpMicros\":" << withOpening << ",\"sink\":" << sink << "}\n";
  return 0;
}
