// Any count the program accepts is laid out: the program sets no limit of
// its own, and the templates' page loop runs as many rounds as the count
// needs (Typst ends a while loop after 10 000 rounds, fewer than the cards
// of a million codes).
#include <gtest/gtest.h>

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/pdf_util.h"
#include "tests/test_util.h"

namespace codebook {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

// A million codes reach the typesetter whole; the stand-in stands for the
// real one, which would take minutes (BENCHMARKS.md).
TEST(CountTest, EveryCodeReachesTheTypesetter) {
  testutil::ProgramRuns runs;
  testutil::writeFile(runs.work("t.typ"), testutil::kNamedTemplate);
  const struct {
    std::string count;
    std::size_t codes;
  } cases[] = {{"1", 1}, {"100000", 100000}, {"1000000", 1000000}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.count);
    const auto r =
        runs.runProgram({"-doc", "t.typ", "-count", c.count, "-len", "4"});
    ASSERT_EQ(r.exitStatus, 0) << r.err;
    const std::string doc = runs.record("stdin");
    // Each code is a quoted string of four characters followed by a comma.
    std::size_t quoted = 0;
    for (std::size_t at = 0; (at = doc.find("\","s, at)) != std::string::npos;
         at += 2) {
      ++quoted;
    }
    EXPECT_GE(quoted, c.codes);
    for (const auto& entry : fs::directory_iterator(runs.work(""))) {
      if (entry.path().filename() != "t.typ") fs::remove(entry.path());
    }
  }
}

// The page loop of the shipped layout, called with one code per card: as
// many cards as codes, past the 10 000 rounds of a while loop.
TEST(CountTest, PageLoopIsBoundedByTheCount) {
  if (auto why = testutil::missing({"typst", "pdftotext"}))
    GTEST_SKIP() << *why;
  testutil::TempDir dir;
  // The layout reads its words from the language's table, which a template
  // pastes in above it.
  const fs::path sources = fs::path(CODEBOOK_SOURCE_DIR) / "templates";
  testutil::writeFile(
      dir / "booklet.typ",
      "#let bk-language = \"ru\"\n" +
          testutil::readFile((sources / "words.typ").string()) +
          testutil::readFile((sources / "booklet.typ").string()));
  const struct {
    int count;
    std::string pages;
  } cases[] = {{0, "1 none"}, {3, "3 (3, 3)"}, {20001, "20001 (20001, 20001)"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.count);
    testutil::writeFile(dir / "probe.typ",
                        "#import \"booklet.typ\": bk-code-pages\n"
                        "#let lines = range(" +
                            std::to_string(c.count) +
                            ").map(i => (i + 1, \"0000\", ()))\n"
                            "#let (pages, ranges) = bk-code-pages(lines, 1, "
                            "true, 1, 1)\n"
                            "#pages.len() #repr(ranges.at(-1, default: "
                            "none))\n");
    const auto r = testutil::runProcess(
        {testutil::findOnPath("typst"), "compile", "probe.typ", "probe.pdf"},
        dir.path());
    ASSERT_EQ(r.exitStatus, 0) << r.err;
    EXPECT_EQ(pdf::tool(dir.path(), {"pdftotext", "probe.pdf", "-"}),
              c.pages + "\n\n\f");
  }
}

}  // namespace
}  // namespace codebook
