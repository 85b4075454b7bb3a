// The drawn codes: count codes of len characters each, stored as indices into
// the alphabet they were drawn from. Two bytes per character keep a million
// codes well below the size of the document they end up in.
#ifndef CODEBOOK_BASE_CODE_MATRIX_H_
#define CODEBOOK_BASE_CODE_MATRIX_H_

#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

namespace codebook {

// The most characters an alphabet may hold: a cell is a 16-bit index and a
// draw is two bytes.
inline constexpr std::size_t kMaxAlphabet =
    std::numeric_limits<std::uint16_t>::max();

// An ordered list of distinct Unicode code points (1 to kMaxAlphabet of them).
using Alphabet = std::vector<char32_t>;

// Holds exactly count * len cells, each an index into its alphabet, so that
// whoever reads one needs no check of their own.
class CodeMatrix {
 public:
  // No codes.
  CodeMatrix() = default;

  // The matrix of cells in row-major order (code i, position j is
  // cells[i * len + j]); nullopt unless there are exactly count * len of
  // them and each is below alphabet.size().
  static std::optional<CodeMatrix> make(Alphabet alphabet, std::size_t count,
                                        std::size_t len,
                                        std::vector<std::uint16_t> cells) {
    std::size_t size;
    if (__builtin_mul_overflow(count, len, &size) || size != cells.size()) {
      return std::nullopt;
    }
    for (const std::uint16_t cell : cells) {
      if (cell >= alphabet.size()) return std::nullopt;
    }
    CodeMatrix m;
    m.alphabet_ = std::move(alphabet);
    m.count_ = count;
    m.len_ = len;
    m.cells_ = std::move(cells);
    return m;
  }

  const Alphabet& alphabet() const { return alphabet_; }
  std::size_t count() const { return count_; }
  std::size_t len() const { return len_; }
  const std::vector<std::uint16_t>& cells() const { return cells_; }

  std::uint16_t cell(std::size_t code, std::size_t pos) const {
    return cells_[code * len_ + pos];
  }
  char32_t at(std::size_t code, std::size_t pos) const {
    return alphabet_[cell(code, pos)];
  }

 private:
  Alphabet alphabet_;
  std::size_t count_ = 0;
  std::size_t len_ = 0;
  std::vector<std::uint16_t> cells_;
};

}  // namespace codebook

#endif  // CODEBOOK_BASE_CODE_MATRIX_H_
