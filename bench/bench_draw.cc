// Drawing speed: characters per second of drawCodes with the system source
// read in blocks, beside the same draw with one two-byte request per
// character (the way it drew before), and beside the floor it cannot beat:
// a bare loop over the source read in the same blocks.
#include <benchmark/benchmark.h>
#include <sys/random.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <span>

#include "src/alphabet.h"
#include "src/draw.h"
#include "src/options.h"
#include "src/platform/random.h"

namespace codebook {
namespace {

// 10 000 codes of 8 characters: one of the end-to-end runs.
constexpr std::uint64_t kCount = 10000;
constexpr std::uint64_t kLen = 8;
constexpr std::int64_t kChars = kCount * kLen;

// The floor: nothing but the requests the one-request-per-draw rule needs.
void BM_GetrandomLoop(benchmark::State& state) {
  for (auto _ : state) {
    for (std::int64_t i = 0; i < kChars; ++i) {
      std::uint8_t bytes[2];
      if (::getrandom(bytes, 2, 0) != 2) std::abort();
      benchmark::DoNotOptimize(bytes);
    }
  }
  state.SetItemsProcessed(state.iterations() * kChars);
}
BENCHMARK(BM_GetrandomLoop)->Unit(benchmark::kMillisecond);

// A system call that does no work, as often: what the kernel round trip
// alone costs on this machine, so that the floor above can be explained.
void BM_EmptySyscallLoop(benchmark::State& state) {
  for (auto _ : state) {
    for (std::int64_t i = 0; i < kChars; ++i) {
      benchmark::DoNotOptimize(::syscall(SYS_getppid));
    }
  }
  state.SetItemsProcessed(state.iterations() * kChars);
}
BENCHMARK(BM_EmptySyscallLoop)->Unit(benchmark::kMillisecond);

// The floor of the block reads: the platform call drawCodes' source uses,
// in blocks of the same size, each pair taken as one character with the
// same rejection, and nothing else.
void BM_BlockLoop(benchmark::State& state) {
  std::uint8_t block[SystemRandom::kBlock];
  constexpr std::uint16_t kLimit = 65520;  // 36 characters
  for (auto _ : state) {
    std::size_t at = sizeof block;
    for (std::int64_t i = 0; i < kChars; ++i) {
      std::uint16_t h;
      do {
        if (at == sizeof block) {
          if (!platform::secureRandomFill(block)) std::abort();
          at = 0;
        }
        h = static_cast<std::uint16_t>(block[at] << 8 | block[at + 1]);
        at += 2;
      } while (h >= kLimit);
      benchmark::DoNotOptimize(h % 36);
    }
  }
  state.SetItemsProcessed(state.iterations() * kChars);
}
BENCHMARK(BM_BlockLoop)->Unit(benchmark::kMillisecond);

// The source the program drew from before: one two-byte request per draw.
class OneRequestPerDraw : public RandomSource {
 public:
  Status read2(std::uint8_t out[2]) override {
    return platform::secureRandomFill(std::span<std::uint8_t>(out, 2));
  }
};

void BM_DrawCodesOneRequestPerDraw(benchmark::State& state) {
  const Result<Alphabet> alphabet = assembleAlphabet(Options{}.alphabet, "");
  if (!alphabet) std::abort();
  OneRequestPerDraw random;
  for (auto _ : state) {
    Result<CodeMatrix> codes = drawCodes(*alphabet, kCount, kLen, random);
    if (!codes) std::abort();
    benchmark::DoNotOptimize(codes);
  }
  state.SetItemsProcessed(state.iterations() * kChars);
}
BENCHMARK(BM_DrawCodesOneRequestPerDraw)->Unit(benchmark::kMillisecond);

// The program's draw with its default alphabet, as main calls it (a fresh
// source per draw, as each run has).
void BM_DrawCodes(benchmark::State& state) {
  const Result<Alphabet> alphabet = assembleAlphabet(Options{}.alphabet, "");
  if (!alphabet) std::abort();
  for (auto _ : state) {
    SystemRandom random;
    Result<CodeMatrix> codes = drawCodes(*alphabet, kCount, kLen, random);
    if (!codes) std::abort();
    benchmark::DoNotOptimize(codes);
  }
  state.SetItemsProcessed(state.iterations() * kChars);
}
BENCHMARK(BM_DrawCodes)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace codebook

BENCHMARK_MAIN();
