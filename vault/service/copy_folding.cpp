/*
 * Words the event for a number of copies, and recognizes an earlier copy event by that same
 * wording, so both functions must keep using copyAction.
 */
#include "service/copy_folding.h"

namespace mossgate::vault {

std::string copyAction(std::int64_t count) {
  return count == 1 ? "Copied a code" : "Copied code \u00d7" + std::to_string(count);
}

bool foldsInto(const Event& group, const Event& next) {
  // Time runs from the group's first copy: 59,999 ms later still joins, 60,000 does not.
  return group.actorUid == next.actorUid && group.accountId == next.accountId &&
         !group.accountId.empty() && group.ownerUid == next.ownerUid && group.count >= 1 &&
         group.action == copyAction(group.count) && next.created >= group.created &&
         next.created - group.created < copyFoldWindowMs;
}

} // namespace mossgate::vault
