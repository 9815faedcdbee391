#include "service/vault_api.h"

#include <iostream>

namespace mossgate::vault {
namespace {

Unexpected<Failure> unavailable(const Error& error) {
  std::cerr << "health check: the store does not answer: " << error.message << '\n';
  return fail(Failure{503, "store-unavailable", "The vault's storage is not answering."});
}

} // namespace

Outcome VaultApi::health() {
  // A read through the same interface as every request, ending in a query:
  // a store that opens transactions but cannot read is not healthy either.
  auto transaction = store_.begin(VaultStore::Mode::Read);
  if (!transaction)
    return unavailable(transaction.error());
  if (auto check = transaction.value()->keyCheck(); !check)
    return unavailable(check.error());
  return Reply{200, {{"status", "ok"}}};
}

} // namespace mossgate::vault
