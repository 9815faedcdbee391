#pragma once
#include <random>
#include <string>
#include <string_view>

namespace mossgate::app {

/// A 128-bit random token as 32 hexadecimal digits, drawn from `random`.
template <std::uniform_random_bit_generator Random> std::string bridge_token(Random& random) {
  constexpr std::string_view digits = "0123456789abcdef";
  std::uniform_int_distribution<int> nibble(0, 15);
  std::string token(32, '0');
  for (char& c : token) {
    c = digits[static_cast<std::size_t>(nibble(random))];
  }
  return token;
}

} // namespace mossgate::app
