// The type of every shipped template, read back from the PDF with
// `pdftotext -bbox`: reading text, codes and headings no smaller than their
// least sizes, lines at least 1.25 sizes apart, and no two lines of a card
// closer than 0.5 mm, whatever the names, the code length or the paper.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "tests/pdf_util.h"
#include "tests/test_util.h"

namespace codebook {
namespace {

using pdf::Page;
using pdf::Word;

// A word box reaches from the font's ascent to its descent: 1.14 em in the
// reading face (Libertinus Serif), 1 em in the codes' monospace face.
constexpr double kSerifBox = 1.14;
constexpr double kLeastGap = 0.5 * pdf::kPointsPerMm;

// Where a template puts its cards, in mm: a sheet template sets its cards a
// quarter turn round, `rows` × `columns` of them centred on the sheet, after
// a first sheet (two pages) that says how to print.
struct Paper {
  const char* name;
  const char* file;
  double width, height;          // the page
  double cardWidth, cardHeight;  // a card, upright
  int rows, columns;             // 0: the page is the card
  double text, code, heading;    // least sizes, in pt
  double howto;                  // on the sheet that says how to print
};

const Paper kPapers[] = {
    {"A7", "dravelinA7.typ", 74, 105, 74, 105, 0, 0, 10, 10, 12, 0},
    {"A4", "dravelinA4.typ", 210, 297, 69, 95, 4, 2, 10, 10, 12, 14},
    {"Letter", "dravelinLetter.typ", 215.9, 279.4, 65, 97, 4, 2, 10, 10, 12,
     14},
    {"A4Large", "dravelinA4Large.typ", 210, 297, 135, 185, 2, 1, 18, 22, 22,
     20},
    {"LetterLarge", "dravelinLetterLarge.typ", 215.9, 279.4, 128, 185, 2, 1, 18,
     22, 22, 20},
    // English words in the same sizes.
    {"A7En", "dravelinA7En.typ", 74, 105, 74, 105, 0, 0, 10, 10, 12, 0},
    {"LetterLargeEn", "dravelinLetterLargeEn.typ", 215.9, 279.4, 128, 185, 2, 1,
     18, 22, 22, 20},
};

struct Case {
  const char* name;
  std::vector<std::string> args;
};

const Case kCases[] = {
    {"NoNames", {"-count", "60"}},
    {"SixNames", {"-count", "60", "-name", "Аня,Борис,Вера,Глеб,Дарья,Егор"}},
    {"LongNames",
     {"-count", "30", "-name",
      "Александра Константиновна Преображенская,Максимилиан Вольдемарович"}},
    {"OneCharacter", {"-len", "1", "-count", "30"}},
    // Code numbers of five digits, in groups: the widest footer.
    {"TenThousandCodes", {"-len", "2", "-count", "10000"}},
    {"TwelveCharacters",
     {"-len", "12", "-count", "30", "-alphabet-preset", "ru,num"}},
};

// A word turned into card coordinates: `along` runs with its line, `across`
// from one line to the next.
struct Box {
  double along0, along1, across0, across1;
  std::string text;
  double height() const { return across1 - across0; }
};

bool hasLowercase(const std::string& text) {
  for (const std::string& c : pdf::characters(text)) {
    if ((c >= "а" && c <= "я") || c == "ё" || (c >= "a" && c <= "z"))
      return true;
  }
  return false;
}

// Words into lines: a word joins the line its box overlaps by more than
// half the smaller height.
std::vector<std::vector<Box>> linesOf(std::vector<Box> boxes) {
  std::sort(boxes.begin(), boxes.end(), [](const Box& a, const Box& b) {
    return a.across0 + a.across1 < b.across0 + b.across1;
  });
  std::vector<std::vector<Box>> lines;
  std::vector<std::pair<double, double>> extents;
  for (const Box& b : boxes) {
    if (!lines.empty()) {
      auto& [top, bottom] = extents.back();
      const double overlap =
          std::min(bottom, b.across1) - std::max(top, b.across0);
      if (overlap > 0.5 * std::min(bottom - top, b.height())) {
        lines.back().push_back(b);
        top = std::min(top, b.across0);
        bottom = std::max(bottom, b.across1);
        continue;
      }
    }
    lines.push_back({b});
    extents.emplace_back(b.across0, b.across1);
  }
  return lines;
}

class Type : public pdf::TypesetRun,
             public testing::WithParamInterface<std::tuple<Paper, Case>> {};

// One card's words (or the how-to page's): sizes, pitch and gaps.
void checkCard(const std::vector<Box>& boxes, double text, double code,
               double heading, const std::string& where) {
  for (const Box& b : boxes) {
    if (b.text == "□") continue;  // the tick box, sized on its own
    if (hasLowercase(b.text)) {
      EXPECT_GE(b.height() / kSerifBox, text - 0.05)
          << where << ": \"" << b.text << "\" smaller than " << text << " pt";
    } else {
      // Codes and their numbers are monospace; a word of capitals in the
      // reading face has a taller box for its size.
      EXPECT_GE(b.height(), std::min(code, text * kSerifBox) - 0.05)
          << where << ": \"" << b.text << "\" smaller than " << code << " pt";
    }
    if (b.text == "Диктовка") {
      EXPECT_GE(b.height() / kSerifBox, heading - 0.05)
          << where << ": the heading smaller than " << heading << " pt";
    }
  }
  const std::vector<std::vector<Box>> lines = linesOf(boxes);
  for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
    double bottom = -1e9, top = 1e9, h0 = 0, h1 = 0, a0 = 1e9, a1 = 1e9;
    bool words0 = false, words1 = false;
    for (const Box& b : lines[i]) {
      bottom = std::max(bottom, b.across1);
      h0 = std::max(h0, b.height());
      a0 = std::min(a0, b.across0);
      words0 = words0 || hasLowercase(b.text);
    }
    for (const Box& b : lines[i + 1]) {
      top = std::min(top, b.across0);
      h1 = std::max(h1, b.height());
      a1 = std::min(a1, b.across0);
      words1 = words1 || hasLowercase(b.text);
    }
    EXPECT_GE(top - bottom, kLeastGap)
        << where << ": \"" << lines[i].front().text << "\" "
        << (top < bottom ? "overlaps" : "comes within 0.5 mm of") << " \""
        << lines[i + 1].front().text << "\"";
    // Two lines of reading text of one size: at least 1.25 sizes apart.
    if (words0 && words1 && std::abs(h0 - h1) < 0.05) {
      EXPECT_GE(a1 - a0, 1.25 * h0 / kSerifBox - 0.05)
          << where << ": lines \"" << lines[i].front().text << "\" and \""
          << lines[i + 1].front().text << "\" closer than 1.25 sizes";
    }
  }
}

TEST_P(Type, LargeEnoughAndNothingTouches) {
  const auto& [paper, c] = GetParam();
  const auto r = runShipped(paper.file, c.args);
  ASSERT_EQ(r.exitStatus, 0) << r.err;
  const std::vector<Page> pages = pdf::boxesOf(dir_.path(), "out.pdf");
  ASSERT_FALSE(pages.empty());
  const double mm = pdf::kPointsPerMm;
  for (std::size_t p = 0; p < pages.size(); ++p) {
    const std::string where = "page " + std::to_string(p + 1);
    const Page& page = pages[p];
    if (paper.rows == 0 || p < 2) {
      // The card itself, or the sheet that says how to print (its type
      // larger than a card's).
      std::vector<Box> boxes;
      for (const Word& w : page.words)
        boxes.push_back({w.x0, w.x1, w.y0, w.y1, w.text});
      const double least = paper.rows == 0 ? paper.text : paper.howto;
      checkCard(boxes, least, paper.rows == 0 ? paper.code : least,
                paper.heading, where);
      continue;
    }
    // A sheet: the words of each card, turned upright. The notes in the
    // margin, outside every card, are the sheet's, not the booklet's.
    const double cellX = paper.cardHeight * mm, cellY = paper.cardWidth * mm;
    const double gridX = (paper.width * mm - paper.columns * cellX) / 2;
    const double gridY = (paper.height * mm - paper.rows * cellY) / 2;
    std::vector<std::vector<Box>> cards(paper.rows * paper.columns);
    for (const Word& w : page.words) {
      const double cx = (w.x0 + w.x1) / 2, cy = (w.y0 + w.y1) / 2;
      const int column = static_cast<int>(std::floor((cx - gridX) / cellX));
      const int row = static_cast<int>(std::floor((cy - gridY) / cellY));
      if (column < 0 || column >= paper.columns || row < 0 || row >= paper.rows)
        continue;
      // Lines run down the sheet, each next one to the right (front: tops
      // to the left) or to the left (back).
      const bool front = p % 2 == 0;
      cards[row * paper.columns + column].push_back(
          front ? Box{w.y0, w.y1, w.x0, w.x1, w.text}
                : Box{-w.y1, -w.y0, -w.x1, -w.x0, w.text});
    }
    for (std::size_t k = 0; k < cards.size(); ++k)
      checkCard(cards[k], paper.text, paper.code, paper.heading,
                where + " card " + std::to_string(k + 1));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Templates, Type,
    testing::Combine(testing::ValuesIn(kPapers), testing::ValuesIn(kCases)),
    [](const testing::TestParamInfo<std::tuple<Paper, Case>>& info) {
      return std::string(std::get<0>(info.param).name) +
             std::get<1>(info.param).name;
    });

}  // namespace
}  // namespace codebook
