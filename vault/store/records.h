// What the vault keeps, independent of the database that keeps it.
#pragma once

#include "crypto/random.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace mossgate::vault {

enum class Access { Tokens, Both };

struct Grant {
  std::string email; // lower-cased
  Access access = Access::Tokens;
  // ms; the access ends at this moment; none: until revoked
  std::optional<std::int64_t> expiresAt = std::nullopt;
};

/** A grant whose end has come, with what the event about its end needs. */
struct EndedGrant {
  std::string accountId;
  std::string accountName;
  std::string ownerUid;
  std::string ownerEmail;
  std::string email; // the member's
  std::int64_t endedAt = 0;
};

/** An authenticator account with everything a view of it needs. */
struct Account {
  std::string id;
  std::string ownerUid;
  std::string ownerEmail;
  std::string name;
  std::string login;
  std::string category;
  Bytes sealedSecret; // AES-256-GCM, never the plain setup key
  std::int64_t created = 0;
  std::vector<Grant> grants;                   // in the order they were first given
  std::vector<std::string> credentialRequests; // e-mail addresses, oldest first
  bool hasCredentials = false;
};

/** What a purge took out of the event chain: how many events, and a digest of their hashes. */
struct Removal {
  std::int64_t count = 0;
  Bytes digest;
};

struct Event {
  std::string id;
  std::string ownerUid; // owner of the account concerned: sees every event about it
  std::string actorUid; // the person who acted: sees their own actions
  std::string actorEmail;
  std::string accountName;
  std::string action;
  std::int64_t created = 0;
  std::string accountId{};          // empty for events about no single account
  std::int64_t count = 1;           // how many acts the event stands for (folded code copies)
  std::string folds{};              // the id of the event this one replaces, or empty
  std::optional<Removal> removal{}; // on the record of a purge only
};

/** An event as the chain holds it, in commit order. */
struct ChainedEvent {
  Event event;          // all fields empty once purged
  Bytes previous;       // the hash of the event before it, or the chain's start
  Bytes hash;           // over `previous` and the event's fields
  std::string purgedBy; // the id of the purge record that removed its fields, or empty
};

/**
 * What one import answered, kept under the caller's idempotency key so that
 * a retry of the same request gets the same answer and adds nothing.
 */
struct ImportReceipt {
  std::string uid;
  std::string key;  // the request's Idempotency-Key
  Bytes bodyDigest; // SHA-256 of the request's body, to tell a retry from another request
  int status = 0;
  std::string answer; // the answer's JSON text
  std::int64_t created = 0;
};

/** A person whose deletion was asked for and whose data is not purged yet. */
struct Leaver {
  std::string uid;
  std::string email;       // lower-cased
  std::int64_t marked = 0; // when the deletion began (ms), where the store keeps it
};

} // namespace mossgate::vault
