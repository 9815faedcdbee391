/*
 * Decodes in a single call into a buffer allocated at the declared size.
 */
#include "bundle/brotli_expand.hpp"

#include <brotli/decode.h>

namespace mossgate::bundle {

Result<std::string> brotli_expand(std::span<const unsigned char> compressed,
                                  std::size_t expanded_size) {
  std::string expanded(expanded_size, '\0');
  std::size_t written = expanded.size();
  const auto status = BrotliDecoderDecompress(compressed.size(), compressed.data(), &written,
                                              reinterpret_cast<std::uint8_t*>(expanded.data()));
  // The decoder replaces the capacity in `written` with the bytes it produced. Output shorter than
  // declared is refused too, or the string would end in leftover zero bytes.
  if (status != BROTLI_DECODER_RESULT_SUCCESS || written != expanded_size) {
    return Error{"the compressed data is damaged"};
  }
  return expanded;
}

} // namespace mossgate::bundle
