// The default template as a family meets it on paper: whole runs through the
// real typesetter, read back with poppler. Look-alike characters must differ
// in shape once the page is thresholded to black and white, and for every
// length, count, name list and alphabet the pages must hold every code, in
// order, inside the page, at a readable size, with the booklet's fingerprint.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/test_util.h"

namespace codebook {
namespace {

namespace fs = std::filesystem;

constexpr double kPointsPerMm = 72.0 / 25.4;
constexpr double kA7Width = 74 * kPointsPerMm;
constexpr double kA7Height = 105 * kPointsPerMm;
constexpr double kEdge = 2 * kPointsPerMm;  // no text closer to the edge
constexpr char kTick[] = "□";
constexpr char kContinued[] = "…";
// The characters a fingerprint is written in.
const std::string kFingerprintLetters = "АБВГДЖИЛМРСУХЦЭЯ";

// UTF-8 text as one string per character.
std::vector<std::string> characters(const std::string& text) {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < text.size();) {
    const unsigned char lead = static_cast<unsigned char>(text[i]);
    const std::size_t n = lead < 0x80   ? 1
                          : lead < 0xE0 ? 2
                          : lead < 0xF0 ? 3
                                        : 4;
    out.push_back(text.substr(i, n));
    i += n;
  }
  return out;
}

// Splits at ASCII white space and no-break spaces.
std::vector<std::string> tokens(const std::string& line) {
  std::vector<std::string> out;
  std::string current;
  for (const std::string& c : characters(line)) {
    if (c == " " || c == "\t" || c == "\u00a0" || c == "\n") {
      if (!current.empty()) out.push_back(current);
      current.clear();
    } else {
      current += c;
    }
  }
  if (!current.empty()) out.push_back(current);
  return out;
}

std::string withoutZeroWidthSpaces(std::string text) {
  for (std::size_t at; (at = text.find("\u200b")) != std::string::npos;) {
    text.erase(at, 3);
  }
  return text;
}

struct Word {
  double x0, y0, x1, y1;
  std::string text;
};

struct Page {
  double width = 0, height = 0;
  std::vector<Word> words;
};

std::string unescapeXml(const std::string& s) {
  static const std::pair<const char*, const char*> kEntities[] = {
      {"&amp;", "&"},   {"&lt;", "<"},   {"&gt;", ">"},
      {"&quot;", "\""}, {"&apos;", "'"}, {"&#39;", "'"}};
  std::string out;
  for (std::size_t i = 0; i < s.size();) {
    bool matched = false;
    for (const auto& [entity, plain] : kEntities) {
      if (s.compare(i, std::strlen(entity), entity) == 0) {
        out += plain;
        i += std::strlen(entity);
        matched = true;
        break;
      }
    }
    if (!matched) out += s[i++];
  }
  return out;
}

double attribute(const std::string& tag, const std::string& name) {
  const std::size_t at = tag.find(" " + name + "=\"");
  if (at == std::string::npos) return NAN;
  return std::strtod(tag.c_str() + at + name.size() + 3, nullptr);
}

// The pages of `pdftotext -bbox` output.
std::vector<Page> readBoxes(const std::string& xhtml) {
  std::vector<Page> pages;
  for (std::size_t at = 0; (at = xhtml.find('<', at)) != std::string::npos;) {
    const std::size_t end = xhtml.find('>', at);
    const std::string tag = xhtml.substr(at, end - at + 1);
    if (tag.starts_with("<page ")) {
      pages.push_back({attribute(tag, "width"), attribute(tag, "height"), {}});
    } else if (tag.starts_with("<word ") && !pages.empty()) {
      const std::size_t close = xhtml.find("</word>", end);
      pages.back().words.push_back(
          {attribute(tag, "xMin"), attribute(tag, "yMin"),
           attribute(tag, "xMax"), attribute(tag, "yMax"),
           unescapeXml(xhtml.substr(end + 1, close - end - 1))});
    }
    at = end;
  }
  return pages;
}

// The codes the program wrote, from the source it saved beside the PDF.
std::vector<std::string> codesOfSource(const std::string& source) {
  const std::string marker = "/* codes */ #let codes = (\n";
  std::size_t at = source.find(marker);
  std::vector<std::string> codes;
  if (at == std::string::npos) return codes;
  at += marker.size();
  while (at < source.size() && source[at] != ')') {
    const std::size_t open = source.find('"', at);
    std::string code;
    std::size_t i = open + 1;
    for (; source[i] != '"'; ++i) {
      if (source[i] == '\\') ++i;
      code += source[i];
    }
    codes.push_back(code);
    at = i + 2;  // past the quote and the comma
  }
  return codes;
}

// The codes as the pages show them, in the order the text was placed: a line
// "N. □ group group …" starts code N, "N. … group …" goes on with it on a new
// card, and lines of groups alone (groups of at most five characters that
// codes are made of) go on with the code above them.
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
    const std::vector<std::string> t = tokens(line);
    const bool numbered =
        t.size() >= 2 && t[0].size() >= 2 && t[0].back() == '.' &&
        t[0].find_first_not_of("0123456789") == t[0].size() - 1 &&
        (t[1] == kTick || t[1] == kContinued);
    if (numbered && t[1] == kTick) {
      shown.push_back({std::stol(t[0]), ""});
    } else if (numbered && !shown.empty() &&
               std::stol(t[0]) == shown.back().number) {
      // continued from the previous card
    } else if (!(inCode && !t.empty() &&
                 std::all_of(t.begin(), t.end(), isGroup))) {
      inCode = false;
      continue;
    }
    inCode = true;
    for (std::size_t i = numbered ? 2 : 0; i < t.size(); ++i)
      shown.back().text += t[i];
  }
  return shown;
}

// The fingerprint on a page: the words of fingerprint letters on the line
// of the page number ("стр."), left of it, in order. Codes can look like
// fingerprint groups, so the place on the page decides.
std::string fingerprintOf(const Page& page) {
  const std::vector<std::string> letters = characters(kFingerprintLetters);
  auto isGroup = [&](const std::string& word) {
    const std::vector<std::string> c = characters(word);
    return c.size() == 4 &&
           std::all_of(c.begin(), c.end(), [&](const std::string& x) {
             return std::find(letters.begin(), letters.end(), x) !=
                    letters.end();
           });
  };
  const auto number =
      std::find_if(page.words.begin(), page.words.end(),
                   [](const Word& w) { return w.text == "стр."; });
  if (number == page.words.end()) return "";
  std::vector<const Word*> groups;
  for (const Word& w : page.words) {
    if (std::abs(w.y1 - number->y1) < 1 && w.x1 < number->x0 &&
        isGroup(w.text)) {
      groups.push_back(&w);
    }
  }
  std::sort(groups.begin(), groups.end(),
            [](const Word* l, const Word* r) { return l->x0 < r->x0; });
  std::string fingerprint;
  for (const Word* w : groups)
    fingerprint += (fingerprint.empty() ? "" : " ") + w->text;
  return fingerprint;
}

// The word a tick box stands before: the nearest one to its right on the
// same line (text extraction does not keep the words of a line together).
const Word* codeAfter(const Page& page, const Word& tick) {
  const Word* best = nullptr;
  for (const Word& w : page.words) {
    if (std::abs((w.y0 + w.y1) / 2 - (tick.y0 + tick.y1) / 2) > 1.5 ||
        w.x0 < tick.x1)
      continue;
    if (best == nullptr || w.x0 < best->x0) best = &w;
  }
  return best;
}

std::string pageText(const Page& page) {
  std::string text;
  for (const Word& w : page.words) text += withoutZeroWidthSpaces(w.text) + " ";
  return text;
}

// A grey-scale image from `pdftoppm -gray` (binary PGM).
struct Gray {
  int width = 0, height = 0;
  std::string pixels;
  bool ink(int x, int y) const {
    return static_cast<unsigned char>(
               pixels[static_cast<std::size_t>(y) * width + x]) < 128;
  }
};

Gray readPgm(const std::string& data) {
  std::stringstream in(data);
  std::string magic;
  Gray g;
  int maxValue = 0;
  in >> magic >> g.width >> g.height >> maxValue;
  in.get();
  g.pixels = data.substr(static_cast<std::size_t>(in.tellg()));
  return g;
}

// The ink of a code, thresholded at half, on a common grid: cells of 1 pt,
// 8 × 12 of them centred on the ink's centre of mass, each pixel shared
// between the four nearest cells, the whole scaled to a total of one. The
// crop is the code's word box widened by 1.5 pt and, vertically, 5.5 pt on
// either side of its middle, so that marks drawn around a character count
// and neighbouring lines (12 pt apart) do not.
constexpr int kGridX = 8, kGridY = 12;
using Shape = std::vector<double>;

Shape shapeIn(const Gray& g, const Word& w, double dpi) {
  const double s = dpi / 72.0;
  const double middle = (w.y0 + w.y1) / 2;
  const int x0 = std::max(0, static_cast<int>((w.x0 - 1.5) * s));
  const int x1 =
      std::min(g.width, static_cast<int>(std::ceil((w.x1 + 1.5) * s)));
  const int y0 = std::max(0, static_cast<int>((middle - 5.5) * s));
  const int y1 =
      std::min(g.height, static_cast<int>(std::ceil((middle + 5.5) * s)));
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

class Booklet : public testing::Test {
 protected:
  void SetUp() override {
    for (const char* tool : {"typst", "pdftotext", "pdftoppm"}) {
      if (!testutil::onPath(tool)) GTEST_SKIP() << tool << " is not on PATH";
    }
  }

  // Runs the program from a directory of its own with the shipped template
  // given by path, keeping the source beside the PDF.
  testutil::ProcessResult run(const std::string& dir,
                              std::vector<std::string> args) const {
    args.insert(
        args.begin(),
        {CODEBOOK_BIN, "-doc",
         std::string(CODEBOOK_SOURCE_DIR) + "/dravelinA7.typ", "-source"});
    return testutil::runProcess(args, dir);
  }

  static std::string tool(const std::string& dir,
                          std::vector<std::string> argv) {
    argv[0] = "/usr/bin/" + argv[0];
    return testutil::runProcess(argv, dir).out;
  }

  testutil::TempDir dir_;
};

// One-character codes over alphabets of look-alikes: every two different
// characters must differ in black and white clearly more than copies of one
// character do.
TEST_F(Booklet, LookAlikesDifferInBlackAndWhite) {
  const std::string alphabets[] = {"0О3З6Б", "AАBВCСEЕHНKКMМOОPРTТXХyу",
                                   "1lI|"};
  constexpr double kDpi = 300;
  std::map<std::string, std::vector<Shape>> shapes;
  for (std::size_t k = 0; k < std::size(alphabets); ++k) {
    const std::string dir = dir_ / ("set" + std::to_string(k));
    fs::create_directory(dir);
    const auto r =
        run(dir, {"-alphabet", alphabets[k], "-len", "1", "-count", "300"});
    ASSERT_EQ(r.exitStatus, 0) << r.err;
    const std::vector<Page> pages =
        readBoxes(tool(dir, {"pdftotext", "-bbox", "out.pdf", "-"}));
    tool(dir, {"pdftoppm", "-r", "300", "-gray", "out.pdf", "page"});
    std::vector<std::string> images;
    for (const auto& entry : fs::directory_iterator(dir)) {
      if (entry.path().extension() == ".pgm")
        images.push_back(entry.path().string());
    }
    std::sort(images.begin(), images.end());
    ASSERT_EQ(images.size(), pages.size());
    for (std::size_t p = 0; p < pages.size(); ++p) {
      const Gray g = readPgm(testutil::readFile(images[p]));
      for (const Word& w : pages[p].words) {
        if (w.text != kTick) continue;
        const Word* code = codeAfter(pages[p], w);
        ASSERT_NE(code, nullptr);
        shapes[code->text].push_back(shapeIn(g, *code, kDpi));
      }
    }
    for (const std::string& c : characters(alphabets[k])) {
      ASSERT_GE(shapes[c].size(), 2u) << "too few copies of " << c;
    }
  }

  // Each character's copies scatter around their mean shape, by where they
  // fall on the pixel grid; every two characters of a set must lie much
  // further apart than the copies of either scatter.
  std::map<std::string, Shape> means;
  std::map<std::string, double> spread;
  for (const auto& [c, copies] : shapes) {
    means[c] = mean(copies);
    for (const Shape& copy : copies)
      spread[c] = std::max(spread[c], difference(copy, means[c]));
  }
  double closest = 1, lowestRatio = 1e9;
  std::string closestPair, lowestPair;
  for (const std::string& set : alphabets) {
    const std::vector<std::string> chars = characters(set);
    for (std::size_t a = 0; a < chars.size(); ++a) {
      for (std::size_t b = a + 1; b < chars.size(); ++b) {
        const std::string& x = chars[a];
        const std::string& y = chars[b];
        const double d = difference(means[x], means[y]);
        const double ratio = d / std::max(spread[x], spread[y]);
        if (d < closest) closest = d, closestPair = x + " / " + y;
        if (ratio < lowestRatio)
          lowestRatio = ratio, lowestPair = x + " / " + y;
      }
    }
  }
  const auto widest =
      std::max_element(spread.begin(), spread.end(),
                       [](auto& l, auto& r) { return l.second < r.second; });
  std::cout << "closest look-alike pair: " << closestPair << ", difference "
            << closest
            << "; lowest difference over the copies' scatter: " << lowestPair
            << ", " << lowestRatio
            << " times; widest scatter of copies: " << widest->first << ", "
            << widest->second << "\n";
  RecordProperty("closest_pair", closestPair);
  RecordProperty("closest_difference", std::to_string(closest));
  RecordProperty("lowest_ratio_pair", lowestPair);
  RecordProperty("lowest_ratio", std::to_string(lowestRatio));
  // The widest scatter is one outlying copy among hundreds, and which copies
  // there are changes with every draw: runs measured between 1.9 and 3.1
  // times. Half again the scatter keeps look-alikes clearly apart without
  // making the test depend on the draw.
  EXPECT_GT(lowestRatio, 1.5) << lowestPair;
}

struct Case {
  const char* name;  // of the test
  std::vector<std::string> args;
  std::vector<std::string> names;  // the list the first page shows
  bool footerShortened = false;    // names cut short with an ellipsis
};

const std::string kEmail =
    "ivan.petrovich.sidorov-the-third@example-long-domain.com";

// Lengths up to 5000 and counts up to 20 000 (not both at once), name lists
// with empty parts and long names, alphabets that mean something in Typst.
const Case kCases[] = {
    {"Default", {}, {}},
    {"NamesWithAnEmptyPart",
     {"-len", "6", "-count", "40", "-alphabet-preset", "ru,num", "-name",
      "Аня,,Борис"},
     {"Аня, Борис"}},
    {"LongCodesAndSpacedNames",
     {"-len", "256", "-count", "5", "-name", "Иван Петров, Мария Петрова"},
     {"Иван Петров, Мария Петрова"}},
    {"LongestCodesTypstSpecialAlphabet",
     {"-len", "5000", "-count", "2", "-alphabet", "#*_[]\\\"$"},
     {}},
    {"MostCodes",
     {"-len", "1", "-count", "20000", "-alphabet-preset", "en"},
     {}},
    {"TenNamesThreeScripts",
     {"-len", "13", "-count", "30", "-alphabet-preset", "en,ru,num", "-name",
      "Аня,Борис,Вера,Глеб,Дарья,Егор,Жанна,Зиновий,Ирина," + kEmail},
     {"Аня, Борис, Вера, Глеб, Дарья, Егор, Жанна, Зиновий, Ирина, " + kEmail},
     true},
    {"OneColumn", {"-len", "21", "-count", "41", "-alphabet-preset", "ru"}, {}},
    {"NoCodes", {"-count", "0"}, {}},
    {"DigitsOnly",
     {"-len", "12", "-count", "100", "-alphabet-preset", "num"},
     {}},
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

class BookletCase : public Booklet, public testing::WithParamInterface<Case> {};

// Every code whole, in order, inside the page and large enough to read;
// every page numbered and marked with the booklet's fingerprint.
TEST_P(BookletCase, FitsThePage) {
  const Case& c = GetParam();
  const std::string dir = dir_.path();
  const auto r = run(dir, c.args);
  ASSERT_EQ(r.exitStatus, 0) << r.err;
  const std::vector<std::string> codes =
      codesOfSource(testutil::readFile(dir + "/out.typ"));
  const std::vector<Page> pages =
      readBoxes(tool(dir, {"pdftotext", "-bbox", "out.pdf", "-"}));
  ASSERT_FALSE(pages.empty());

  const std::string fingerprint = fingerprintOf(pages[0]);
  EXPECT_FALSE(fingerprint.empty());
  std::size_t lastCodePage = 0;
  for (std::size_t p = 0; p < pages.size(); ++p) {
    const Page& page = pages[p];
    SCOPED_TRACE("page " + std::to_string(p + 1));
    ASSERT_NEAR(page.width, kA7Width, 0.05);
    ASSERT_NEAR(page.height, kA7Height, 0.05);
    ASSERT_EQ(fingerprintOf(page), fingerprint);
    const std::string number =
        "стр. " + std::to_string(p + 1) + " из " + std::to_string(pages.size());
    ASSERT_NE(pageText(page).find(number), std::string::npos) << number;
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
        ASSERT_FALSE(a.x0 < b.x1 && b.x0 < a.x1 && ay0 < by1 && by0 < ay1)
            << "\"" << a.text << "\" overlaps \"" << b.text << "\"";
      }
    }
    for (const Word& w : page.words) {
      ASSERT_TRUE(w.x0 >= kEdge && w.y0 >= kEdge &&
                  w.x1 <= page.width - kEdge && w.y1 <= page.height - kEdge)
          << "\"" << w.text << "\" at " << w.x0 << "," << w.y0 << "–" << w.x1
          << "," << w.y1;
      // A word box is as tall as the type is large, or taller.
      ASSERT_GE(w.y1 - w.y0, 6.0 - 0.01) << "\"" << w.text << "\" is too small";
      if (w.text == kTick) {
        lastCodePage = p;
        const Word* code = codeAfter(page, w);
        ASSERT_NE(code, nullptr);
        ASSERT_GE(code->y1 - code->y0, 7.0 - 0.01)
            << "code \"" << code->text << "\" is too small";
      }
    }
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
  const std::vector<ShownCode> shown =
      codesOfText(tool(dir, {"pdftotext", "-raw", "out.pdf", "-"}), codeChars);
  ASSERT_EQ(shown.size(), codes.size());
  for (std::size_t i = 0; i < codes.size(); ++i) {
    ASSERT_EQ(shown[i].number, static_cast<long>(i + 1));
    ASSERT_EQ(shown[i].text, codes[i]) << "code " << i + 1;
  }

  // Names apart, as a list (long ones may wrap anywhere); the footer cuts a
  // list too long for it with an ellipsis.
  auto unspaced = [](std::string s) {
    std::erase(s, ' ');
    return s;
  };
  for (const std::string& list : c.names) {
    EXPECT_NE(unspaced(pageText(pages[0])).find(unspaced(list)),
              std::string::npos)
        << list;
  }
  EXPECT_EQ(pageText(pages[0]).find("… ") != std::string::npos,
            c.footerShortened);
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
    const std::vector<Page> pages =
        readBoxes(tool(dir_.path(), {"pdftotext", "-bbox",
                                     std::string(output) + ".pdf", "-"}));
    ASSERT_FALSE(pages.empty());
    const std::string fingerprint = fingerprintOf(pages[0]);
    EXPECT_EQ(characters(fingerprint).size(), 19u)
        << fingerprint;  // 4 × 4 and 3 spaces
    EXPECT_TRUE(fingerprints.insert(fingerprint).second) << fingerprint;
  }
}

}  // namespace
}  // namespace codebook
