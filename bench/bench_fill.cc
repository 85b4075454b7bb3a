// Filling speed: bytes per second of the three filling steps the driver runs
// (codes, alphabet, names) on documents of 10^4 and 10^6 codes, beside a
// memcpy of the same number of bytes in the same process.
#include <benchmark/benchmark.h>
#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "base/code_matrix.h"
#include "src/alphabet.h"
#include "src/options.h"
#include "src/platform/files.h"
#include "typst/typst.h"

namespace codebook {
namespace {

constexpr std::size_t kLen = 8;
constexpr char kNames[] = "Анна,Борис";

// Every marker the filling needs, for when the default template is missing.
constexpr char kFixture[] =
    "/* name */ #let name = \"\"\n"
    "#let group = [/* name */ #text(hyphenate: false)[#name]]\n"
    "/* codes */ #let codes = ()\n"
    "#let alphabet = [\n"
    "  /* alphabet */\n"
    "]\n"
    "/* columns */ #columns(4, gutter: 1em, codes.join(linebreak()))\n";

std::string templateText() {
  Result<std::string> text = platform::readFile(CODEBOOK_TEMPLATE);
  return text ? std::move(*text) : std::string(kFixture);
}

// The fill does not care where the codes came from, so a seeded generator
// stands in for the secure source and keeps setup quick.
CodeMatrix matrixOf(std::size_t count) {
  Result<Alphabet> alphabet = assembleAlphabet(Options{}.alphabet, "");
  if (!alphabet) std::abort();
  std::mt19937 gen(1);
  std::uniform_int_distribution<std::uint16_t> pick(
      0, static_cast<std::uint16_t>(alphabet->size() - 1));
  std::vector<std::uint16_t> cells(count * kLen);
  for (std::uint16_t& cell : cells) cell = pick(gen);
  return CodeMatrix::make(std::move(*alphabet), count, kLen, std::move(cells))
      .value();
}

// The three filling steps in the driver's order (codes, alphabet, names),
// each taking the previous document.
std::string fill(const std::string& tmpl, const CodeMatrix& codes) {
  Result<std::string> doc = typst::InsertCodes(tmpl, codes);
  if (!doc) std::abort();
  doc = typst::InsertAlphabet(*doc, codes.alphabet());
  if (!doc) std::abort();
  doc = typst::InsertName(*doc, kNames);
  if (!doc) std::abort();
  return std::move(*doc);
}

void BM_Fill(benchmark::State& state) {
  const std::string tmpl = templateText();
  const CodeMatrix codes = matrixOf(static_cast<std::size_t>(state.range(0)));
  std::size_t bytes = 0;
  for (auto _ : state) {
    std::string doc = fill(tmpl, codes);
    bytes = doc.size();
    benchmark::DoNotOptimize(doc.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(bytes));
  state.counters["doc_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_Fill)->Arg(10000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// InsertCodes alone: it writes nearly every byte, so it should be most of
// BM_Fill; the rest is the two later steps copying the document again.
void BM_InsertCodes(benchmark::State& state) {
  const std::string tmpl = templateText();
  const CodeMatrix codes = matrixOf(static_cast<std::size_t>(state.range(0)));
  std::size_t bytes = 0;
  for (auto _ : state) {
    Result<std::string> doc = typst::InsertCodes(tmpl, codes);
    if (!doc) std::abort();
    bytes = doc->size();
    benchmark::DoNotOptimize(doc->data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(bytes));
}
BENCHMARK(BM_InsertCodes)
    ->Arg(10000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond);

// The floor: copying the finished document once into memory already mapped.
void BM_Memcpy(benchmark::State& state) {
  const std::string doc =
      fill(templateText(), matrixOf(static_cast<std::size_t>(state.range(0))));
  std::vector<char> target(doc.size());
  for (auto _ : state) {
    std::memcpy(target.data(), doc.data(), doc.size());
    benchmark::DoNotOptimize(target.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(doc.size()));
  state.counters["doc_bytes"] = static_cast<double>(doc.size());
}
BENCHMARK(BM_Memcpy)->Arg(10000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// The floor for one filling step in a real run, which writes a new document
// into memory the process has not touched yet: map fresh pages, copy, unmap.
// The difference to BM_Memcpy is the cost of faulting the pages in.
void BM_MemcpyToFreshPages(benchmark::State& state) {
  const std::string doc =
      fill(templateText(), matrixOf(static_cast<std::size_t>(state.range(0))));
  for (auto _ : state) {
    void* target = ::mmap(nullptr, doc.size(), PROT_READ | PROT_WRITE,
                          MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (target == MAP_FAILED) std::abort();
    std::memcpy(target, doc.data(), doc.size());
    benchmark::DoNotOptimize(target);
    benchmark::ClobberMemory();
    ::munmap(target, doc.size());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(doc.size()));
}
BENCHMARK(BM_MemcpyToFreshPages)
    ->Arg(10000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace codebook

BENCHMARK_MAIN();
