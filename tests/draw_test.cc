#include "src/draw.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "tests/test_util.h"

namespace codebook {
namespace {

// Hands out a fixed byte script two bytes at a time and fails when it runs
// out, so a test sees exactly how many requests were made.
class ScriptedRandom : public RandomSource {
 public:
  explicit ScriptedRandom(std::vector<std::uint8_t> script)
      : script_(std::move(script)) {}
  Status read2(std::uint8_t out[2]) override {
    ++requests;
    if (next_ + 2 > script_.size()) return Error{"script ran out"};
    out[0] = script_[next_++];
    out[1] = script_[next_++];
    return Ok{};
  }
  int requests = 0;

 private:
  std::vector<std::uint8_t> script_;
  std::size_t next_ = 0;
};

Alphabet firstLetters(std::size_t n) {
  std::u32string a;
  for (std::size_t i = 0; i < n; ++i) a.push_back(0x4E00 + i);
  return testutil::alphabetOf(a);
}

TEST(Draw, LimitAndDiscard) {
  // For each n: the smallest value that is drawn again, then a value just
  // below it, which must be kept.
  const struct {
    std::size_t n;
    std::uint16_t limit;
  } cases[] = {{1, 65535}, {10, 65530}, {36, 65520}, {256, 65280}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.n);
    const std::uint16_t below = c.limit - 1;
    ScriptedRandom random({0xFF, 0xFF, static_cast<std::uint8_t>(c.limit >> 8),
                           static_cast<std::uint8_t>(c.limit & 0xFF),
                           static_cast<std::uint8_t>(below >> 8),
                           static_cast<std::uint8_t>(below & 0xFF)});
    Result<CodeMatrix> m = drawCodes(firstLetters(c.n), 1, 1, random);
    ASSERT_OK(m);
    EXPECT_EQ(random.requests, 3);
    EXPECT_EQ(m->cells()[0], below % c.n);
  }
}

TEST(Draw, BigEndianValueAndDrawOrder) {
  // 0x0102 = 258 picks index 8 of ten; then codes fill position by position.
  ScriptedRandom random(
      {0x01, 0x02, 0x00, 0x00, 0x00, 0x01, 0x00, 0x02, 0x00, 0x03, 0x00, 0x04});
  const Alphabet ten = firstLetters(10);
  Result<CodeMatrix> m = drawCodes(ten, 2, 3, random);
  ASSERT_TRUE(m.ok());
  EXPECT_EQ(m->count(), 2u);
  EXPECT_EQ(m->len(), 3u);
  EXPECT_EQ(m->cells(), (std::vector<std::uint16_t>{8, 0, 1, 2, 3, 4}));
  EXPECT_EQ(m->at(0, 0), ten[8]);
  EXPECT_EQ(m->at(1, 2), ten[4]);
}

TEST(Draw, EmptyMatricesReadNothing) {
  for (auto [count, len] : {std::pair<std::uint64_t, std::uint64_t>{0, 5},
                            {0, 18446744073709551615u},
                            {7, 0},
                            {0, 0}}) {
    ScriptedRandom random({});
    Result<CodeMatrix> m = drawCodes(firstLetters(3), count, len, random);
    ASSERT_OK(m);
    EXPECT_EQ(random.requests, 0);
    EXPECT_EQ(m->count(), count);
    EXPECT_TRUE(m->cells().empty());
  }
}

TEST(Draw, SizesThatCannotBeHeldFailBeforeDrawing) {
  for (auto [count, len] : {std::pair<std::uint64_t, std::uint64_t>{
                                18446744073709551615u, 18446744073709551615u},
                            {4294967296u, 4294967296u},
                            {kMaxCells + 1, 1},
                            {kMaxCells + 1, 0},
                            {1, kMaxCells + 1}}) {
    ScriptedRandom random({});
    Result<CodeMatrix> m = drawCodes(firstLetters(3), count, len, random);
    ASSERT_FALSE(m.ok());
    EXPECT_EQ(random.requests, 0);
    EXPECT_EQ(m.error().message.rfind("слишком много символов", 0), 0u)
        << m.error().message;
  }
}

TEST(Draw, EmptyCodesAreCountedNotMultiplied) {
  ScriptedRandom random({});
  const Result<CodeMatrix> m =
      drawCodes(firstLetters(3), kMaxCells + 1, 0, random);
  ASSERT_FALSE(m.ok());
  EXPECT_EQ(m.error().message,
            "слишком много символов: -count 268435457 пустых кодов (-len 0, "
            "каждый за один символ) больше предела в 268435456");
}

TEST(Draw, SourceFailureIsReturnedAsIs) {
  ScriptedRandom random({0x00, 0x01});
  Result<CodeMatrix> m = drawCodes(firstLetters(3), 1, 2, random);
  ASSERT_FALSE(m.ok());
  EXPECT_EQ(m.error().message, "script ran out");
}

// With the real source: counts over a 5-letter alphabet must fit a uniform
// distribution. 4 degrees of freedom: a uniform draw exceeds 40 with
// probability 4e-8, so a correct draw never fails this. At 200 000 draws it
// sees only gross faults: a letter never drawn, or one drawn 3.8% more often
// than its share (caught in 99% of runs, 2.7% in half of them). The bias the
// discard above the limit removes (one 16-bit value in 65 536: 6e-5 of a
// letter's share here) is some 600 times too small to show, and so is a limit
// off by one; LimitAndDiscard checks the limit with scripted values.
TEST(Draw, SystemSourceLooksUniform) {
  constexpr std::size_t n = 5, draws = 200000;
  SystemRandom random;
  Result<CodeMatrix> m = drawCodes(firstLetters(n), draws / 8, 8, random);
  ASSERT_OK(m);
  std::vector<double> seen(n);
  for (std::uint16_t cell : m->cells()) ++seen.at(cell);
  double chi2 = 0;
  const double expected = static_cast<double>(draws) / n;
  for (double s : seen) chi2 += (s - expected) * (s - expected) / expected;
  EXPECT_LT(chi2, 40.0);
}

// The system source hands out its block two bytes at a time and then
// fetches a fresh one: across a block's end no pair comes again.
TEST(Draw, SystemSourceNeverRepeatsItsBlock) {
  SystemRandom random;
  constexpr std::size_t pairs = SystemRandom::kBlock / 2;
  std::vector<std::uint16_t> first(pairs), second(pairs);
  for (auto* block : {&first, &second}) {
    for (std::uint16_t& v : *block) {
      std::uint8_t bytes[2];
      ASSERT_OK(random.read2(bytes));
      v = static_cast<std::uint16_t>(bytes[0] << 8 | bytes[1]);
    }
  }
  std::size_t same = 0;
  for (std::size_t i = 0; i < pairs; ++i) same += first[i] == second[i];
  // By chance about 2048/65536 of a pair; a reused block would match all.
  EXPECT_LT(same, 10u);
}

}  // namespace
}  // namespace codebook
