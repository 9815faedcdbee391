// The activity history as a hash chain: every event stores the SHA-256 of its
// fields and of the event before it, one chain per database in commit order,
// so that an event edited, deleted or slipped in outside the service breaks a
// link that verification finds.
//
// The chain starts from a random value recorded in the meta table when it is
// first started (events written before the chain existed are linked then, in
// their order), and the meta table also keeps its tip, so that cutting events
// off its end shows too. Purging a person cannot delete their rows without
// leaving a gap, so their events keep their place, links and hashes with every
// field emptied, and the purge appends a record that carries how many it
// emptied and a digest of their hashes: verification links each emptied row as
// before and checks that the emptied rows are exactly those the record names,
// so no row can be emptied, and its fields hidden, without a record that the
// chain itself vouches for.
#pragma once

#include "core/result.h"
#include "crypto/random.h"
#include "store/records.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace mossgate::vault {

class VaultStore;
class VaultTransaction;

/** The meta rows of the chain: where it starts and where it ends now. */
inline constexpr std::string_view chainStartRow = "event-chain-start";
inline constexpr std::string_view chainTipRow = "event-chain-tip";

/** SHA-256 over `previous` and the event's fields, each with its length in front. */
Bytes eventHash(const Bytes& previous, const Event& event);

/** What a purge record carries about the hashes it emptied, in chain order. */
Removal removalOf(const std::vector<Bytes>& hashes);

/**
 * Starts the chain where none is recorded: a random start, every event already
 * stored linked in commit order, then start and tip recorded. In one Write
 * transaction, so that instances starting together start it once. Both stores
 * run it when they open, after their schema migrations.
 */
Status startEventChain(VaultStore& store, RandomSource& random);

struct ChainVerdict {
  bool intact = true;
  std::size_t events = 0;        // events in the chain, emptied ones included
  std::size_t visibleEvents = 0; // of those, the ones about `uid`'s accounts or by `uid`
  std::string brokenAt;          // the id of the first event that does not match
  std::string reason;            // why, for the operator
};

/** Walks the whole chain; `uid` (may be empty) only chooses which events visibleEvents counts. */
Result<ChainVerdict> verifyEventChain(VaultTransaction& transaction, const std::string& uid = {});

} // namespace mossgate::vault
