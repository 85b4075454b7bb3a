// Drawing speed: characters per second of drawCodes with the system source,
// beside the floor it cannot beat, one two-byte getrandom call per character.
#include <benchmark/benchmark.h>
#include <sys/random.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>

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

// The platform call drawCodes uses, without the drawing around it: tells the
// wrapper's cost apart from the draw's.
void BM_SecureRandom2Loop(benchmark::State& state) {
  for (auto _ : state) {
    for (std::int64_t i = 0; i < kChars; ++i) {
      std::uint8_t bytes[2];
      if (!platform::secureRandom2(bytes)) std::abort();
      benchmark::DoNotOptimize(bytes);
    }
  }
  state.SetItemsProcessed(state.iterations() * kChars);
}
BENCHMARK(BM_SecureRandom2Loop)->Unit(benchmark::kMillisecond);

// The program's draw with its default alphabet, as main calls it.
void BM_DrawCodes(benchmark::State& state) {
  const Result<Alphabet> alphabet = assembleAlphabet(Options{}.alphabet, "");
  if (!alphabet) std::abort();
  SystemRandom random;
  for (auto _ : state) {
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
