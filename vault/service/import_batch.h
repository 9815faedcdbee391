// The body of POST "/accounts/import": an optional source name and 1 to 100
// accounts, each checked exactly as POST "/accounts" checks one, with login
// details checked as POST "/accounts/{id}/credentials" checks them.
#pragma once

#include "service/account_draft.h"
#include "service/outcome.h"

#include <cstddef>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace mossgate::vault {

inline constexpr std::size_t maxImportedAccounts = 100;

struct ImportedAccount {
  AccountDraft draft;
  std::optional<nlohmann::json> credentials; // the set to seal, when the entry has one
};

struct ImportBatch {
  std::string source; // trimmed; empty when none was named
  std::vector<ImportedAccount> accounts;
};

/**
 * The batch, or the first refusal: a bad entry's failure names it in its
 * message ("Account 4: …") and in its index (3), with the code the single
 * request would give.
 */
Result<ImportBatch, Failure> readImportBatch(const nlohmann::json& body);

} // namespace mossgate::vault
