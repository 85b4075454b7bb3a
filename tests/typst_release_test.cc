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
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <map>
#include <ostream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/test_util.h"

namespace codebook {
namespace {

namespace fs = std::filesystem;

constexpr double kPointsPerMm = 72.0 / 25.4;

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
    {"dravelinA7.typ", 2, true},           {"dravelinA4.typ", 5, false},
    {"dravelinLetter.typ", 5, false},      {"dravelinA4Large.typ", 5, false},
    {"dravelinLetterLarge.typ", 5, false},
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

std::string run(std::vector<std::string> argv, const std::string& dir) {
  argv[0] = testutil::findOnPath(argv[0]);
  testutil::ProcessResult r = testutil::runProcess(argv, dir);
  EXPECT_EQ(r.exitStatus, 0) << argv[0] << ": " << r.err;
  return r.out;
}

struct Word {
  int page;
  std::string text;
  double xMin, yMin, xMax, yMax;
};

struct Pdf {
  std::vector<std::pair<long, long>> pages;  // width, height in 1/10 pt
  std::vector<Word> words;
  std::set<std::string> fonts;
};

std::string unescapeXml(std::string s) {
  static const std::pair<const char*, const char*> kEntities[] = {
      {"&lt;", "<"},
      {"&gt;", ">"},
      {"&quot;", "\""},
      {"&apos;", "'"},
      {"&amp;", "&"}};
  for (const auto& [from, to] : kEntities) {
    for (std::size_t at = 0; (at = s.find(from, at)) != std::string::npos;) {
      s.replace(at, std::strlen(from), to);
      at += std::strlen(to);
    }
  }
  return s;
}

Pdf readPdf(const std::string& dir, const std::string& pdf) {
  Pdf result;
  const std::string xhtml = run({"pdftotext", "-bbox", pdf, "-"}, dir);
  static const std::regex kPage(
      R"re(<page width="([\d.]+)" height="([\d.]+)">)re");
  static const std::regex kWord(
      R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re");
  for (std::size_t at = xhtml.find("<page "); at != std::string::npos;) {
    const std::size_t next = xhtml.find("<page ", at + 1);
    const std::string page = xhtml.substr(at, next - at);
    std::smatch size;
    if (!std::regex_search(page, size, kPage)) break;
    result.pages.emplace_back(std::lround(std::stod(size[1]) * 10),
                              std::lround(std::stod(size[2]) * 10));
    for (std::sregex_iterator w(page.begin(), page.end(), kWord), stop;
         w != stop; ++w) {
      result.words.push_back({static_cast<int>(result.pages.size()),
                              unescapeXml((*w)[5]), std::stod((*w)[1]),
                              std::stod((*w)[2]), std::stod((*w)[3]),
                              std::stod((*w)[4])});
    }
    at = next;
  }
  // "name type encoding emb sub uni object ID", after two header lines.
  std::stringstream fonts(run({"pdffonts", pdf}, dir));
  std::string line;
  for (int i = 0; i < 2 && std::getline(fonts, line); ++i) {
  }
  while (std::getline(fonts, line)) {
    std::string name = line.substr(0, line.find(' '));
    // A subset's name starts with a random tag: "ABCDEF+DejaVuSansMono".
    if (name.size() > 7 && name[6] == '+') name = name.substr(7);
    if (name.ends_with("-Identity-H")) name.resize(name.size() - 11);
    // Typst 0.11 carries the serif under its earlier name.
    static const std::map<std::string, std::string> kRenamed = {
        {"LinLibertine", "LibertinusSerif-Regular"},
        {"LinLibertineB", "LibertinusSerif-Bold"},
        {"LinLibertineI", "LibertinusSerif-Italic"}};
    if (auto r = kRenamed.find(name); r != kRenamed.end()) name = r->second;
    result.fonts.insert(name);
  }
  return result;
}

// Each word's text, with its height in tenths of a point where the page is
// upright, sorted: the same words in the same sizes, whatever their order.
std::vector<std::pair<std::string, long>> wordsAndSizes(const Pdf& pdf,
                                                        bool upright) {
  std::vector<std::pair<std::string, long>> list;
  for (const Word& w : pdf.words) {
    list.emplace_back(w.text,
                      upright ? std::lround((w.yMax - w.yMin) * 10) : 0);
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
  for (const char* tool : {"pdftotext", "pdffonts", "node"}) {
    if (!testutil::onPath(tool)) GTEST_SKIP() << tool << " is not on PATH";
  }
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
  EXPECT_EQ(filled.err, "") << "warnings";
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
    for (const Word& w : got.words) {
      const auto [width, height] =
          got.pages[static_cast<std::size_t>(w.page - 1)];
      EXPECT_TRUE(w.xMin >= edge && w.yMin >= edge && w.xMax <= width - edge &&
                  w.yMax <= height - edge)
          << "\"" << w.text << "\" on page " << w.page << " at (" << w.xMin
          << ", " << w.yMin << ")-(" << w.xMax << ", " << w.yMax
          << ") runs into the edge";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(ShippedTemplates, TypstRelease,
                         testing::ValuesIn(allCases()), caseName);

}  // namespace
}  // namespace codebook
