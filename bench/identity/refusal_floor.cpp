// The in-process cost of the token gate's verdicts, calling TokenGate::check
// directly with no HTTP around it: above all a forged but well-formed RS256
// token (valid claims, a published key id, another key's signature), which
// costs the full path of decoding, claim rules and one RSA verification; then
// cheaper refusals and an accepted token whose user's lookup is kept, for
// comparison. Keys and certificates are made here with OpenSSL, and the
// provider answers in memory. Prints one JSON line of median microseconds
// per check.
#include "core/clock.h"
#include "identity/token_gate.h"
#include "scripted_certificates.h"
#include "test_signer.h"

#include <algorithm>
#include <chrono>
#include <iostream>
#include <vector>

using namespace mossgate::vault;

namespace {

constexpr const char* project = "demo-mossgate";
constexpr int checksPerRound = 1'000;
constexpr int rounds = 30;

class VouchingProvider final : public IdentityProvider {
public:
  Result<IdentityUser, IdentityProblem> lookup(const std::string&) override {
    return IdentityUser{"uid-1", "uid-1@example.com", true, 0};
  }
  Result<void, IdentityProblem> deleteUser(const std::string&) override { return {}; }
};

/** Median microseconds of one check of `authorization`, which must end as `accepted` says. */
double medianMicros(TokenGate& gate, const std::string& authorization, bool accepted) {
  std::vector<double> samples;
  for (int round = 0; round < rounds; ++round) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < checksPerRound; ++i) {
      if (gate.check(authorization).ok() != accepted) {
        std::cerr << "a check ended otherwise than expected\n";
        std::exit(1);
      }
    }
    samples.push_back(
        std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start)
            .count() /
        checksPerRound);
  }
  std::ranges::sort(samples);
  return samples[samples.size() / 2];
}

} // namespace

int main() {
  const SystemClock clock;
  const TestSigner provider = TestSigner::rsa();
  const TestSigner forger = TestSigner::rsa();
  ScriptedCertificates certificates;
  certificates.publish(certificateDocument({{"k1", &provider}}));
  PublishedKeys keys(certificates, clock);
  VouchingProvider identity;
  TokenGate gate(identity, keys, clock, {project});

  const auto claims = validClaims(project, clock.nowMs());
  const std::string valid = "Bearer " + provider.token("k1", claims);
  // The first check fetches the keys and looks the user up; the rest are the steady state.
  if (!gate.check(valid) || gate.check("Bearer " + provider.token("made-up", claims))) {
    std::cerr << "the gate did not start as expected\n";
    return 1;
  }
  auto otherProject = claims;
  otherProject["aud"] = "another-project";

  std::cout << "{\"forgedSignatureMicros\":"
            << medianMicros(gate, "Bearer " + forger.token("k1", claims), false)
            << ",\"unknownKeyMicros\":"
            << medianMicros(gate, "Bearer " + provider.token("made-up", claims), false)
            << ",\"badClaimsMicros\":"
            << medianMicros(gate, "Bearer " + provider.token("k1", otherProject), false)
            << ",\"malformedMicros\":" << medianMicros(gate, "Bearer not.a-token", false)
            << ",\"acceptedCachedMicros\":" << medianMicros(gate, valid, true)
            << ",\"certificateFetches\":" << certificates.fetches() << "}\n";
  return 0;
}
