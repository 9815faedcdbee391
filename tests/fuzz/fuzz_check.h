// What every harness does when an invariant breaks: name it on stderr and
// abort, so libFuzzer keeps the input as a crash artifact and the run fails.
#pragma once

#include <cstdio>
#include <cstdlib>

namespace mossgate::fuzz {

/** Aborts with `what` when `holds` is false. */
inline void require(bool holds, const char* what) {
  if (!holds) {
    std::fprintf(stderr, "invariant broken: %s\n", what);
    std::abort();
  }
}

} // namespace mossgate::fuzz
