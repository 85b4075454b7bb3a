// How the booklet's pages are filled, through the real program and
// typesetter: no code split between cards that are cut apart, no page but
// the last left largely empty, a cutting frame that survives a 1-bit
// print, and large print that is large.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/pdf_util.h"
#include "tests/test_util.h"

namespace codebook {
namespace {

using pdf::Page;
using pdf::Word;

class Layout : public testing::Test {
 protected:
  void SetUp() override {
    for (const char* tool : {"typst", "pdftotext", "pdftoppm"}) {
      if (!testutil::onPath(tool)) GTEST_SKIP() << tool << " is not on PATH";
    }
  }

  // Runs the program with a shipped template, writing out.pdf.
  void run(const std::string& file, std::vector<std::string> args) {
    args.insert(args.begin(), {CODEBOOK_BIN, "-doc",
                               std::string(CODEBOOK_SOURCE_DIR) + "/" + file});
    const auto r = testutil::runProcess(args, dir_.path());
    ASSERT_EQ(r.exitStatus, 0) << r.err;
  }

  testutil::TempDir dir_;
};

struct Options {
  const char* name;
  std::vector<std::string> args;
};
void PrintTo(const Options& o, std::ostream* out) { *out << o.name; }
std::string nameOf(const testing::TestParamInfo<Options>& info) {
  return info.param.name;
}

// Codes of several lines each: a code a card can hold is printed whole on
// one card, never carried on to the next with "…".
class LongCodes : public Layout, public testing::WithParamInterface<Options> {};

TEST_P(LongCodes, NeverSplitBetweenCards) {
  ASSERT_NO_FATAL_FAILURE(run("dravelinA7.typ", GetParam().args));
  const std::vector<Page> pages = pdf::boxesOf(dir_.path(), "out.pdf");
  std::size_t ticks = 0;
  for (const Page& page : pages) {
    for (const Word& w : page.words) {
      ticks += w.text == "□";
      ASSERT_EQ(w.text.find("…"), std::string::npos)
          << "a code goes on from one card to the next, page " << w.page;
    }
  }
  const std::string count = GetParam().args.back();
  EXPECT_EQ(ticks, std::stoul(count));
}

INSTANTIATE_TEST_SUITE_P(Lengths, LongCodes,
                         testing::ValuesIn(std::vector<Options>{
                             {"TwentyFour", {"-len", "24", "-count", "40"}},
                             {"Forty", {"-len", "40", "-count", "40"}},
                             {"Sixty", {"-len", "60", "-count", "15"}},
                             {"OneColumnRussian",
                              {"-len", "21", "-alphabet-preset", "ru", "-count",
                               "41"}},
                         }),
                         nameOf);

// No page before the last is more than a third empty: between the top of
// the text area and the footer, the lowest ink is at most a third of the
// way up from the footer.
class FreeRoom : public Layout, public testing::WithParamInterface<Options> {};

TEST_P(FreeRoom, AtMostAThirdOnEveryPageButTheLast) {
  ASSERT_NO_FATAL_FAILURE(run("dravelinA7.typ", GetParam().args));
  const int dpi = 100;
  const double scale = dpi / 72.0;
  const std::vector<Page> pages = pdf::boxesOf(dir_.path(), "out.pdf");
  const std::vector<pdf::Gray> images =
      pdf::grayPages(dir_.path(), "out.pdf", dpi);
  ASSERT_EQ(images.size(), pages.size());
  ASSERT_GE(pages.size(), 2u);
  for (std::size_t p = 0; p + 1 < pages.size(); ++p) {
    double footer = 0;
    for (const Word& w : pages[p].words) {
      if (w.text == "отпечаток:") footer = w.y0;
    }
    ASSERT_GT(footer, 0) << "page " << p + 1;
    const pdf::Gray& g = images[p];
    const int top = static_cast<int>(3.5 * pdf::kPointsPerMm * scale);
    const int bottom = static_cast<int>(footer * scale) - 2;
    const int frame = static_cast<int>(1.5 * pdf::kPointsPerMm * scale);
    int lowest = top;
    for (int y = top; y < bottom; ++y) {
      for (int x = frame; x < g.width - frame; ++x) {
        if (g.ink(x, y)) {
          lowest = y;
          break;
        }
      }
    }
    const double empty = static_cast<double>(bottom - lowest) / (bottom - top);
    EXPECT_LE(empty, 1.0 / 3) << "page " << p + 1 << " of " << pages.size();
  }
}

INSTANTIATE_TEST_SUITE_P(OptionSets, FreeRoom,
                         testing::ValuesIn(std::vector<Options>{
                             {"Default", {}},
                             {"TwoHundred", {"-count", "200"}},
                             {"ReadmeExample",
                              {"-len", "6", "-count", "40", "-alphabet-preset",
                               "ru,num", "-name", "Аня,Борис"}},
                         }),
                         nameOf);

// The A7 pages are cut along a frame on their edge; a printer that sets
// each pixel black or white must keep it whole, at 150 dpi as at 300.
TEST_F(Layout, CuttingFrameSurvivesOneBitPrint) {
  ASSERT_NO_FATAL_FAILURE(run("dravelinA7.typ", {"-count", "10"}));
  for (int dpi : {150, 300}) {
    SCOPED_TRACE(std::to_string(dpi) + " dpi");
    for (const pdf::Gray& g : pdf::grayPages(dir_.path(), "out.pdf", dpi)) {
      auto edge = [&](bool vertical, bool far) {
        const int length = vertical ? g.height : g.width;
        int inked = 0;
        for (int i = 0; i < length; ++i) {
          bool any = false;
          for (int d = 0; d < 2; ++d) {
            const int across =
                far ? (vertical ? g.width : g.height) - 1 - d : d;
            any = any || (vertical ? g.ink(across, i) : g.ink(i, across));
          }
          inked += any;
        }
        return static_cast<double>(inked) / length;
      };
      for (bool vertical : {false, true}) {
        for (bool far : {false, true}) EXPECT_GT(edge(vertical, far), 0.99);
      }
    }
  }
}

// Large print: the tick box beside each code at least 4 mm square once
// printed (codes and text sizes are held by the sheet tests).
TEST_F(Layout, LargePrintTickBoxes) {
  ASSERT_NO_FATAL_FAILURE(run("dravelinA4Large.typ", {"-count", "30"}));
  const int dpi = 300;
  const double scale = dpi / 72.0;
  const std::vector<Page> pages = pdf::boxesOf(dir_.path(), "out.pdf");
  const std::vector<pdf::Gray> images =
      pdf::grayPages(dir_.path(), "out.pdf", dpi);
  int boxes = 0;
  for (std::size_t p = 0; p < pages.size(); ++p) {
    for (const Word& w : pages[p].words) {
      if (w.text != "□") continue;
      ++boxes;
      int left = images[p].width, right = -1, top = images[p].height,
          bottom = -1;
      for (int y = static_cast<int>(w.y0 * scale);
           y < static_cast<int>(w.y1 * scale) && y < images[p].height; ++y) {
        for (int x = static_cast<int>(w.x0 * scale);
             x < static_cast<int>(w.x1 * scale) && x < images[p].width; ++x) {
          if (!images[p].ink(x, y)) continue;
          left = std::min(left, x), right = std::max(right, x);
          top = std::min(top, y), bottom = std::max(bottom, y);
        }
      }
      EXPECT_GE((right - left + 1) * 25.4 / dpi, 4.0) << "page " << p + 1;
      EXPECT_GE((bottom - top + 1) * 25.4 / dpi, 4.0) << "page " << p + 1;
    }
  }
  EXPECT_EQ(boxes, 30);
}

}  // namespace
}  // namespace codebook
