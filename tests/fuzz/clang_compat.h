// Forced into the vault sources of the fuzz build. fail("text") picks the
// template fail<const char*>, whose Error(const char*) needs parenthesised
// aggregate initialisation: GCC has it, clang only from version 16. An exact
// overload for C strings sends such calls to the std::string one instead.
#pragma once

#include "core/result.h"

#include <string>

namespace mossgate::vault {

/** A plain message given as a literal. */
inline Unexpected<Error> fail(const char* message) {
  return fail(std::string(message));
}

} // namespace mossgate::vault
