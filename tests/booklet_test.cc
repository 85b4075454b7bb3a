// The default template as a family meets it on paper: whole runs through the
// real typesetter, read back with poppler. Look-alike characters must differ
// in shape once the page is thresholded to black and white, at 300 and at
// 150 dpi; for every length, count, name list and alphabet the pages must
// hold every code, in order, inside the page, in type for weak eyes, with the
// labelled fingerprint, each page naming its codes and every page of codes
// but the last full; and the protocol must be printed in full.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/booklet_language.h"
#include "tests/pdf_util.h"
#include "tests/test_util.h"

namespace codebook {
namespace {

namespace fs = std::filesystem;
using booklet::Language;
using pdf::characters;
using pdf::Page;
using pdf::singleSpaced;
using pdf::tokens;
using pdf::Word;

constexpr double kPointsPerMm = pdf::kPointsPerMm;
constexpr double kA7Width = 74 * kPointsPerMm;
constexpr double kA7Height = 105 * kPointsPerMm;
constexpr double kEdge = 2 * kPointsPerMm;  // no text closer to the edge
constexpr double kTextSize = 8;             // every word at least this, pt
constexpr double kCodeSize = 10;            // codes at least this, pt
constexpr double kPitch = 14;               // code line to code line, pt
constexpr char kTick[] = "□";
constexpr char kContinued[] = "…";
constexpr char kRightMark[] = "›";  // where a right code starts a text line

std::string withoutZeroWidthSpaces(std::string text) {
  for (std::size_t at; (at = text.find("\u200b")) != std::string::npos;) {
    text.erase(at, 3);
  }
  return text;
}

// The words of a page as one line of text, single spaces between them.
std::string textOf(const Page& page) {
  return withoutZeroWidthSpaces(pdf::pageText(page));
}

// The lines of codes as the pages show them, in the order the text was
// placed: a text line "N. □ group group …" starts line N, "N. … group …" goes
// on with it on a new card, and text lines of groups alone (groups of at
// most five characters that codes are made of), or of "›" and groups where
// the right code starts, go on with the line above them. A line's text is
// its left code and its right code, run together.
struct ShownCode {
  long number;
  std::string text;
};
std::vector<ShownCode> codesOfText(const std::string& raw,
                                   const std::set<std::string>& codeChars) {
  auto isGroup = [&](const std::string& token) {
    const std::vector<std::string> c = characters(token);
    return c.size() <= 5 &&
           std::all_of(c.begin(), c.end(), [&](const std::string& x) {
             return codeChars.contains(x);
           });
  };
  std::vector<ShownCode> shown;
  std::stringstream lines(raw);
  bool inCode = false;
  for (std::string line; std::getline(lines, line);) {
    // The gaps around a tick box are narrower than a space: the extracted
    // line may run "17.□ХЮ4Т".
    for (const char* mark : {kTick, kContinued, kRightMark}) {
      for (std::size_t at = 0; (at = line.find(mark, at)) != std::string::npos;
           at += std::strlen(mark) + 2)
        line.replace(at, std::strlen(mark), std::string(" ") + mark + " ");
    }
    const std::vector<std::string> all = tokens(line);
    // The digits' bars stand on lines of their own, left empty here.
    if (all.empty()) continue;
    // Two columns of one line each may come out as one line of text: each
    // numbered entry is read on its own.
    auto numberedAt = [&](std::size_t i) {
      const std::string& n = all[i];
      return i + 1 < all.size() && n.size() >= 2 && n.back() == '.' &&
             n.find_first_not_of("0123456789") == n.size() - 1 &&
             (all[i + 1] == kTick || all[i + 1] == kContinued ||
              all[i + 1] == kRightMark);
    };
    for (std::size_t start = 0; start < all.size();) {
      std::size_t end = start + 1;
      while (end < all.size() && !numberedAt(end)) ++end;
      const bool numbered = numberedAt(start);
      std::vector<std::string> t(all.begin() + start, all.begin() + end);
      start = end;
      if (inCode && t[0] == kRightMark) t.erase(t.begin());
      if (t.empty()) continue;
      if (numbered && t[1] == kTick) {
        shown.push_back({std::stol(t[0]), ""});
      } else if (numbered && !shown.empty() &&
                 std::stol(t[0]) == shown.back().number) {
        // continued from the previous card
      } else if (!(inCode && std::all_of(t.begin(), t.end(), isGroup))) {
        inCode = false;
        continue;
      }
      inCode = true;
      for (std::size_t i = numbered ? 2 : 0; i < t.size(); ++i)
        shown.back().text += t[i];
    }
  }
  return shown;
}

// The word right of `from` on its line: the nearest one (text extraction
// does not keep the words of a line together).
const Word* wordAfter(const Page& page, const Word& from) {
  const Word* best = nullptr;
  for (const Word& w : page.words) {
    if (std::abs((w.y0 + w.y1) / 2 - (from.y0 + from.y1) / 2) > 1.5 ||
        w.x0 < from.x1)
      continue;
    if (best == nullptr || w.x0 < best->x0) best = &w;
  }
  return best;
}
// The code a tick box stands before.
const Word* codeAfter(const Page& page, const Word& tick) {
  return wordAfter(page, tick);
}

// The fingerprint on a page: the words after its label, which the page has
// once, in the footer, up to the page number; long words go on to the
// lines below the label's, above the page number's.
std::string fingerprintOf(const Page& page,
                          const Language& language = booklet::kRussian) {
  const Word* label = nullptr;
  int labels = 0;
  for (const Word& w : page.words) {
    if (w.text != language.fingerprintLabel) continue;
    ++labels;
    label = &w;
  }
  if (labels != 1) return "";
  double pageLine = page.height;
  for (const Word& w : page.words) {
    if (w.text == language.page && w.y0 > label->y0 + 1) pageLine = w.y0;
  }
  std::string fingerprint;
  auto add = [&](const std::string& word) {
    fingerprint += (fingerprint.empty() ? "" : " ") + word;
  };
  for (const Word* v : pdf::wordsRightOf(page, *label)) add(v->text);
  std::vector<const Word*> below;
  for (const Word& w : page.words) {
    if (w.y0 > label->y1 - 1 && w.y1 < pageLine + 1) below.push_back(&w);
  }
  std::sort(below.begin(), below.end(), [](const Word* a, const Word* b) {
    return std::pair{a->y0, a->x0} < std::pair{b->y0, b->x0};
  });
  for (const Word* w : below) add(w->text);
  return fingerprint;
}

bool looksLikeAFingerprint(const std::string& text,
                           const Language& language = booklet::kRussian) {
  return language.fingerprint(tokens(text));
}

// The numbers of the entries a page shows: "N." before a tick box, or
// before "…" where a code goes on from the card before.
std::vector<long> entriesOf(const Page& page) {
  std::vector<long> numbers;
  for (const Word& w : page.words) {
    if (w.text.size() < 2 || w.text.back() != '.' ||
        w.text.find_first_not_of("0123456789") != w.text.size() - 1)
      continue;
    const Word* next = wordAfter(page, w);
    if (next != nullptr && (next->text == kTick || next->text == kContinued ||
                            next->text == kRightMark))
      numbers.push_back(std::stol(w.text));
  }
  return numbers;
}

// The range of lines a page's footer names: "строки 41–80" or "строка 7", as
// first and last number; nullopt when the footer names none.
std::optional<std::pair<long, long>> footerRange(const Page& page,
                                                 const Language& language) {
  double footer = page.height;  // the footer starts with the fingerprint
  for (const Word& w : page.words) {
    if (w.text == language.fingerprintLabel) footer = w.y0;
  }
  for (const Word& w : page.words) {
    if ((w.text != language.lines && w.text != language.line) ||
        w.y0 < footer - 1)
      continue;
    // The numbers up to the "·" after them, the separators of grouped
    // digits and all.
    std::string digits;
    for (const Word* v : pdf::wordsRightOf(page, w)) {
      if (v->text == "·") break;
      digits += v->text;
    }
    const std::string& separator = language.groupSeparator;
    for (std::size_t at; (at = digits.find(separator)) != std::string::npos;)
      digits.erase(at, separator.size());
    const std::size_t dash = digits.find("–");
    try {
      if (w.text == language.line && dash == std::string::npos)
        return std::pair{std::stol(digits), std::stol(digits)};
      if (w.text == language.lines && dash != std::string::npos)
        return std::pair{std::stol(digits.substr(0, dash)),
                         std::stol(digits.substr(dash + 3))};
    } catch (const std::exception&) {
    }
    ADD_FAILURE() << "footer range \"" << w.text << " " << digits << "\"";
  }
  return std::nullopt;
}

// The ink of a code, thresholded at half, on a common grid: cells of 1 pt,
// 9 × 14 of them centred on the ink's centre of mass, each pixel shared
// between the four nearest cells, the whole scaled to a total of one. The
// crop is the code's word box widened by 1.5 pt and, vertically, 6.5 pt on
// either side of its middle, so that marks drawn around a character count
// and neighbouring lines (14 pt apart) do not.
constexpr int kGridX = 9, kGridY = 14;
using Shape = std::vector<double>;

Shape shapeIn(const pdf::Gray& g, const Word& w, double dpi) {
  const double s = dpi / 72.0;
  const double middle = (w.y0 + w.y1) / 2;
  const int x0 = std::max(0, static_cast<int>((w.x0 - 1.5) * s));
  const int x1 =
      std::min(g.width, static_cast<int>(std::ceil((w.x1 + 1.5) * s)));
  const int y0 = std::max(0, static_cast<int>((middle - 6.5) * s));
  const int y1 =
      std::min(g.height, static_cast<int>(std::ceil((middle + 6.5) * s)));
  double cx = 0, cy = 0;
  int inked = 0;
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) {
      if (g.ink(x, y)) cx += x + 0.5, cy += y + 0.5, ++inked;
    }
  }
  Shape shape(kGridX * kGridY, 0.0);
  if (inked == 0) return shape;
  cx /= inked, cy /= inked;
  auto add = [&](int i, int j, double weight) {
    if (i >= 0 && j >= 0 && i < kGridX && j < kGridY)
      shape[j * kGridX + i] += weight / inked;
  };
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) {
      if (!g.ink(x, y)) continue;
      const double fx = (x + 0.5 - cx) / s + kGridX / 2.0 - 0.5;
      const double fy = (y + 0.5 - cy) / s + kGridY / 2.0 - 0.5;
      const int i = static_cast<int>(std::floor(fx)),
                j = static_cast<int>(std::floor(fy));
      const double u = fx - i, v = fy - j;
      add(i, j, (1 - u) * (1 - v));
      add(i + 1, j, u * (1 - v));
      add(i, j + 1, (1 - u) * v);
      add(i + 1, j + 1, u * v);
    }
  }
  return shape;
}

// The width and height of the ink inside a word's box, in mm.
std::pair<double, double> inkSizeMm(const pdf::Gray& g, const Word& w,
                                    double dpi) {
  const double s = dpi / 72.0;
  int left = g.width, right = -1, top = g.height, bottom = -1;
  for (int y = std::max(0, static_cast<int>(w.y0 * s));
       y < std::min(g.height, static_cast<int>(std::ceil(w.y1 * s))); ++y) {
    for (int x = std::max(0, static_cast<int>(w.x0 * s));
         x < std::min(g.width, static_cast<int>(std::ceil(w.x1 * s))); ++x) {
      if (!g.ink(x, y)) continue;
      left = std::min(left, x), right = std::max(right, x);
      top = std::min(top, y), bottom = std::max(bottom, y);
    }
  }
  if (right < 0) return {0, 0};
  return {(right - left + 1) * 25.4 / dpi, (bottom - top + 1) * 25.4 / dpi};
}

// The least scatter a character's copies are taken to have.
constexpr double kLeastScatter = 0.05;

// How much ink would have to move: 0 for the same shape, 1 for shapes that
// share no cell.
double difference(const Shape& a, const Shape& b) {
  double sum = 0;
  for (std::size_t i = 0; i < a.size(); ++i) sum += std::abs(a[i] - b[i]);
  return sum / 2;
}

Shape mean(const std::vector<Shape>& copies) {
  Shape m(kGridX * kGridY, 0.0);
  for (const Shape& c : copies) {
    for (std::size_t i = 0; i < m.size(); ++i) m[i] += c[i] / copies.size();
  }
  return m;
}

// Runs the program with the default template, or another A7 one, from a
// directory of its own, keeping the source beside the PDF.
class Booklet : public pdf::TypesetRun {
 protected:
  testutil::ProcessResult run(
      const std::string& dir, std::vector<std::string> args,
      const std::string& file = "dravelinA7.typ") const {
    args.push_back("-source");
    return runShipped(file, std::move(args), dir);
  }
};

// One-character codes over alphabets of look-alikes, at a printer's 300 dpi
// and at a fax's or a cheap copy's 150: every two different characters
// must differ in black and white clearly more than copies of one character
// do. Digits against letters count above all.
class LookAlikes : public Booklet, public testing::WithParamInterface<int> {};

// The pairs readers take for one another: digits and letters, and Latin and
// Cyrillic letters of one shape.
bool lookAlike(const std::string& x, const std::string& y) {
  static const std::set<std::pair<std::string, std::string>> kPairs = {
      {"0", "О"}, {"3", "З"}, {"6", "Б"}, {"4", "Ч"}, {"1", "l"}, {"1", "I"},
      {"l", "I"}, {"0", "O"}, {"5", "S"}, {"2", "Z"}, {"8", "B"}, {"A", "А"},
      {"B", "В"}, {"C", "С"}, {"E", "Е"}, {"H", "Н"}, {"K", "К"}, {"M", "М"},
      {"O", "О"}, {"P", "Р"}, {"T", "Т"}, {"X", "Х"}, {"y", "у"}};
  return kPairs.contains({x, y}) || kPairs.contains({y, x});
}

TEST_P(LookAlikes, DifferInBlackAndWhite) {
  const int dpi = GetParam();
  const std::string alphabets[] = {"0О3З6Б4Ч", "0O5S2Z", "1lI|8B",
                                   "AАBВCСEЕHНKКMМOОPРTТXХyу"};
  // A character looks as its alphabet marks it: apart for each set.
  auto key = [](std::size_t set, const std::string& c) {
    return std::to_string(set) + " " + c;
  };
  std::map<std::string, std::vector<Shape>> shapes;
  for (std::size_t k = 0; k < std::size(alphabets); ++k) {
    const std::string dir = dir_ / ("set" + std::to_string(k));
    fs::create_directory(dir);
    const auto r =
        run(dir, {"-alphabet", alphabets[k], "-len", "1", "-count", "1500"});
    ASSERT_EQ(r.exitStatus, 0) << r.err;
    const std::vector<Page> pages = pdf::boxesOf(dir, "out.pdf");
    const std::vector<pdf::Gray> images = pdf::grayPages(dir, "out.pdf", dpi);
    ASSERT_EQ(images.size(), pages.size());
    for (std::size_t p = 0; p < pages.size(); ++p) {
      for (const Word& w : pages[p].words) {
        if (w.text != kTick) continue;
        // The tick box as printed: at least 2.5 mm square, give or take a
        // pixel.
        const auto [boxWidth, boxHeight] = inkSizeMm(images[p], w, dpi);
        EXPECT_GE(boxWidth, 2.5 - 25.4 / dpi);
        EXPECT_GE(boxHeight, 2.5 - 25.4 / dpi);
        // A line's two codes: the left one after the box, the right one
        // after it.
        const Word* left = codeAfter(pages[p], w);
        ASSERT_NE(left, nullptr);
        const Word* right = wordAfter(pages[p], *left);
        ASSERT_NE(right, nullptr);
        for (const Word* code : {left, right})
          shapes[key(k, code->text)].push_back(shapeIn(images[p], *code, dpi));
      }
    }
    for (const std::string& c : characters(alphabets[k])) {
      ASSERT_GE(shapes[key(k, c)].size(), 2u) << "too few copies of " << c;
    }
  }

  // Each character's copies scatter around their mean shape, by where they
  // fall on the pixel grid; every two characters of a set must lie much
  // further apart than the copies of either scatter.
  // At 300 dpi the scatter is the widest copy's. At 150 dpi a pixel is half
  // a point and one copy in a dozen may straddle the grid badly enough to
  // decide the test by the draw alone; there the scatter is the copies' 90th
  // percentile, which every draw reaches alike.
  std::map<std::string, Shape> means;
  std::map<std::string, double> spread;
  for (const auto& [c, copies] : shapes) {
    means[c] = mean(copies);
    std::vector<double> distances;
    for (const Shape& copy : copies)
      distances.push_back(difference(copy, means[c]));
    std::sort(distances.begin(), distances.end());
    const std::size_t at =
        dpi >= 300 ? distances.size() - 1 : (distances.size() - 1) * 9 / 10;
    spread[c] = distances[at];
  }
  auto isDigit = [](const std::string& c) {
    return c.size() == 1 && c[0] >= '0' && c[0] <= '9';
  };
  double closest = 1, closestDigit = 1, lowestRatio = 1e9;
  std::string closestPair, closestDigitPair, lowestPair;
  for (std::size_t k = 0; k < std::size(alphabets); ++k) {
    const std::vector<std::string> chars = characters(alphabets[k]);
    for (std::size_t a = 0; a < chars.size(); ++a) {
      for (std::size_t b = a + 1; b < chars.size(); ++b) {
        const std::string& x = chars[a];
        const std::string& y = chars[b];
        const std::string kx = key(k, x), ky = key(k, y);
        const double d = difference(means[kx], means[ky]);
        // Copies that all fall on the pixel grid alike do not scatter at
        // all; a floor keeps "any difference at all" from passing then.
        const double ratio =
            d / std::max({spread[kx], spread[ky], kLeastScatter});
        if (d < closest) closest = d, closestPair = x + " / " + y;
        if (isDigit(x) != isDigit(y) && lookAlike(x, y) && d < closestDigit)
          closestDigit = d, closestDigitPair = x + " / " + y;
        // At 150 dpi a pixel is half a point, and copies of one character
        // scatter as much as two digits differ, or as an oblique Latin
        // letter differs from its upright Cyrillic twin: there only digits
        // and the letters taken for them are held apart.
        const bool held =
            dpi >= 300 || (lookAlike(x, y) && isDigit(x) != isDigit(y));
        if (held && ratio < lowestRatio)
          lowestRatio = ratio, lowestPair = x + " / " + y;
      }
    }
  }
  const auto widest =
      std::max_element(spread.begin(), spread.end(),
                       [](auto& l, auto& r) { return l.second < r.second; });
  std::cout << dpi << " dpi: closest look-alike pair: " << closestPair
            << ", difference " << closest
            << "; closest look-alike digit and letter: " << closestDigitPair
            << ", difference " << closestDigit
            << "; lowest difference over the copies' scatter: " << lowestPair
            << ", " << lowestRatio
            << " times; widest scatter of copies: " << widest->first << ", "
            << widest->second << "\n";
  RecordProperty("closest_pair", closestPair);
  RecordProperty("closest_difference", std::to_string(closest));
  RecordProperty("closest_digit_pair", closestDigitPair);
  RecordProperty("closest_digit_difference", std::to_string(closestDigit));
  RecordProperty("lowest_ratio_pair", lowestPair);
  RecordProperty("lowest_ratio", std::to_string(lowestRatio));
  // The widest scatter is one outlying copy among hundreds, and which copies
  // there are changes with every draw. Half again the scatter keeps
  // look-alikes clearly apart without making the test depend on the draw.
  EXPECT_GT(lowestRatio, 1.5) << lowestPair;
}

INSTANTIATE_TEST_SUITE_P(Resolutions, LookAlikes, testing::Values(300, 150),
                         [](const testing::TestParamInfo<int>& info) {
                           return std::to_string(info.param) + "dpi";
                         });

struct Case {
  const char* name;  // of the test
  std::vector<std::string> args;
  std::vector<std::string> names;  // the list the first page shows
  bool footerShortened = false;    // names cut short with an ellipsis
  // An A7 template and the language it prints.
  const char* file = "dravelinA7.typ";
  const Language* language = &booklet::kRussian;
};

const std::string kEmail =
    "ivan.petrovich.sidorov-the-third@example-long-domain.com";

const std::string kManyNames = [] {
  std::string names;
  for (int i = 0; i < 24; ++i) {
    const std::string n = std::to_string(100 + i);
    names += (i ? "," : "") +
             std::string("Alexandra-Victoria Konstantinopolska ") + n;
  }
  return names;
}();

// Lengths up to 5000 and counts up to 20 000 (not both at once), name lists
// with empty parts and long names, alphabets that mean something in Typst.
const Case kCases[] = {
    {"Default", {}, {}},
    {"ReadmeExample",
     {"-len", "6", "-count", "40", "-alphabet-preset", "ru,num", "-name",
      "Аня,Борис"},
     {"Аня, Борис"}},
    {"NamesWithAnEmptyPart",
     {"-len", "6", "-count", "40", "-alphabet-preset", "ru,num", "-name",
      "Аня,,Борис"},
     {"Аня, Борис"}},
    {"RussianTwelve", {"-alphabet-preset", "ru", "-len", "12"}, {}},
    {"LongCodesAndSpacedNames",
     {"-len", "256", "-count", "5", "-name", "Иван Петров, Мария Петрова"},
     // Page 1 holds the head alone (a line of two such codes starts whole
     // on the next card): the names have the footer line to themselves.
     {"Иван Петров, Мария Петрова"}},
    {"LongestCodesTypstSpecialAlphabet",
     {"-len", "5000", "-count", "2", "-alphabet", "#*_[]\\\"$"},
     {}},
    // Page 1 holds the head alone: "Книга кодов" has its footer line to
    // itself.
    {"MostCodes",
     {"-len", "1", "-count", "20000", "-alphabet-preset", "en"},
     {}},
    {"TenNamesThreeScripts",
     {"-len", "13", "-count", "30", "-alphabet-preset", "en,ru,num", "-name",
      "Аня,Борис,Вера,Глеб,Дарья,Егор,Жанна,Зиновий,Ирина," + kEmail},
     {"Аня, Борис, Вера, Глеб, Дарья, Егор, Жанна, Зиновий, Ирина, " + kEmail},
     true},
    {"OneColumn", {"-len", "21", "-count", "41", "-alphabet-preset", "ru"}, {}},
    // A name without a space wider than the page breaks inside it on page
    // 1; the footer's line cuts it short.
    {"LongAddress",
     {"-name", "konstantin.konstantinopolsky@example.com"},
     {},
     true},
    // The most names, each of 40 characters: they follow page 1's box over
    // the next pages, and the footer gives their initials.
    {"TwentyFourLongNames", {"-name", kManyNames}, {}, true},
    // A long run of lines leaves no stub on its last page; the Russian
    // alphabet's dictation table takes two cards.
    {"LongRun", {"-len", "8", "-count", "600", "-alphabet-preset", "ru"}, {}},
    // An odd count: the last code is on no line, and page 1 says so.
    {"OddCount", {"-count", "3"}, {}},
    {"NoCodes", {"-count", "0"}, {}},
    {"DigitsOnly",
     {"-len", "12", "-count", "100", "-alphabet-preset", "num"},
     {}},
    // The English booklet: other words, of other lengths, in the same
    // places; numbers grouped with commas.
    {"EnglishFamily",
     {"-alphabet-preset", "en", "-name", "Family"},
     {"Family"},
     false,
     "dravelinA7En.typ",
     &booklet::kEnglish},
    {"EnglishThreeNamesTwelve",
     {"-alphabet-preset", "en,num", "-len", "12", "-name",
      "Anna,Ben,Christopher Montgomery"},
     // The footer keeps each name's first word: the list takes the
     // heading's second line.
     {"Anna, Ben, Christopher Montgomery"},
     false,
     "dravelinA7En.typ",
     &booklet::kEnglish},
    {"EnglishThousandsOfLines",
     {"-len", "4", "-count", "2400", "-name", "Anna,Ben"},
     {"Anna, Ben"},
     false,
     "dravelinA7En.typ",
     &booklet::kEnglish},
    {"EnglishSpelling",
     {"-alphabet-preset", "en,num", "-count", "40"},
     {},
     false,
     "dravelinA7En.typ",
     &booklet::kEnglish},
    {"EnglishNoCodes",
     {"-count", "0"},
     {},
     false,
     "dravelinA7En.typ",
     &booklet::kEnglish},
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

// The last line number of each pair's run, as the booklet splits the lines:
// every two names a pair, in order, the lines shared out evenly and the odd
// ones to the first pairs; fewer than two names, one run.
std::set<long> pairEnds(long codes, const std::vector<std::string>& args) {
  std::size_t names = 0;
  for (std::size_t i = 0; i + 1 < args.size(); ++i) {
    if (args[i] != "-name") continue;
    std::stringstream list(args[i + 1]);
    for (std::string name; std::getline(list, name, ',');) {
      if (name.find_first_not_of(' ') != std::string::npos) ++names;
    }
  }
  const long lines = codes / 2;
  const long pairs = names < 2 ? 1 : static_cast<long>(names * (names - 1) / 2);
  std::set<long> ends;
  for (long k = 0, last = 0; k < pairs; ++k) {
    last += lines / pairs + (k < lines % pairs ? 1 : 0);
    ends.insert(last);
  }
  return ends;
}

// One copy of a booklet: its pages, from its page 1, the PDF's pages they
// are (from 1), whose copy it is, and the lines of codes it holds.
struct Copy {
  std::vector<Page> pages;
  std::size_t firstPdfPage = 0, lastPdfPage = 0;
  std::optional<std::string> holder;
  std::vector<long> lines;
};

// Every code of `lines` whole, two to a line, in order, inside the page and
// large enough to read; every page numbered and marked with the booklet's
// labelled fingerprint; every page of codes naming the lines it holds, and
// full but the last of each pair; the protocol in full.
void checkCopy(const Case& c, const std::string& dir,
               const std::vector<std::string>& codes, const Copy& copy,
               const std::string& fingerprint) {
  const Language& language = *c.language;
  const std::vector<Page>& pages = copy.pages;
  ASSERT_FALSE(pages.empty());
  std::size_t lastCodePage = 0;
  std::vector<std::size_t> codePages;
  const std::set<long> ends = pairEnds(static_cast<long>(codes.size()), c.args);
  for (std::size_t p = 0; p < pages.size(); ++p) {
    const Page& page = pages[p];
    SCOPED_TRACE("page " + std::to_string(p + 1));
    ASSERT_NEAR(page.width, kA7Width, 0.05);
    ASSERT_NEAR(page.height, kA7Height, 0.05);
    ASSERT_EQ(fingerprintOf(page, language), fingerprint);
    const std::string number = language.pageNumber(p + 1, pages.size());
    ASSERT_NE(textOf(page).find(number), std::string::npos) << number;
    // No text runs into other text (a code list into the footer, say).
    // Word boxes reach from the font's ascent to its descent, beyond the
    // letters, so only their middle three fifths are compared.
    auto middle = [](const Word& w) {
      const double cut = (w.y1 - w.y0) / 5;
      return std::pair{w.y0 + cut, w.y1 - cut};
    };
    for (std::size_t i = 0; i < page.words.size(); ++i) {
      for (std::size_t j = i + 1; j < page.words.size(); ++j) {
        const Word &a = page.words[i], &b = page.words[j];
        const auto [ay0, ay1] = middle(a);
        const auto [by0, by1] = middle(b);
        // Boxes that meet end to end may overlap by a rounding error.
        constexpr double kTouch = 0.01;
        ASSERT_FALSE(a.x0 < b.x1 - kTouch && b.x0 < a.x1 - kTouch &&
                     ay0 < by1 && by0 < ay1)
            << "\"" << a.text << "\" overlaps \"" << b.text << "\"";
      }
    }
    for (const Word& w : page.words) {
      ASSERT_TRUE(w.x0 >= kEdge && w.y0 >= kEdge &&
                  w.x1 <= page.width - kEdge && w.y1 <= page.height - kEdge)
          << "\"" << w.text << "\" at " << w.x0 << "," << w.y0 << "–" << w.x1
          << "," << w.y1;
      // A word box is as tall as the type is large.
      ASSERT_GE(w.y1 - w.y0, kTextSize - 0.01)
          << "\"" << w.text << "\" is too small";
      if (w.text == kTick) {
        lastCodePage = p;
        const Word* code = codeAfter(page, w);
        ASSERT_NE(code, nullptr);
        ASSERT_GE(code->y1 - code->y0, kCodeSize - 0.01)
            << "code \"" << code->text << "\" is too small";
      }
    }
    // The footer names the codes the page holds.
    const std::vector<long> entries = entriesOf(page);
    const auto range = footerRange(page, language);
    if (entries.empty()) {
      EXPECT_FALSE(range.has_value());
    } else {
      codePages.push_back(p);
      ASSERT_TRUE(range.has_value());
      EXPECT_EQ(range->first,
                *std::min_element(entries.begin(), entries.end()));
      EXPECT_EQ(range->second,
                *std::max_element(entries.begin(), entries.end()));
    }
  }

  // Every page of codes before the last is full: under its lowest line of
  // text there is no room for another before the footer, or, where codes
  // take several lines, for the whole of the code that starts the next
  // page (the line between two codes included).
  auto footerOf = [&](const Page& page) {
    double footer = page.height;
    for (const Word& w : page.words) {
      if (w.text == language.fingerprintLabel) footer = w.y0;
    }
    return footer;
  };
  for (std::size_t i = 0; i + 1 < codePages.size(); ++i) {
    const Page& page = pages[codePages[i]];
    const std::vector<long> here = entriesOf(page);
    if (ends.contains(*std::max_element(here.begin(), here.end()))) continue;
    // A page that gives lines to its pair's last page, so that the last
    // holds no stub, leaves that page a quarter of a page's lines at most.
    const std::vector<long> after = entriesOf(pages[codePages[i + 1]]);
    if (ends.contains(*std::max_element(after.begin(), after.end())) &&
        after.size() <= here.size() / 3 + 3)
      continue;
    const double footer = footerOf(page);
    double lowest = 0;
    for (const Word& w : page.words) {
      if (w.y1 < footer - 1) lowest = std::max(lowest, w.y1);
    }
    const Page& next = pages[codePages[i + 1]];
    std::vector<double> ticks;
    double nextLowest = 0;
    for (const Word& w : next.words) {
      if (w.text == kTick) ticks.push_back(w.y0);
      if (w.y1 < footerOf(next) - 1) nextLowest = std::max(nextLowest, w.y1);
    }
    std::sort(ticks.begin(), ticks.end());
    double nextCode = 0;
    if (ticks.size() >= 2) nextCode = ticks[1] - ticks[0];
    if (ticks.size() == 1) nextCode = nextLowest - ticks[0] + kPitch;
    EXPECT_LT(footer - lowest, std::max(kPitch, nextCode) + 8)
        << "page " << codePages[i] + 1 << " has room for more codes";
  }

  // Each pair's lines on one page, or on the two sides of one leaf (pages
  // 2k − 1 and 2k), or, when they need more, with at least three lines on
  // their last page.
  std::map<long, std::vector<std::pair<std::size_t, std::size_t>>> runs;
  for (std::size_t p : codePages) {
    std::map<long, std::size_t> here;  // run's end -> lines on this page
    for (long n : entriesOf(pages[p])) ++here[*ends.lower_bound(n)];
    for (const auto& [end, n] : here) runs[end].push_back({p, n});
  }
  for (const auto& [end, run] : runs) {
    SCOPED_TRACE("lines up to " + std::to_string(end));
    if (run.size() == 2) {
      EXPECT_EQ(run[0].first % 2, 0u) << "a pair's lines across two leaves";
    }
    // A page half as full as the fullest of the run is no stub (cards of
    // two lines of long codes leave one to an odd count); a line that goes
    // on over the next card (one longer than a card) leaves its run out.
    std::size_t lines = 0, most = 0;
    for (const auto& [p, n] : run) lines += n, most = std::max(most, n);
    const long first =
        end == *ends.begin() ? 1 : *std::prev(ends.find(end)) + 1;
    const bool whole = lines == static_cast<std::size_t>(end - first + 1);
    if (run.size() > 1 && whole) {
      EXPECT_GE(run.back().second, std::min<std::size_t>(3, (most + 1) / 2));
    }
  }

  // The dictation table on cards of its own shares its entries out evenly.
  std::vector<std::size_t> spelled;
  bool inTable = false;
  for (const Page& page : pages) {
    const std::string text = singleSpaced(textOf(page));
    if (text.find(language.callAskingTitle) != std::string::npos ||
        text.find(language.callAskedTitle) != std::string::npos)
      break;
    inTable = inTable || text.find(language.dictation) != std::string::npos;
    if (!inTable) continue;
    const auto entries = static_cast<std::size_t>(
        std::count_if(page.words.begin(), page.words.end(),
                      [](const Word& w) { return w.text == "—"; }));
    // The page left blank so that the card by the phone starts a leaf.
    if (entries > 0) spelled.push_back(entries);
  }
  if (spelled.size() > 1) {
    EXPECT_GE(2 * *std::min_element(spelled.begin(), spelled.end()),
              *std::max_element(spelled.begin(), spelled.end()))
        << "the dictation table leaves a few entries alone";
  }

  // The last page of codes has balanced columns.
  std::map<long, int> perColumn;
  for (const Word& w : pages[lastCodePage].words) {
    if (w.text == kTick) ++perColumn[std::lround(w.x0)];
  }
  int fewest = 1 << 30, most = 0;
  for (const auto& [x, n] : perColumn)
    fewest = std::min(fewest, n), most = std::max(most, n);
  EXPECT_LE(most - fewest, 1) << "the last page of codes is unbalanced";

  // Every code whole and in number order.
  std::set<std::string> codeChars;
  for (const std::string& code : codes) {
    for (const std::string& ch : characters(code)) codeChars.insert(ch);
  }
  const std::vector<ShownCode> shown = codesOfText(
      pdf::withoutDigitMarks(pdf::tool(
          dir, {"pdftotext", "-raw", "-f", std::to_string(copy.firstPdfPage),
                "-l", std::to_string(copy.lastPdfPage), "out.pdf", "-"})),
      codeChars);
  ASSERT_EQ(shown.size(), copy.lines.size());
  // An odd count's last code is on no line: the head says how many are.
  if (codes.size() % 2 == 1 && codes.size() > 1) {
    std::string head;
    for (std::size_t p = 0; p < std::min<std::size_t>(2, pages.size()); ++p)
      head += textOf(pages[p]) + " ";
    const std::string inLines = std::to_string(codes.size() - 1);
    head = singleSpaced(head);
    EXPECT_TRUE(head.find("в строках " + inLines + " из них") !=
                    std::string::npos ||
                head.find(inLines + " of them in lines") != std::string::npos)
        << head;
  }
  for (std::size_t i = 0; i < shown.size(); ++i) {
    const long n = copy.lines[i];
    ASSERT_EQ(shown[i].number, n);
    ASSERT_EQ(shown[i].text, codes[2 * n - 2] + codes[2 * n - 1])
        << "line " << n;
  }

  // The box on page 1, the part read at the meeting from the last page of
  // codes on, the steps at the call on the last pages; a booklet without
  // codes is one page that says so. The date once on page 1.
  const std::string first = singleSpaced(textOf(pages[0]));
  if (codes.empty()) {
    EXPECT_EQ(pages.size(), 1u);
    EXPECT_NE(first.find(language.noCodes), std::string::npos) << first;
  } else {
    for (const std::string& sentence : language.rule)
      EXPECT_NE(first.find(sentence), std::string::npos) << sentence;
    std::string closing;
    for (std::size_t p = lastCodePage; p < pages.size(); ++p)
      closing += textOf(pages[p]) + " ";
    closing = singleSpaced(closing);
    for (const std::string& sentence : language.protocol)
      EXPECT_NE(closing.find(sentence), std::string::npos) << sentence;
    for (const auto* steps : {&language.callAsked, &language.callAsking}) {
      for (const std::string& step : *steps)
        EXPECT_NE(closing.find(step), std::string::npos) << step;
    }
    // The one asked's steps come last: after the card with their title
    // nothing but their continuation.
    std::size_t asked = pages.size();
    for (std::size_t p = 0; p < pages.size(); ++p) {
      if (singleSpaced(textOf(pages[p])).find(language.callAskedTitle) !=
          std::string::npos)
        asked = p;
    }
    ASSERT_LT(asked, pages.size());
    for (std::size_t p = asked + 1; p < pages.size(); ++p) {
      const std::string text = singleSpaced(textOf(pages[p]));
      for (const std::string& other :
           {language.lineLegend, language.dictation, language.callAskingTitle})
        EXPECT_EQ(text.find(other), std::string::npos) << "page " << p + 1;
    }
    // The card by the phone, the copy's last leaf: the one who asks from
    // the front of a leaf (an odd page), the one asked after; each role's
    // steps on its own side, and no codes.
    auto firstWith = [&](const std::string& title) {
      for (std::size_t p = 0; p < pages.size(); ++p) {
        if (singleSpaced(textOf(pages[p])).find(title) != std::string::npos)
          return p;
      }
      return pages.size();
    };
    const std::size_t asking = firstWith(language.callAskingTitle);
    const std::size_t askedFirst = firstWith(language.callAskedTitle);
    ASSERT_LT(asking, askedFirst);
    EXPECT_EQ(asking % 2, 0u) << "the card starts on page " << asking + 1;
    std::string sides[2];
    for (std::size_t p = asking; p < pages.size(); ++p) {
      sides[p < askedFirst ? 0 : 1] += textOf(pages[p]) + " ";
      EXPECT_FALSE(footerRange(pages[p], language).has_value())
          << "page " << p + 1;
      for (const Word& w : pages[p].words)
        EXPECT_NE(w.text, kTick) << "a line of codes on page " << p + 1;
    }
    for (const std::string& step : language.callAsking)
      EXPECT_NE(singleSpaced(sides[0]).find(step), std::string::npos) << step;
    for (const std::string& step : language.callAsked)
      EXPECT_NE(singleSpaced(sides[1]).find(step), std::string::npos) << step;
  }
  const std::string firstText = textOf(pages[0]);
  EXPECT_EQ(std::distance(std::sregex_iterator(firstText.begin(),
                                               firstText.end(), language.date),
                          std::sregex_iterator()),
            1)
      << firstText;

  // Names apart, as a list, broken only where they have a space or a
  // hyphen; the footer cuts a list too long for it with an ellipsis.
  auto unspaced = [](std::string s) {
    std::erase(s, ' ');
    return s;
  };
  for (const std::string& list : c.names) {
    EXPECT_NE(unspaced(textOf(pages[0])).find(unspaced(list)),
              std::string::npos)
        << list;
    for (const std::string& word : tokens(list)) {
      std::string part;
      for (const std::string& ch : characters(word + "-")) {
        if (ch != "-") {
          part += ch;
          continue;
        }
        std::string trimmed = part;
        if (trimmed.ends_with(",")) trimmed.pop_back();
        bool whole = false;
        for (const Word& w : pages[0].words) {
          if (w.text.find(trimmed) != std::string::npos) whole = true;
        }
        EXPECT_TRUE(trimmed.empty() || whole) << "\"" << trimmed << "\" broken";
        part.clear();
      }
    }
  }
  EXPECT_EQ(textOf(pages[0]).find("… ") != std::string::npos,
            c.footerShortened);
  // A member's copy says whose it is in its head, on page 1 unless names
  // too many for it push the line on to page 2.
  if (copy.holder) {
    const std::string label = unspaced(language.holder + *copy.holder);
    EXPECT_TRUE(
        unspaced(textOf(pages[0])).find(label) != std::string::npos ||
        (c.footerShortened &&
         unspaced(textOf(pages.at(1))).find(label) != std::string::npos))
        << label;
  }
}

class BookletCase : public Booklet, public testing::WithParamInterface<Case> {};

// With two names or more, a copy per member, in the order named, each from
// its own page 1 and holding the lines of its member's pairs alone; the
// lines shared out among all pairs, so a pair's lines are the same codes in
// both its members' copies. Without, one copy of every line.
TEST_P(BookletCase, FitsThePage) {
  const Case& c = GetParam();
  const std::string dir = dir_.path();
  const auto r = run(dir, c.args, c.file);
  ASSERT_EQ(r.exitStatus, 0) << r.err;
  const std::vector<std::string> codes =
      pdf::codesOfSource(testutil::readFile(dir + "/out.typ"));
  // First the page that says how to print at home, then the booklet.
  const std::vector<Page> all = pdf::boxesOf(dir, "out.pdf");
  ASSERT_FALSE(all.empty());
  EXPECT_TRUE(pdf::isPrintHowto(all[0])) << pdf::pageText(all[0]);
  const std::vector<Page> pages = pdf::bookletPages(all);
  ASSERT_FALSE(pages.empty());
  const std::size_t skipped = all.size() - pages.size();
  // The booklet is set in the template's language alone.
  EXPECT_EQ(pdf::languagesOf(dir, "out.pdf"),
            std::vector<std::string>{c.language->code});
  // One fingerprint for every copy.
  const std::string fingerprint = fingerprintOf(pages[0], *c.language);
  EXPECT_TRUE(looksLikeAFingerprint(fingerprint, *c.language)) << fingerprint;

  const std::vector<std::string> members = pdf::membersOf(c.args);
  std::vector<Copy> copies;
  const std::string pageOne = c.language->pageNumber(1, 0);
  const std::string firstPage = pageOne.substr(0, pageOne.rfind(' ') + 1);
  for (std::size_t p = 0; p < pages.size(); ++p) {
    // A copy of an odd number of pages has a blank one after it.
    if (pages[p].words.empty()) continue;
    if (textOf(pages[p]).find(firstPage) != std::string::npos) {
      Copy copy;
      copy.firstPdfPage = skipped + p + 1;
      const std::size_t k = copies.size();
      if (members.size() >= 2 && k < members.size()) copy.holder = members[k];
      copy.lines =
          pdf::linesOfCopy(static_cast<long>(codes.size()), members.size(), k);
      copies.push_back(copy);
    }
    ASSERT_FALSE(copies.empty()) << "page " << p + 1 << " before page 1";
    copies.back().pages.push_back(pages[p]);
    copies.back().lastPdfPage = skipped + p + 1;
  }
  ASSERT_EQ(copies.size(), members.size() >= 2 ? members.size() : 1u);
  for (const Copy& copy : copies) {
    SCOPED_TRACE("copy " + copy.holder.value_or("(none)"));
    checkCopy(c, dir, codes, copy, fingerprint);
    if (HasFatalFailure()) return;
  }
}

INSTANTIATE_TEST_SUITE_P(OptionSets, BookletCase, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& info) {
                           return std::string(info.param.name);
                         });

// Two runs with the same options make two booklets that members can tell
// apart without reading out a code.
TEST_F(Booklet, EveryRunHasItsOwnFingerprint) {
  std::set<std::string> fingerprints;
  for (const char* output : {"one", "two", "three"}) {
    const auto r = run(dir_.path(), {"-output", output});
    ASSERT_EQ(r.exitStatus, 0) << r.err;
    const std::vector<Page> pages = pdf::bookletPages(
        pdf::boxesOf(dir_.path(), std::string(output) + ".pdf"));
    ASSERT_FALSE(pages.empty());
    const std::string fingerprint = fingerprintOf(pages[0]);
    EXPECT_TRUE(looksLikeAFingerprint(fingerprint)) << fingerprint;
    EXPECT_TRUE(fingerprints.insert(fingerprint).second) << fingerprint;
  }
}

}  // namespace
}  // namespace codebook
