/*
 * Turns the JSON body of an import into an ImportBatch, touching no storage. readImportBatch
 * checks the source and the size of the list, then passes the entries one by one to readEntry,
 * which relies on the readers for drafts and login details. The first refusal ends the work, and
 * refusedEntry adds the entry's position to it while status and code pass through unchanged.
 */
#include "service/import_batch.h"

#include "service/body_fields.h"
#include "service/credential_set.h"

namespace mossgate::vault {
namespace {

// The 60 in this text and the 100 in batchMessage are written out by hand; keep them equal to the
// length given to textField and to maxImportedAccounts.
constexpr FieldRule sourceRule{"source", "invalid-source",
                               "Name the import's source in up to 60 characters."};
constexpr const char* batchMessage = "Import between 1 and 100 accounts at a time.";

Unexpected<Failure> refusedEntry(std::size_t index, Failure failure) {
  failure.message = "Account " + std::to_string(index + 1) + ": " + failure.message;
  failure.index = index;
  return fail(std::move(failure));
}

Result<ImportedAccount, Failure> readEntry(const nlohmann::json& entry) {
  if (!entry.is_object())
    return badInput("invalid-body", "Describe the account as a JSON object.");
  auto draft = readAccountDraft(entry);
  if (!draft)
    return fail(draft.error());
  ImportedAccount imported{std::move(draft).value(), std::nullopt};
  const auto given = entry.find("credentials");
  // A null counts as absent, so the account is imported without login details.
  if (given == entry.end() || given->is_null())
    return imported;
  if (!given->is_object())
    return badInput("invalid-credentials", "Give the login details as a JSON object.");
  auto set = readCredentialSet(*given);
  if (!set)
    return fail(set.error());
  imported.credentials = std::move(set).value();
  return imported;
}

} // namespace

Result<ImportBatch, Failure> readImportBatch(const nlohmann::json& body) {
  auto source = textField(body, sourceRule, 60, true);
  if (!source)
    return fail(source.error());
  const auto accounts = body.find("accounts");
  // The array test is needed besides the size: an object with three members also has size 3.
  if (accounts == body.end() || !accounts->is_array() || accounts->empty() ||
      accounts->size() > maxImportedAccounts) {
    return badInput("bad-import", batchMessage);
  }
  ImportBatch batch{std::move(source).value(), {}};
  batch.accounts.reserve(accounts->size());
  for (std::size_t index = 0; index < accounts->size(); ++index) {
    auto entry = readEntry((*accounts)[index]);
    if (!entry)
      return refusedEntry(index, entry.error());
    batch.accounts.push_back(std::move(entry).value());
  }
  return batch;
}

} // namespace mossgate::vault
