// POST "/accounts/import": many new accounts in one transaction with one
// event, and the answer kept under the caller's idempotency key so that a
// retry of a request whose answer was lost adds nothing.
#include "crypto/sha256.h"
#include "service/account_count.h"
#include "service/account_view.h"
#include "service/idempotency_key.h"
#include "service/import_batch.h"
#include "service/vault_api.h"

namespace mossgate::vault {
namespace {

// Long enough for any client's retries, short enough that the table stays small.
constexpr std::int64_t receiptLifetimeMs = 24 * 60 * 60'000;

struct PreparedAccount {
  Account account;
  std::optional<Bytes> sealedCredentials;
};

/** The answer: how many were added, and each new account as the account list shows it. */
std::string importAnswer(const std::vector<PreparedAccount>& prepared, const Caller& caller) {
  std::string text;
  JsonWriter out(text);
  out.beginObject()
      .key("imported")
      .value(static_cast<std::int64_t>(prepared.size()))
      .key("accounts")
      .beginArray();
  for (const PreparedAccount& entry : prepared)
    writeAccountView(out, entry.account, caller, std::nullopt);
  out.endArray().endObject();
  return text;
}

} // namespace

Outcome VaultApi::importAccounts(const Caller& caller, const nlohmann::json& body,
                                 const std::optional<std::string>& idempotencyKey) {
  if (idempotencyKey && !validIdempotencyKey(*idempotencyKey)) {
    return badInput("bad-idempotency-key",
                    "Use an idempotency key of 1 to 128 letters, digits, \"-\" or \"_\".");
  }
  auto batch = readImportBatch(body);
  if (!batch)
    return fail(batch.error());

  // Sealing is the costly part; it runs before the writers' lock is taken.
  std::vector<PreparedAccount> prepared;
  prepared.reserve(batch.value().accounts.size());
  for (ImportedAccount& entry : batch.value().accounts) {
    Account account = newAccount(caller, std::move(entry.draft));
    // Lists are ordered by creation time: a millisecond apart, the accounts
    // keep the order of the batch, which is the order of the export they came from.
    account.created += static_cast<std::int64_t>(prepared.size());
    account.hasCredentials = entry.credentials.has_value();
    std::optional<Bytes> sealed;
    if (entry.credentials)
      sealed = sealCredentials(account.id, *entry.credentials);
    prepared.push_back({std::move(account), std::move(sealed)});
  }
  std::string answer = importAnswer(prepared, caller);

  auto transaction = beginWrite();
  if (!transaction)
    return storageFailure(transaction.error());
  VaultTransaction& t = *transaction.value();
  const std::int64_t now = clock_.nowMs();
  std::optional<ImportReceipt> receipt;
  if (idempotencyKey) {
    // Looked up under the writers' lock, which both stores hold for the whole
    // transaction: a second request with the key waits for the first one's
    // commit and then finds its receipt, so the two can never both add.
    const Bytes digest =
        sha256(body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
    auto kept = t.importReceipt(caller.uid, *idempotencyKey, now - receiptLifetimeMs);
    if (!kept)
      return storageFailure(kept.error());
    if (kept.value()) {
      if (kept.value()->bodyDigest != digest) {
        return conflict("idempotency-key-reused",
                        "This import was already sent with different accounts.");
      }
      return Reply::ofText(kept.value()->status, std::move(kept.value()->answer));
    }
    receipt = ImportReceipt{caller.uid, *idempotencyKey, digest, 201, answer, now};
  }
  // After the receipt: a retry of an import that was let in gets its answer again.
  if (auto allowed = checkAccountLimit(t, caller, prepared.size()); !allowed)
    return fail(allowed.error());

  for (const PreparedAccount& entry : prepared) {
    if (auto done = t.insertAccount(entry.account); !done)
      return storageFailure(done.error());
    if (entry.sealedCredentials) {
      if (auto done = t.putCredentials(entry.account.id, *entry.sealedCredentials); !done)
        return storageFailure(done.error());
    }
  }
  if (receipt) {
    if (auto done = t.putImportReceipt(*receipt, now - receiptLifetimeMs); !done)
      return storageFailure(done.error());
  }
  const std::string& source = batch.value().source;
  auto committed = commitWithEvent(t, caller, caller.uid, source.empty() ? "Import" : source,
                                   "Imported " + accountCount(prepared.size()));
  if (!committed)
    return committed;
  return Reply::ofText(201, std::move(answer));
}

} // namespace mossgate::vault
