// The alphabet codes are drawn from and printed with: an ordered list of
// distinct Unicode code points, 1 to kMaxAlphabet of them. Its one maker
// keeps those rules, so whoever holds one may rely on them without a check of
// their own; which characters may print in a code is the alphabet assembly's
// question (src/alphabet.h).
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

  // The characters in their order, repeats dropped at their later places.
  // None left, or more than kMaxAlphabet different ones, is an error.
  static Result<Alphabet> make(std::u32string_view characters);

 private:
  explicit Alphabet(std::vector<char32_t> characters)
      : characters_(std::move(characters)) {}

  std::vector<char32_t> characters_;
};

}  // namespace codebook

#endif  // CODEBOOK_BASE_ALPHABET_H_
