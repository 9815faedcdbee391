#include "store/event_chain.h"

#include "crypto/sha256.h"
#include "store/vault_store.h"

#include <algorithm>
#include <map>
#include <set>
#include <unordered_set>

namespace mossgate::vault {
namespace {

// Changes whenever the fields or their encoding change, so that an old hash
// can never be read under a new layout.
constexpr std::string_view layout = "mossgate-event-chain/1";

/** Appends `field` with its length as 8 big-endian bytes, so no two field lists encode alike. */
void put(std::string& out, std::string_view field) {
  const auto size = static_cast<std::uint64_t>(field.size());
  for (int shift = 56; shift >= 0; shift -= 8)
    out.push_back(static_cast<char>((size >> shift) & 0xff));
  out.append(field);
}

void put(std::string& out, const Bytes& field) {
  put(out, std::string_view(reinterpret_cast<const char*>(field.data()), field.size()));
}

void put(std::string& out, std::int64_t number) {
  put(out, std::string_view(std::to_string(number)));
}

/** Where a purge record's emptied rows are gathered until the record itself is reached. */
struct Emptied {
  std::size_t position = 0; // of the first emptied row, named when its record never comes
  std::string first;
  std::vector<Bytes> hashes;
};

/** Whether a purge left nothing of the event but its id (and its links). */
bool emptied(const Event& event) {
  return event.ownerUid.empty() && event.actorUid.empty() && event.actorEmail.empty() &&
         event.accountId.empty() && event.accountName.empty() && event.action.empty() &&
         event.created == 0 && event.folds.empty() && !event.removal;
}

ChainVerdict broken(ChainVerdict verdict, std::string id, std::string reason) {
  verdict.intact = false;
  verdict.brokenAt = std::move(id);
  verdict.reason = std::move(reason);
  return verdict;
}

} // namespace

Bytes eventHash(const Bytes& previous, const Event& event) {
  std::string canonical;
  canonical.reserve(256 + event.action.size() + event.accountName.size());
  put(canonical, layout);
  put(canonical, previous);
  put(canonical, event.id);
  put(canonical, event.ownerUid);
  put(canonical, event.actorUid);
  put(canonical, event.actorEmail);
  put(canonical, event.accountId);
  put(canonical, event.accountName);
  put(canonical, event.action);
  put(canonical, event.created);
  put(canonical, event.count);
  put(canonical, event.folds);
  put(canonical, event.removal ? event.removal->count : 0);
  put(canonical, event.removal ? event.removal->digest : Bytes());
  return sha256(canonical);
}

Removal removalOf(const std::vector<Bytes>& hashes) {
  std::string joined;
  joined.reserve(hashes.size() * 32);
  for (const Bytes& hash : hashes)
    joined.append(hash.begin(), hash.end());
  return {static_cast<std::int64_t>(hashes.size()), sha256(joined)};
}

// The one way events enter the store, so the chain covers every one of them.
// Callers hold a Write transaction: both stores serialise those (SQLite with
// a process-wide mutex and BEGIN IMMEDIATE, PostgreSQL with an advisory lock
// across instances), so the tip read here is the tip when this commits and
// two writers can never link to the same event.
Status VaultTransaction::appendEvent(const Event& event) {
  auto tip = metaValue(chainTipRow);
  if (!tip)
    return fail(tip.error());
  if (!tip.value())
    return fail("The event chain was never started in this database.");
  const Bytes hash = eventHash(*tip.value(), event);
  if (auto done = insertEvent(event, *tip.value(), hash); !done)
    return done;
  return putMetaValue(chainTipRow, hash);
}

Status startEventChain(VaultStore& store, RandomSource& random) {
  auto begun = store.begin(VaultStore::Mode::Write);
  if (!begun)
    return fail(begun.error());
  VaultTransaction& transaction = *begun.value();
  auto start = transaction.metaValue(chainStartRow);
  if (!start)
    return fail(start.error());
  if (start.value())
    return {};
  const Bytes genesis = random.bytes(32);
  std::vector<Event> existing;
  if (auto read = transaction.forEachChainedEvent([&](const ChainedEvent& row) -> Status {
        existing.push_back(row.event);
        return {};
      });
      !read) {
    return read;
  }
  Bytes previous = genesis;
  for (const Event& event : existing) {
    Bytes hash = eventHash(previous, event);
    if (auto done = transaction.linkEvent(event.id, previous, hash); !done)
      return done;
    previous = std::move(hash);
  }
  if (auto done = transaction.putMetaValue(chainStartRow, genesis); !done)
    return done;
  if (auto done = transaction.putMetaValue(chainTipRow, previous); !done)
    return done;
  return transaction.commit();
}

Result<ChainVerdict> verifyEventChain(VaultTransaction& transaction, const std::string& uid) {
  ChainVerdict verdict;
  auto start = transaction.metaValue(chainStartRow);
  if (!start)
    return fail(start.error());
  auto tip = transaction.metaValue(chainTipRow);
  if (!tip)
    return fail(tip.error());
  if (!start.value() || !tip.value())
    return broken(verdict, "", "the database records no start or no tip of the event chain");

  Bytes expected = *start.value();
  std::map<std::string, Emptied> gatheredFor; // by the id of the purge record they name
  std::set<std::string> records;              // purge records passed: no emptied row may follow one
  std::unordered_set<std::string> counted;    // the ids visibleEvents counts
  std::optional<ChainVerdict> found;
  std::string last;
  auto walked = transaction.forEachChainedEvent([&](const ChainedEvent& row) -> Status {
    ++verdict.events;
    const Event& event = row.event;
    if (row.previous != expected) {
      found = broken(verdict, event.id, "its link to the event before it does not match");
      return fail("stop");
    }
    if (!row.purgedBy.empty()) {
      // Its hash can no longer be checked, so nothing may be shown from it either.
      if (!emptied(event)) {
        found = broken(verdict, event.id, "it was emptied by a purge but holds fields again");
        return fail("stop");
      }
      if (records.contains(row.purgedBy)) {
        found = broken(verdict, event.id, "it was emptied by a purge recorded before it");
        return fail("stop");
      }
      auto& gathered = gatheredFor[row.purgedBy];
      if (gathered.hashes.empty()) {
        gathered.position = verdict.events;
        gathered.first = event.id;
      }
      gathered.hashes.push_back(row.hash);
    } else {
      if (eventHash(row.previous, event) != row.hash) {
        found = broken(verdict, event.id, "its hash does not match its fields");
        return fail("stop");
      }
      if (event.removal) {
        const auto gathered = gatheredFor.find(event.id);
        const Removal actual = removalOf(gathered == gatheredFor.end() ? std::vector<Bytes>()
                                                                       : gathered->second.hashes);
        if (actual.count != event.removal->count || actual.digest != event.removal->digest) {
          found = broken(verdict, event.id, "the events it purged are not the ones it records");
          return fail("stop");
        }
        if (gathered != gatheredFor.end())
          gatheredFor.erase(gathered);
        records.insert(event.id);
      }
      if (!uid.empty() && (event.ownerUid == uid || event.actorUid == uid)) {
        // A fold replaces the event it names, as in the list the person sees.
        if (!event.folds.empty() && counted.erase(event.folds) > 0)
          --verdict.visibleEvents;
        counted.insert(event.id);
        ++verdict.visibleEvents;
      }
    }
    expected = row.hash;
    last = event.id;
    return {};
  });
  if (found)
    return *found;
  if (!walked)
    return fail(walked.error());
  if (!gatheredFor.empty()) {
    const auto earliest = std::ranges::min_element(
        gatheredFor, {}, [](const auto& entry) { return entry.second.position; });
    return broken(verdict, earliest->second.first,
                  "it was emptied, but no purge in the history records it");
  }
  if (expected != *tip.value())
    return broken(verdict, last, "the history does not end at the last event recorded for it");
  return verdict;
}

} // namespace mossgate::vault
