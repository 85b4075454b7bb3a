// The drawn codes: count codes of len characters each, stored as indices into
// the alphabet they were drawn from. Two bytes per character keep a million
// codes well below the size of the document they end up in.
#ifndef CODEBOOK_BASE_CODE_MATRIX_H_
#define CODEBOOK_BASE_CODE_MATRIX_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "base/alphabet.h"

namespace codebook {

// Holds exactly count * len cells, each an index into its alphabet (never
// empty), so that whoever reads one needs no check of their own.
class CodeMatrix {
 public:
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
    CodeMatrix m(std::move(alphabet));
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
  explicit CodeMatrix(Alphabet alphabet) : alphabet_(std::move(alphabet)) {}

  Alphabet alphabet_;
  std::size_t count_ = 0;
  std::size_t len_ = 0;
  std::vector<std::uint16_t> cells_;
};

}  // namespace codebook

#endif  // CODEBOOK_BASE_CODE_MATRIX_H_
