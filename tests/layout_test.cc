// How the booklet's pages are filled, through the real program and
// typesetter: no code split between cards that are cut apart, no page but
// the last left largely empty, a cutting frame inside the page that
// survives a 1-bit print, large print that is large, and a bar under every
// digit of a code in every script.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "tests/pdf_util.h"
#include "tests/test_util.h"

namespace codebook {
namespace {

using pdf::Page;
using pdf::Word;

class Layout : public pdf::TypesetRun {
 protected:
  // Runs the program with a shipped template, writing out.pdf.
  void runOn(const std::string& file, std::vector<std::string> args) {
    const auto r = runShipped(file, std::move(args));
    ASSERT_EQ(r.exitStatus, 0) << r.err;
  }
};

struct Options {
  const char* name;
  std::vector<std::string> args;
  const char* file = "dravelinA7.typ";  // the shipped template
};
void PrintTo(const Options& o, std::ostream* out) { *out << o.name; }
std::string nameOf(const testing::TestParamInfo<Options>& info) {
  return info.param.name;
}

// Codes of several lines each: a line of two codes that a card can hold is
// printed whole on one card, never carried on to the next with "…".
class LongCodes : public Layout, public testing::WithParamInterface<Options> {};

TEST_P(LongCodes, NeverSplitBetweenCards) {
  ASSERT_NO_FATAL_FAILURE(runOn("dravelinA7.typ", GetParam().args));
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
  EXPECT_EQ(ticks, std::stoul(count) / 2);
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

// No page before the last of its run is more than a third empty: between
// the top of the text area and the footer, the lowest ink is at most a
// third of the way up from the footer. A run is a pair's pages (the names
// above "Строка:"), the pages read at the meeting, and each role's steps
// at the call. A page may be emptier only when what starts the next page,
// a part that stays whole, would not have fitted into that room: the next
// page's lines up to the next numbered line (a rule or a code), or all of
// them when the page is the phone list or the dictation table.
class FreeRoom : public Layout, public testing::WithParamInterface<Options> {};

std::string runOf(const Page& page) {
  const std::string text = pdf::pageText(page);
  for (const char* title : {"Вы просите о важном", "Вас просят о важном",
                            "You ask them for something important",
                            "They ask you for something important"}) {
    if (text.find(title) != std::string::npos) return title;
  }
  for (const Word& legend : page.words) {
    if (legend.text != "Строка:" && legend.text != "Line:") continue;
    std::vector<const Word*> above;
    for (const Word& w : page.words) {
      if (w.y1 <= legend.y0 + 1 && w.y1 > legend.y0 - 12) above.push_back(&w);
    }
    std::sort(above.begin(), above.end(),
              [](const Word* l, const Word* r) { return l->x0 < r->x0; });
    std::string names;
    for (const Word* w : above) names += w->text + " ";
    return names;
  }
  return "";
}

TEST_P(FreeRoom, AtMostAThirdOnEveryPageButTheLast) {
  ASSERT_NO_FATAL_FAILURE(runOn(GetParam().file, GetParam().args));
  const int dpi = 100;
  const double scale = dpi / 72.0;
  const std::vector<Page> all = pdf::boxesOf(dir_.path(), "out.pdf");
  std::vector<pdf::Gray> images = pdf::grayPages(dir_.path(), "out.pdf", dpi);
  ASSERT_EQ(images.size(), all.size());
  // The page that says how to print is no page of the booklet.
  const std::vector<Page> pages = pdf::bookletPages(all);
  images.erase(images.begin(), images.begin() + (all.size() - pages.size()));
  ASSERT_GE(pages.size(), 2u);
  const int top = static_cast<int>(3.5 * pdf::kPointsPerMm * scale);
  // Inside the cutting frame, which stands 1.5 mm in from the page edge.
  const int frame = static_cast<int>(2.5 * pdf::kPointsPerMm * scale);
  const auto footerOf = [&](std::size_t p) {
    double footer = 0;
    for (const Word& w : pages[p].words) {
      if (w.text == "сверка:" || w.text == "words:") footer = w.y0;
    }
    return static_cast<int>(footer * scale) - 2;
  };
  const auto inked = [&](const pdf::Gray& g, int y) {
    for (int x = frame; x < g.width - frame; ++x) {
      if (g.ink(x, y)) return true;
    }
    return false;
  };
  for (std::size_t p = 0; p + 1 < pages.size(); ++p) {
    // A blank page ends a run: after a copy of an odd number of pages, or
    // before the card by the phone, which starts on a leaf's front.
    const auto blank = [&](std::size_t q) {
      return std::none_of(
          pages[q].words.begin(), pages[q].words.end(),
          [&](const Word& w) { return w.y1 * scale < footerOf(q); });
    };
    if (blank(p) || blank(p + 1)) continue;
    if (runOf(pages[p]) != runOf(pages[p + 1])) continue;
    const int bottom = footerOf(p);
    ASSERT_GT(bottom, top) << "page " << p + 1;
    const pdf::Gray& g = images[p];
    int lowest = top;
    for (int y = top; y < bottom; ++y) {
      if (inked(g, y)) lowest = y;
    }
    const double empty = static_cast<double>(bottom - lowest) / (bottom - top);
    if (empty <= 1.0 / 3) continue;
    // The next page's first part, by its lines (words at one height).
    std::map<double, std::vector<const Word*>> lines;
    const double footer = (footerOf(p + 1) + 2) / scale;
    for (const Word& w : pages[p + 1].words) {
      if (w.y1 <= footer) lines[std::round(w.y0)].push_back(&w);
    }
    const std::string text = pdf::pageText(pages[p + 1]);
    // (In the Russian templates' words or the English ones'.)
    const bool whole =
        text.find("Телефоны и карты своих") != std::string::npos ||
        text.find("Диктовка по буквам") != std::string::npos ||
        text.find("Members’ phones and cards") != std::string::npos ||
        text.find("Spelling table") != std::string::npos;
    const std::regex numbered("\\d+\\.");
    double first = -1, last = -1;
    if (whole) {
      // The whole page, blank lines to write on included: its ink.
      const pdf::Gray& n = images[p + 1];
      for (int y = top; y < footerOf(p + 1); ++y) {
        if (!inked(n, y)) continue;
        if (first < 0) first = y / scale;
        last = y / scale;
      }
    }
    bool seen = false;  // a numbered line
    for (const auto& [y, words] : lines) {
      if (whole) break;
      const Word* left = *std::min_element(
          words.begin(), words.end(),
          [](const Word* a, const Word* b) { return a->x0 < b->x0; });
      if (std::regex_match(left->text, numbered)) {
        if (seen) break;
        seen = true;
      }
      if (first < 0) first = y;
      for (const Word* w : words) last = std::max(last, w->y1);
    }
    // The room for it: less the half line between two parts and the half
    // line the text area ends above the footer (10 pt text, 1.35 apart).
    const double gaps = 1.35 * 10;
    EXPECT_GT(last - first, (bottom - lowest) / scale - gaps)
        << "page " << p + 1 << " of " << pages.size() << " is "
        << static_cast<int>(empty * 100)
        << " % empty, and the next page's first part would fit there";
  }
}

INSTANTIATE_TEST_SUITE_P(
    OptionSets, FreeRoom,
    testing::ValuesIn(std::vector<Options>{
        {"Default", {}},
        {"TwoHundred", {"-count", "200"}},
        {"ReadmeExample", {"-len", "6", "-count", "40", "-name", "Аня,Борис"}},
        {"RussianAndDigits",
         {"-len", "6", "-count", "40", "-alphabet-preset", "ru,num", "-name",
          "Аня,Борис"}},
        // The English words take other room on the same pages.
        {"English",
         {"-len", "6", "-count", "40", "-alphabet-preset", "en,num", "-name",
          "Anna,Ben"},
         "dravelinA7En.typ"},
    }),
    nameOf);

// Type on its baseline: every word of a text line stands on the line's
// baseline, inline code characters among the reading text included (a box
// around them would stand on its bottom edge, 2 pt higher). A word box
// reaches from the font's ascent to its descent, so the baseline is the
// descent above the box's foot: DejaVu Sans Mono's 0.240 of a box 1.0 em
// deep, Libertinus Serif's 0.246 of one 1.14 em deep. Monospace words are
// known by their width, 0.602 em a character (a line's number ends in
// the serif's full stop). On the large print sheets
// the cards lie turned a quarter, the fronts' one way and the backs' the
// other, one card on each half of the sheet.
struct Oriented {
  double lo, hi;  // across the line, toward the glyphs' foot
  double base;
  double along;  // the word's middle along the line
};
Oriented orient(const Word& w, int turn) {
  const double length = turn == 0 ? w.x1 - w.x0 : w.y1 - w.y0;
  const double across = turn == 0 ? w.y1 - w.y0 : w.x1 - w.x0;
  const double chars = static_cast<double>(pdf::characters(w.text).size());
  // A line's number is monospace digits and the serif's full stop.
  const double advance = 1233.0 / 2048;  // of a box 1 em deep
  const double dot = length - advance * (chars - 1) * across;
  const bool mono =
      std::abs(length - advance * chars * across) < 0.003 * across ||
      (chars > 1 && w.text.ends_with(".") && dot > 0.15 * across &&
       dot < 0.35 * across);
  const double descent = mono ? 0.2402 : 0.246 / 1.14;
  if (turn == 0) return {w.y0, w.y1, w.y1 - descent * across, 0};
  const double along = (w.y0 + w.y1) / 2;
  if (turn < 0) return {w.x0, w.x1, w.x1 - descent * across, along};
  return {-w.x1, -w.x0, -(w.x0 + descent * across), along};
}

class Baselines : public Layout, public testing::WithParamInterface<Options> {};

TEST_P(Baselines, EveryWordOnItsLine) {
  ASSERT_NO_FATAL_FAILURE(runOn(GetParam().file, GetParam().args));
  const bool sheets = std::string(GetParam().file) != "dravelinA7.typ" &&
                      std::string(GetParam().file) != "dravelinA7En.typ";
  std::size_t lines = 0;
  for (const Page& page : pdf::boxesOf(dir_.path(), "out.pdf")) {
    // Sheets: the printing sheet upright, then fronts and backs.
    const int turn = !sheets || page.words.empty() || page.words[0].page <= 2
                         ? 0
                     : page.words[0].page % 2 == 1 ? -1
                                                   : 1;
    std::vector<Oriented> at;
    for (const Word& w : page.words) at.push_back(orient(w, turn));
    for (std::size_t i = 0; i < at.size(); ++i) {
      for (std::size_t j = i + 1; j < at.size(); ++j) {
        // One line: boxes that overlap by most of the smaller one.
        const double overlap =
            std::min(at[i].hi, at[j].hi) - std::max(at[i].lo, at[j].lo);
        const double least = std::min(at[i].hi - at[i].lo, at[j].hi - at[j].lo);
        // Large print's two cards meet across the middle of the sheet.
        const bool sameCard =
            (at[i].along < page.height / 2) == (at[j].along < page.height / 2);
        if (overlap < 0.6 * least || !sameCard) continue;
        ++lines;
        EXPECT_NEAR(at[i].base, at[j].base, 0.5)
            << "page " << page.words[i].page << ": \"" << page.words[i].text
            << "\" and \"" << page.words[j].text << "\"";
      }
    }
  }
  EXPECT_GT(lines, 0u);
}

// The head's inline code text in every size: the digits and the letters
// taken for them, the look-alike pairs, Latin letters among Cyrillic ones.
INSTANTIATE_TEST_SUITE_P(Templates, Baselines,
                         testing::ValuesIn(std::vector<Options>{
                             {"A7",
                              {"-alphabet", "АBВ0О1Il3З", "-count", "40"}},
                             {"A7English",
                              {"-alphabet-preset", "en,num", "-count", "40"},
                              "dravelinA7En.typ"},
                             {"A4LargeEnglish",
                              {"-alphabet", "АBВ0О1Il3З", "-count", "40"},
                              "dravelinA4LargeEn.typ"},
                         }),
                         nameOf);

// The A7 pages are cut along a frame 1.5 mm inside the page edge, so that
// it stays whole when the pages are printed several to a sheet and shrunk
// to a printer's margins, and neighbouring pages' frames stay apart: whole
// where a printer sets each pixel black or white, at 150 dpi as at 300;
// nothing printed between it and the edge; every word inside it. The page
// that says how to print has none, being no page to keep.
TEST_F(Layout, CuttingFrameInsideThePage) {
  ASSERT_NO_FATAL_FAILURE(runOn("dravelinA7.typ", {"-count", "10"}));
  const std::vector<Page> pages = pdf::boxesOf(dir_.path(), "out.pdf");
  ASSERT_GE(pages.size(), 2u);
  ASSERT_TRUE(pdf::isPrintHowto(pages[0]));
  const double inset = 1.5 * pdf::kPointsPerMm, stroke = 0.5;
  for (std::size_t p = 1; p < pages.size(); ++p) {
    for (const Word& w : pages[p].words) {
      EXPECT_TRUE(w.x0 > inset + stroke && w.y0 > inset + stroke &&
                  w.x1 < pages[p].width - inset - stroke &&
                  w.y1 < pages[p].height - inset - stroke)
          << "\"" << w.text << "\" on page " << p + 1 << " reaches the frame";
    }
  }
  for (int dpi : {150, 300}) {
    SCOPED_TRACE(std::to_string(dpi) + " dpi");
    const std::vector<pdf::Gray> images =
        pdf::grayPages(dir_.path(), "out.pdf", dpi);
    ASSERT_EQ(images.size(), pages.size());
    const double perMm = dpi / 25.4;
    const int line = static_cast<int>(std::lround(1.5 * perMm));
    for (std::size_t p = 0; p < images.size(); ++p) {
      SCOPED_TRACE("page " + std::to_string(p + 1));
      const pdf::Gray& g = images[p];
      // Of the stretch of a side's frame line, the share with ink within
      // a pixel of where the line runs; and whether there is any ink
      // between that side's edge and a pixel short of the line.
      auto side = [&](bool vertical, bool far) {
        const int length = vertical ? g.height : g.width;
        const int across = vertical ? g.width : g.height;
        auto ink = [&](int along, int in) {
          const int at = far ? across - 1 - in : in;
          return vertical ? g.ink(at, along) : g.ink(along, at);
        };
        int inked = 0, stretch = 0;
        bool outside = false;
        for (int i = 0; i < length; ++i) {
          for (int d = 0; d < line - 1; ++d) outside = outside || ink(i, d);
          if (i <= line + 1 || i >= length - line - 2) continue;
          ++stretch;
          bool any = false;
          for (int d = line - 1; d <= line + 1; ++d) any = any || ink(i, d);
          inked += any;
        }
        return std::pair{static_cast<double>(inked) / stretch, outside};
      };
      for (bool vertical : {false, true}) {
        for (bool far : {false, true}) {
          const auto [share, outside] = side(vertical, far);
          if (p == 0) {
            EXPECT_LT(share, 0.5);
          } else {
            EXPECT_GT(share, 0.99);
          }
          EXPECT_FALSE(outside) << "ink between the frame and the edge";
        }
      }
    }
  }
}

// Large print: the tick box beside each code at least 4 mm square once
// printed (codes and text sizes are held by the sheet tests).
TEST_F(Layout, LargePrintTickBoxes) {
  ASSERT_NO_FATAL_FAILURE(runOn("dravelinA4Large.typ", {"-count", "30"}));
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
  EXPECT_EQ(boxes, 15);  // a line of two codes to a box
}

// An alphabet that Typst's own fonts lack prints with real glyphs once
// -font-path names a font that has them: the Noto CJK fonts of Debian's
// fonts-noto-cjk for Chinese and Japanese characters.
TEST_F(Layout, CjkAlphabetWithFontPath) {
  const std::string fonts = "/usr/share/fonts/opentype/noto";
  if (!std::filesystem::exists(fonts)) GTEST_SKIP() << "no " << fonts;
  if (auto why = testutil::missing({"pdffonts"})) GTEST_SKIP() << *why;
  ASSERT_NO_FATAL_FAILURE(
      runOn("dravelinA7.typ", {"-alphabet", "日月火水木", "-len", "6", "-count",
                               "30", "-font-path", fonts}));
  EXPECT_NE(pdf::tool(dir_.path(), {"pdffonts", "out.pdf"}).find("CJK"),
            std::string::npos);
  const std::string text = pdf::bookletText(dir_.path(), "out.pdf", 1);
  for (const char* c : {"日", "月", "火", "水", "木"})
    EXPECT_NE(text.find(c), std::string::npos) << c;
}

// Every digit of a code has a bar under it and no other character has one,
// whichever way the script runs and however wide its characters are. A bar
// is a flat piece of ink of its own (at least a third of an em long, at
// most a seventh of one thick) under a code line: the number of them on
// each code's line is the number of digits in the code.
struct Script {
  const char* name;
  const char* alphabet;
  bool cjk = false;  // needs the Noto CJK fonts
};
void PrintTo(const Script& s, std::ostream* out) { *out << s.name; }

class DigitBars : public Layout, public testing::WithParamInterface<Script> {};

TEST_P(DigitBars, OneUnderEveryDigit) {
  const Script& script = GetParam();
  const std::string fonts = "/usr/share/fonts/opentype/noto";
  std::vector<std::string> args = {
      "-alphabet", script.alphabet, "-len", "6", "-count", "40", "-source"};
  if (script.cjk) {
    if (!std::filesystem::exists(fonts)) GTEST_SKIP() << "no " << fonts;
    args.insert(args.end(), {"-font-path", fonts});
  }
  ASSERT_NO_FATAL_FAILURE(runOn("dravelinA7.typ", args));
  const std::string source = testutil::readFile(dir_.path() + "/out.typ");
  const std::vector<std::string> codes = pdf::codesOfSource(source);
  // The same document with every digit set white: what the two pages
  // differ in is the digits' own ink.
  const std::string call = "/* columns */ #columns(";
  std::string blank = source;
  blank.insert(blank.find(call),
               "#show regex(\"[0-9]\"): set text(fill: white)\n");
  testutil::writeFile(dir_.path() + "/blank.typ", blank);
  std::vector<std::string> typst = {testutil::findOnPath("typst"), "compile",
                                    "blank.typ"};
  if (script.cjk) typst.insert(typst.end(), {"--font-path", fonts});
  ASSERT_EQ(testutil::runProcess(typst, dir_.path()).exitStatus, 0);
  const std::vector<pdf::Gray> blanks =
      pdf::grayPages(dir_.path(), "blank.pdf", 300);
  const int dpi = 300;
  const double scale = dpi / 72.0, em = 10 * scale;  // codes are 10 pt
  const std::vector<Page> pages = pdf::boxesOf(dir_.path(), "out.pdf");
  const std::vector<pdf::Gray> images =
      pdf::grayPages(dir_.path(), "out.pdf", dpi);
  ASSERT_EQ(blanks.size(), images.size());
  std::size_t checked = 0;
  for (std::size_t p = 0; p < pages.size(); ++p) {
    const pdf::Gray& g = images[p];
    // The code lines: each tick box and the number before it.
    struct Line {
      double x, y;  // the tick box's right edge and middle, px
      long number;
      int bars = 0;
    };
    std::vector<Line> lines;
    for (const Word& tick : pages[p].words) {
      if (tick.text != "□") continue;
      for (const Word& w : pages[p].words) {
        if (std::abs(w.y1 - tick.y1) < 3 && w.x1 <= tick.x0 + 0.5 &&
            w.x1 > tick.x0 - 3 && w.text.ends_with("."))
          lines.push_back({tick.x1 * scale, (tick.y0 + tick.y1) / 2 * scale,
                           std::stol(w.text)});
      }
    }
    // The pieces of ink, by flood fill.
    std::vector<char> seen(static_cast<std::size_t>(g.width) * g.height, 0);
    for (int y0 = 0; y0 < g.height; ++y0) {
      for (int x0 = 0; x0 < g.width; ++x0) {
        if (!g.ink(x0, y0) || seen[y0 * g.width + x0]) continue;
        int left = x0, right = x0, top = y0, bottom = y0;
        std::vector<std::pair<int, int>> stack = {{x0, y0}};
        seen[y0 * g.width + x0] = 1;
        while (!stack.empty()) {
          const auto [x, y] = stack.back();
          stack.pop_back();
          left = std::min(left, x), right = std::max(right, x);
          top = std::min(top, y), bottom = std::max(bottom, y);
          for (const auto& [dx, dy] :
               {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
            const int nx = x + dx, ny = y + dy;
            if (nx < 0 || ny < 0 || nx >= g.width || ny >= g.height) continue;
            if (!g.ink(nx, ny) || seen[ny * g.width + nx]) continue;
            seen[ny * g.width + nx] = 1;
            stack.push_back({nx, ny});
          }
        }
        const int width = right - left + 1, height = bottom - top + 1;
        if (width < em / 3 || height > em / 7) continue;
        // A digit's ink stands right above it.
        bool underDigit = false;
        for (int y = std::max(0, static_cast<int>(top - 0.9 * em)); y < top;
             ++y) {
          for (int x = left + width / 4; x <= right - width / 4; ++x)
            underDigit = underDigit || (g.ink(x, y) && !blanks[p].ink(x, y));
        }
        // The line it underlines: the nearest tick box to its left, the
        // bar a little below the box's middle.
        Line* owner = nullptr;
        for (Line& line : lines) {
          const double dy = (top + bottom) / 2.0 - line.y;
          if (dy < 0 || dy > 0.7 * em || line.x > left) continue;
          if (owner == nullptr || line.x > owner->x) owner = &line;
        }
        if (owner == nullptr) continue;
        ++owner->bars;
        EXPECT_TRUE(underDigit)
            << "a bar under no digit, code " << owner->number;
      }
    }
    for (const Line& line : lines) {
      // Line n holds codes 2n - 1 and 2n.
      ASSERT_LE(2 * line.number, static_cast<long>(codes.size()));
      const std::string code =
          codes[2 * line.number - 2] + codes[2 * line.number - 1];
      const int digits =
          static_cast<int>(std::count_if(code.begin(), code.end(), [](char c) {
            return c >= '0' && c <= '9';
          }));
      EXPECT_EQ(line.bars, digits) << "code " << line.number << " " << code;
      ++checked;
    }
  }
  EXPECT_EQ(checked, codes.size() / 2);
}

INSTANTIATE_TEST_SUITE_P(Alphabets, DigitBars,
                         testing::Values(Script{"Cyrillic", "ЩЦДРУЖ0123"},
                                         Script{"LatinWithCyrillic",
                                                "AАyуpрQЩ0123"},
                                         Script{"Arabic", "ابتثجحخد0123"},
                                         Script{"Hebrew", "אבגדהוזח0123"},
                                         Script{"Cjk", "日月火水木0123", true}),
                         [](const testing::TestParamInfo<Script>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace codebook
