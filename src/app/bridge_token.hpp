#pragma once
#include <random>
#include <string>

namespace mossgate::app {

/// A 128-bit random token as 32 hexadecimal digits, drawn from `random`.
template <std::uniform_random_bit_generator Random> std::string bridge_token(Random& random) {
  static constexpr char digits[] = "0123456789abcdef";
  std::uniform_int_distribution<int> nibble(0, 15);
  std::string token(32, '0');
  for (char& c : token) c = digits[nibble(random)];
  return token;
}

} // namespace mossgate::app
