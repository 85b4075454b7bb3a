// The drawn codes: count codes of len characters each, stored as indices into
// the alphabet they were drawn from. Two bytes per character keep a million
// codes well below the size of the document they end up in.
#ifndef CODEBOOK_BASE_CODE_MATRIX_H_
#define CODEBOOK_BASE_CODE_MATRIX_H_

#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

// The most characters an alphabet may hold: a cell is a 16-bit index and a
// draw is two bytes.
inline constexpr std::size_t kMaxAlphabet =
    std::numeric_limits<std::uint16_t>::max();

// An ordered list of distinct Unicode code points (1 to kMaxAlphabet of them).
using Alphabet = std::vector<char32_t>;

struct CodeMatrix {
  Alphabet alphabet;
  std::size_t count = 0;
  std::size_t len = 0;
  // Row-major: code i, position j is cells[i * len + j].
  std::vector<std::uint16_t> cells;

  char32_t at(std::size_t code, std::size_t pos) const {
    return alphabet[cells[code * len + pos]];
  }
};

#endif  // CODEBOOK_BASE_CODE_MATRIX_H_
