// The shipped templates on every Typst release the README names. Each
// template is filled once by the real program; the same source is then
// typeset by the bundled command line on each older release
// (tools/typst/releases/*) and must give what the newest release gives: the
// same pages, the same words at the same sizes in the same fonts (so the
// digits keep their own face and the fingerprint its letters), every word
// inside the page. Word order is not compared: extraction order shifts with
// the tiniest layout difference.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <iterator>
#include <map>
#include <ostream>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "base/strings.h"
#include "tests/pdf_util.h"
#include "tests/test_util.h"

namespace codebook {
namespace {

namespace fs = std::filesystem;
using pdf::kPointsPerMm;

// The reference release first: the one `make typst` installs.
struct Release {
  const char* name;
  const char* dir;  // under tools/typst
};
constexpr Release kReleases[] = {
    {"0.14", "."},
    {"0.11", "releases/0.11"},
    {"0.12", "releases/0.12"},
    {"0.13", "releases/0.13"},
};

struct Template {
  const char* file;
  double edge;  // no word closer than this to the paper's edge, in mm
  // Whether all text runs left to right on the page, so that a word box's
  // height is its size; sheets turn their cards a quarter.
  bool upright;
};
constexpr Template kTemplates[] = {
    {"dravelinA7.typ", 2, true},
    {"dravelinA4.typ", 5, false},
    {"dravelinLetter.typ", 5, false},
    {"dravelinA4Large.typ", 5, false},
    {"dravelinLetterLarge.typ", 5, false},
    // The English words on the booklet and on large print's sheets.
    {"dravelinA7En.typ", 2, true},
    {"dravelinA4LargeEn.typ", 5, false},
};

struct OptionSet {
  const char* name;
  std::vector<std::string> args;
};
const std::vector<OptionSet> kOptionSets = {
    {"Names", {"-name", "Аня,Борис", "-count", "30"}},
    // Every preset: Latin beside Cyrillic, digits, and characters Typst
    // treats specially (# $ * _ \ ...).
    {"MixedAlphabet", {"-alphabet-preset", "ru,en,num,spec", "-len", "9"}},
    {"NoCodes", {"-count", "0"}},
    {"CodeOverCards", {"-len", "1500", "-count", "2", "-name", "Вера"}},
};

std::string typstDir(const Release& r) {
  return (fs::path(CODEBOOK_SOURCE_DIR) / "tools" / "typst" / r.dir)
      .lexically_normal()
      .string();
}

struct Pdf {
  std::vector<std::pair<long, long>> pages;  // width, height in 1/10 pt
  std::vector<pdf::Word> words;
  std::set<std::string> fonts;
};

Pdf readPdf(const std::string& dir, const std::string& file) {
  Pdf result;
  for (pdf::Page& page : pdf::allBoxesOf(dir, file)) {
    result.pages.emplace_back(std::lround(page.width * 10),
                              std::lround(page.height * 10));
    std::move(page.words.begin(), page.words.end(),
              std::back_inserter(result.words));
  }
  // Typst 0.11 carries the serif under its earlier name.
  static const std::map<std::string, std::string> kRenamed = {
      {"LinLibertine", "LibertinusSerif-Regular"},
      {"LinLibertineB", "LibertinusSerif-Bold"},
      {"LinLibertineI", "LibertinusSerif-Italic"}};
  for (const std::string& name : pdf::fontsOf(dir, file)) {
    const auto r = kRenamed.find(name);
    result.fonts.insert(r == kRenamed.end() ? name : r->second);
  }
  return result;
}

// Each word's text, with its height in tenths of a point where the page is
// upright, sorted: the same words in the same sizes, whatever their order.
// A word's letters: releases before 0.14 map a ligature glyph (fi, ff) to
// its ligature character, 0.14 to the letters it stands for.
std::string withoutLigatures(std::string text) {
  const std::pair<const char*, const char*> ligatures[] = {
      {"ﬀ", "ff"}, {"ﬁ", "fi"}, {"ﬂ", "fl"}, {"ﬃ", "ffi"}, {"ﬄ", "ffl"}};
  for (const auto& [ligature, letters] : ligatures) {
    const std::string from = ligature;
    for (std::size_t at; (at = text.find(from)) != std::string::npos;)
      text.replace(at, from.size(), letters);
  }
  return text;
}

std::vector<std::pair<std::string, long>> wordsAndSizes(const Pdf& pdf,
                                                        bool upright) {
  std::vector<std::pair<std::string, long>> list;
  for (const pdf::Word& w : pdf.words) {
    list.emplace_back(withoutLigatures(w.text),
                      upright ? std::lround((w.y1 - w.y0) * 10) : 0);
  }
  std::sort(list.begin(), list.end());
  return list;
}

// What one sorted list holds that the other does not, and the reverse.
std::string difference(const std::vector<std::pair<std::string, long>>& got,
                       const std::vector<std::pair<std::string, long>>& want) {
  std::vector<std::pair<std::string, long>> extra, missing;
  std::set_difference(got.begin(), got.end(), want.begin(), want.end(),
                      std::back_inserter(extra));
  std::set_difference(want.begin(), want.end(), got.begin(), got.end(),
                      std::back_inserter(missing));
  std::ostringstream out;
  for (const auto& [text, size] : extra)
    out << "+" << text << "/" << size << " ";
  for (const auto& [text, size] : missing)
    out << "-" << text << "/" << size << " ";
  return out.str();
}

struct Case {
  const Template* tmpl;
  const OptionSet* options;
};

std::string caseName(const testing::TestParamInfo<Case>& info) {
  std::string file = info.param.tmpl->file;
  file = file.substr(0, file.find('.'));
  return file + "_" + info.param.options->name;
}

std::vector<Case> allCases() {
  std::vector<Case> cases;
  for (const Template& t : kTemplates) {
    for (const OptionSet& o : kOptionSets) cases.push_back({&t, &o});
  }
  return cases;
}

void PrintTo(const Case& c, std::ostream* out) {
  *out << c.tmpl->file << " " << c.options->name;
}

class TypstRelease : public testing::TestWithParam<Case> {};

TEST_P(TypstRelease, SameBookletOnEveryRelease) {
  if (auto why = testutil::missing({"pdftotext", "pdffonts", "node"}))
    GTEST_SKIP() << *why;
  for (const Release& r : kReleases) {
    ASSERT_TRUE(fs::exists(fs::path(typstDir(r)) / "node_modules"))
        << "Typst " << r.name << " is not installed: run tools/ensure-typst "
        << "--releases";
  }
  const Case& c = GetParam();
  testutil::TempDir dir;
  const std::string source = dir / "booklet.typ";

  // Filled once, with the reference release on PATH.
  std::vector<std::string> argv = {
      CODEBOOK_BIN,
      "-doc",
      std::string(CODEBOOK_SOURCE_DIR) + "/" + c.tmpl->file,
      "-source",
      "-output",
      "booklet"};
  argv.insert(argv.end(), c.options->args.begin(), c.options->args.end());
  const std::string path =
      typstDir(kReleases[0]) + ":" + testutil::variable("PATH").value_or("");
  testutil::ProcessResult filled =
      testutil::runProcess(argv, dir.path(), {{"PATH", path}});
  ASSERT_EQ(filled.exitStatus, 0) << filled.err;
  // The program's cautions about the booklet (look-alikes of the Latin and
  // Cyrillic presets together, few lines) are no warnings of the
  // typesetter's.
  std::string warnings;
  for (const std::string& line : splitAt(filled.err, '\n')) {
    if (!line.empty() && !line.starts_with("внимание: "))
      warnings += line + "\n";
  }
  EXPECT_EQ(warnings, "") << "warnings";
  const Pdf reference = readPdf(dir.path(), "booklet.pdf");
  ASSERT_FALSE(reference.pages.empty());

  for (const Release& r : kReleases) {
    SCOPED_TRACE(std::string("Typst ") + r.name);
    const std::string pdf = std::string("typst-") + r.name + ".pdf";
    testutil::ProcessResult typeset = testutil::runProcess(
        {typstDir(r) + "/typst", "compile", source, dir / pdf}, dir.path());
    ASSERT_EQ(typeset.exitStatus, 0) << typeset.err;
    EXPECT_EQ(typeset.err, "") << "warnings";
    const Pdf got = readPdf(dir.path(), pdf);

    EXPECT_EQ(got.pages, reference.pages);
    EXPECT_EQ(got.fonts, reference.fonts);
    EXPECT_EQ(difference(wordsAndSizes(got, c.tmpl->upright),
                         wordsAndSizes(reference, c.tmpl->upright)),
              "")
        << "words (with their heights in 1/10 pt) that differ from Typst "
        << kReleases[0].name;
    const double edge = c.tmpl->edge * kPointsPerMm;
    for (const pdf::Word& w : got.words) {
      const auto [width, height] =
          got.pages[static_cast<std::size_t>(w.page - 1)];
      EXPECT_TRUE(w.x0 >= edge && w.y0 >= edge && w.x1 <= width / 10.0 - edge &&
                  w.y1 <= height / 10.0 - edge)
          << "\"" << w.text << "\" on page " << w.page << " at (" << w.x0
          << ", " << w.y0 << ")-(" << w.x1 << ", " << w.y1
          << ") runs into the edge";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(ShippedTemplates, TypstRelease,
                         testing::ValuesIn(allCases()), caseName);

}  // namespace
}  // namespace codebook
