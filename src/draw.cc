#include "src/draw.h"

#include <new>
#include <string>

#include "src/platform/random.h"

namespace codebook {

SystemRandom::~SystemRandom() { platform::wipe(block_); }

Status SystemRandom::read2(std::uint8_t out[2]) {
  if (next_ == kBlock) {
    if (Status s = platform::secureRandomFill(block_); !s) {
      platform::wipe(block_);
      return s;
    }
    next_ = 0;
  }
  out[0] = block_[next_];
  out[1] = block_[next_ + 1];
  // Handed out bytes are not kept: a discarded pair is never seen again.
  block_[next_] = block_[next_ + 1] = 0;
  next_ += 2;
  return Ok{};
}

namespace {

// Finishes the progress line on every way out of the draw.
struct ProgressFinisher {
  ProgressLine* progress;
  ~ProgressFinisher() {
    if (progress != nullptr) progress->finish();
  }
};

// How many characters are drawn between two looks at the clock.
constexpr std::size_t kProgressStep = 4096;

}  // namespace

Result<CodeMatrix> drawCodes(const Alphabet& alphabet, std::uint64_t count,
                             std::uint64_t len, RandomSource& random,
                             ProgressLine* progress) {
  const ProgressFinisher finisher{progress};
  if (len == 0 && count > kMaxCells) {
    // Empty codes still take room in the document, one character's worth
    // each; a product with -len 0 would read as nothing.
    return Error{"слишком много символов: -count " + std::to_string(count) +
                 " пустых кодов (-len 0, каждый за один символ) больше "
                 "предела в " +
                 std::to_string(kMaxCells)};
  }
  if (count != 0 && len > kMaxCells / count) {
    return Error{"слишком много символов: -count " + std::to_string(count) +
                 " × -len " + std::to_string(len) + " больше предела в " +
                 std::to_string(kMaxCells)};
  }

  const std::size_t cells =
      static_cast<std::size_t>(count) * static_cast<std::size_t>(len);
  std::vector<std::uint16_t> drawn;
  try {
    drawn.reserve(cells);
  } catch (const std::bad_alloc&) {
    return Error{"не хватает памяти для " + std::to_string(cells) +
                 " символов кодов"};
  }

  // An alphabet holds 1 to kMaxAlphabet characters, so n is never 0.
  const auto n = static_cast<std::uint16_t>(alphabet.size());
  // The largest multiple of n that fits in 16 bits: values at or above it
  // would favour the first characters, so they are drawn again.
  const auto limit =
      static_cast<std::uint16_t>(kMaxAlphabet - kMaxAlphabet % n);
  for (std::size_t i = 0; i < cells; ++i) {
    if (progress != nullptr && i % kProgressStep == 0) progress->update(i);
    std::uint16_t h;
    do {
      std::uint8_t bytes[2];
      if (Status s = random.read2(bytes); !s) return s.error();
      h = static_cast<std::uint16_t>(bytes[0] << 8 | bytes[1]);
    } while (h >= limit);
    drawn.push_back(static_cast<std::uint16_t>(h % n));
  }
  // Every cell is below n, so the matrix always forms; value() would throw
  // only on a bug here.
  return CodeMatrix::make(alphabet, static_cast<std::size_t>(count),
                          static_cast<std::size_t>(len), std::move(drawn))
      .value();
}

}  // namespace codebook
