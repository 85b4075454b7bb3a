// Drawing the code matrix: every character chosen uniformly from the
// alphabet with the system's secure random source, two bytes per draw.
#ifndef CODEBOOK_DRAW_H_
#define CODEBOOK_DRAW_H_

#include <array>
#include <cstddef>
#include <cstdint>

#include "base/code_matrix.h"
#include "base/result.h"
#include "src/progress.h"

namespace codebook {

// Where draws come from; tests replace the system source with a script.
class RandomSource {
 public:
  virtual ~RandomSource() = default;
  virtual Status read2(std::uint8_t out[2]) = 0;
};

// Hands out the system source's bytes two at a time from a block fetched in
// one go, so that a draw costs far less than a request to the system. Every
// pair is handed out once; the block is wiped when it is used up or the
// source goes.
class SystemRandom : public RandomSource {
 public:
  SystemRandom() = default;
  ~SystemRandom() override;
  SystemRandom(const SystemRandom&) = delete;
  SystemRandom& operator=(const SystemRandom&) = delete;
  Status read2(std::uint8_t out[2]) override;

  // Bytes fetched at once: 2048 draws.
  static constexpr std::size_t kBlock = 4096;

 private:
  std::array<std::uint8_t, kBlock> block_{};
  std::size_t next_ = kBlock;  // the first byte not yet handed out
};

// The most characters (count × len, an empty code counting as one) a run may
// ask for: beyond it neither the codes nor the document built from them can
// be held, and the typesetter would never finish anyway.
inline constexpr std::uint64_t kMaxCells = std::uint64_t{1} << 28;

// Checks the size before any randomness is read. A failing source is
// returned as its own error; the caller ends the run with it. A progress
// line, when given, follows the draw and is finished before the return.
Result<CodeMatrix> drawCodes(const Alphabet& alphabet, std::uint64_t count,
                             std::uint64_t len, RandomSource& random,
                             ProgressLine* progress = nullptr);

}  // namespace codebook

#endif  // CODEBOOK_DRAW_H_
