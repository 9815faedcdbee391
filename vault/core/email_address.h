// The one form e-mail addresses are compared in: the form the identity
// provider keeps an address in when someone signs up with it, so that an
// address an owner types reaches exactly the person the provider knows by it.
#pragma once

#include <string>
#include <string_view>

namespace mossgate::vault {

/** Unicode full lower-casing without a locale, as the provider folds an address at sign-up. */
std::string foldEmailAddress(std::string_view address);

} // namespace mossgate::vault
