// UTF-8 decoding and alphabet assembly on arbitrary bytes: the alphabet is
// distinct, bounded, and valid text survives a decode/encode round trip.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <unordered_set>

#include "base/utf8.h"
#include "src/alphabet.h"

using namespace codebook;  // one entry point, nothing of its own to clash

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  // The first byte chooses between the two options.
  const bool presets = size > 0 && (data[0] & 1);
  const std::string_view rest = size > 0 ? text.substr(1) : text;

  const std::u32string decoded = utf8::decode(rest);
  const std::string encoded = utf8::encode(decoded);
  if (decoded.find(utf8::kReplacement) == std::u32string::npos &&
      encoded != rest) {
    std::abort();
  }
  if (utf8::decode(encoded) != decoded) std::abort();

  const Result<Alphabet> a =
      presets ? assembleAlphabet("", rest) : assembleAlphabet(rest, "");
  if (!a.ok()) return 0;
  if (a->size() == 0 || a->size() > kMaxAlphabet) std::abort();
  std::unordered_set<char32_t> seen(a->begin(), a->end());
  if (seen.size() != a->size()) std::abort();
  if (!presets && (*a)[0] != decoded[0]) std::abort();
  return 0;
}
