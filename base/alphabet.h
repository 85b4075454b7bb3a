// The alphabet codes are drawn from and printed with: an ordered list of
// distinct Unicode code points, 1 to kMaxAlphabet of them. Only the alphabet
// assembly (src/alphabet.h) makes one, so whoever holds one may rely on that
// without a check of their own.
#ifndef CODEBOOK_BASE_ALPHABET_H_
#define CODEBOOK_BASE_ALPHABET_H_

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string_view>
#include <utility>
#include <vector>

#include "base/result.h"

namespace codebook {

// The most characters an alphabet may hold: a cell is a 16-bit index and a
// draw is two bytes.
inline constexpr std::size_t kMaxAlphabet =
    std::numeric_limits<std::uint16_t>::max();

class Alphabet {
 public:
  std::size_t size() const { return characters_.size(); }
  char32_t operator[](std::size_t i) const { return characters_[i]; }
  std::vector<char32_t>::const_iterator begin() const {
    return characters_.begin();
  }
  std::vector<char32_t>::const_iterator end() const {
    return characters_.end();
  }

 private:
  // Its one maker, which keeps the rules above.
  friend Result<Alphabet> assembleAlphabet(std::string_view alphabet,
                                           std::string_view presets);
  explicit Alphabet(std::vector<char32_t> characters)
      : characters_(std::move(characters)) {}

  std::vector<char32_t> characters_;
};

}  // namespace codebook

#endif  // CODEBOOK_BASE_ALPHABET_H_
