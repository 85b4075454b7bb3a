#include "src/progress.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "base/strings.h"
#include "src/draw.h"
#include "tests/test_util.h"

namespace codebook {
namespace {

using namespace std::chrono_literals;
using Time = std::chrono::steady_clock::time_point;

// A clock the test moves by hand, and everything written to the terminal.
struct Terminal {
  Time now{};
  std::string written;
  ProgressLine line(std::uint64_t total,
                    ProgressLine::Style style = ProgressLine::Style::kInPlace) {
    return ProgressLine(
        "выбор кодов", total, [this] { return now; },
        [this](std::string_view text) { written += text; }, style);
  }
};

TEST(ProgressLine, QuietForTheFirstSecond) {
  Terminal t;
  {
    ProgressLine line = t.line(100);
    for (int i = 0; i <= 100; ++i) {
      t.now += 9ms;
      line.update(i);
    }
  }
  EXPECT_EQ(t.written, "");
}

TEST(ProgressLine, LongWorkShowsOneLineAndErasesIt) {
  Terminal t;
  ProgressLine line = t.line(1000);
  const struct {
    std::chrono::milliseconds after;
    std::uint64_t done;
    std::string shown;
  } steps[] = {
      {500ms, 100, ""},
      {600ms, 200, "\rвыбор кодов: 20%"},
      {100ms, 300, ""},  // too soon after the last redraw
      {150ms, 300, "\rвыбор кодов: 30%"},
      {300ms, 300, ""},  // the same percentage
      {300ms, 1000, "\rвыбор кодов: 100%"},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.done);
    t.written.clear();
    t.now += step.after;
    line.update(step.done);
    EXPECT_EQ(t.written, step.shown);
  }
  t.written.clear();
  line.finish();
  // "выбор кодов: 100%" is 17 characters on screen.
  EXPECT_EQ(t.written, "\r" + std::string(17, ' ') + "\r");
  t.written.clear();
  t.now += 10s;
  line.update(1000);
  line.finish();
  EXPECT_EQ(t.written, "");
}

// Where stderr is no terminal (a log, a pipe): whole lines, after the same
// quiet second, at least five seconds apart, and nothing erased at the end.
TEST(ProgressLine, ElsewhereWholeLinesSpacedOut) {
  Terminal t;
  ProgressLine line = t.line(1000, ProgressLine::Style::kLines);
  const struct {
    std::chrono::milliseconds after;
    std::uint64_t done;
    std::string shown;
  } steps[] = {
      {500ms, 100, ""},
      {600ms, 200, "выбор кодов: 20%\n"},
      {1000ms, 300, ""},  // too soon after the last line
      {3000ms, 400, ""},
      {1000ms, 500, "выбор кодов: 50%\n"},
      {6000ms, 500, ""},  // the same percentage
      {1ms, 990, "выбор кодов: 99%\n"},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.done);
    t.written.clear();
    t.now += step.after;
    line.update(step.done);
    EXPECT_EQ(t.written, step.shown);
  }
  t.written.clear();
  line.finish();
  EXPECT_EQ(t.written, "");
}

// A script that takes a tick of the clock for every request.
class SlowRandom : public RandomSource {
 public:
  explicit SlowRandom(Terminal& t) : t_(t) {}
  Status read2(std::uint8_t out[2]) override {
    t_.now += 1ms;
    out[0] = out[1] = 0;
    return Ok{};
  }

 private:
  Terminal& t_;
};

TEST(ProgressLine, DrawFinishesTheLineItShowed) {
  Terminal t;
  SlowRandom random(t);
  ProgressLine line = t.line(20000);
  const Result<CodeMatrix> codes =
      drawCodes(testutil::alphabetOf(U"АБ"), 5000, 4, random, &line);
  ASSERT_TRUE(codes.ok()) << codes.error().message;
  EXPECT_NE(t.written.find("\rвыбор кодов: 20%"), std::string::npos)
      << t.written;
  // The last percentage shown ("выбор кодов: 98%" or longer), then blanks
  // over all of its line.
  const std::string tail = t.written.substr(t.written.rfind('%') + 1);
  ASSERT_GE(tail.size(), 16u + 2);
  EXPECT_EQ(tail, concat("\r", std::string(tail.size() - 2, ' '), "\r"));
}

}  // namespace
}  // namespace codebook
