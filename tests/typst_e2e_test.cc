// Whole runs with the real typesetter and the default template: the PDF must
// be an A7 booklet that carries the drawn codes and the names. The bundled
// typesetter's refusal of a name it cannot represent, too.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "src/names.h"
#include "tests/golden.h"
#include "tests/pdf_util.h"
#include "tests/test_util.h"

namespace codebook {
namespace {

namespace fs = std::filesystem;

// Runs in a directory that holds the default template, as a user's would.
class TypstRun : public pdf::TypesetRun {
 protected:
  void SetUp() override {
    pdf::TypesetRun::SetUp();
    if (IsSkipped() || HasFailure()) return;
    fs::copy_file(fs::path(CODEBOOK_SOURCE_DIR) / "dravelinA7.typ",
                  fs::path(dir_.path()) / "dravelinA7.typ");
  }
};

TEST_F(TypstRun, DefaultRunMakesAReadOnlyA7Booklet) {
  const auto first = run({});
  ASSERT_EQ(first.exitStatus, 0) << first.err;
  EXPECT_EQ(first.out, savedAs("out.pdf"));
  EXPECT_EQ(testutil::permissionBits(dir_ / "out.pdf"), 0400u);
  EXPECT_FALSE(testutil::exists(dir_ / "out.typ"));

  const std::string info = tool({"pdfinfo", "out.pdf"});
  EXPECT_NE(info.find("209.76"), std::string::npos) << info;
  EXPECT_NE(info.find("297.6"), std::string::npos) << info;
  const std::string text = tool({"pdftotext", "out.pdf", "-"});
  EXPECT_NE(text.find("Книга кодов"), std::string::npos);
  EXPECT_NE(text.find("50."), std::string::npos);  // 100 codes, two a line

  const auto second = run({});
  ASSERT_EQ(second.exitStatus, 0) << second.err;
  EXPECT_EQ(second.out, savedAs("out_1.pdf"));
}

TEST_F(TypstRun, TypicalRunShowsEveryCodeAndName) {
  const auto r = run({"-len", "6", "-count", "40", "-alphabet-preset", "ru,num",
                      "-name", "Аня,Борис", "-source"});
  ASSERT_EQ(r.exitStatus, 0) << r.err;
  EXPECT_EQ(r.out, savedAs("out.pdf"));
  EXPECT_EQ(testutil::permissionBits(dir_ / "out.typ"), 0600u);

  const std::string source = testutil::readFile(dir_ / "out.typ");
  EXPECT_NE(source.find("/* columns */ #columns(4"), std::string::npos);
  // In the order the page sets its text: a code's groups stay on one line.
  const std::string text =
      pdf::withoutDigitMarks(tool({"pdftotext", "-raw", "out.pdf", "-"}));
  EXPECT_NE(text.find("Аня"), std::string::npos) << text;
  EXPECT_NE(text.find("Борис"), std::string::npos) << text;

  // Codes longer than five characters are printed in groups with a gap.
  std::string unspaced = text;
  std::erase(unspaced, ' ');
  const std::vector<std::string> codes = pdf::codesOfSource(source);
  for (const std::string& code : codes)
    EXPECT_NE(unspaced.find(code), std::string::npos) << code;
  EXPECT_EQ(codes.size(), 40u);
}

// The longest -name the program takes is one the typesetter lays out: a
// name far past it broke the PDF writer, and the program now refuses it
// first.
TEST_F(TypstRun, LongestNameIsLaidOut) {
  std::string name;
  while (name.size() < kMaxNameBytes) name += "Я";
  const auto r = run({"-count", "4", "-name", name});
  ASSERT_EQ(r.exitStatus, 0) << r.err;
  const std::string text = tool({"pdftotext", "out.pdf", "-"});
  EXPECT_NE(text.find("ЯЯЯЯЯЯЯЯ"), std::string::npos);
}

// Node.js hands the bundled typesetter (tools/typst) an argument that is not
// valid UTF-8 with U+FFFD in place of the bad bytes, so it would write the
// booklet under another name that nothing reports or removes. It refuses
// such a name instead: the run fails, and of the output only a kept source
// stays.
TEST(BundledTypst, NameThatIsNotUtf8FailsAndLeavesNoPdf) {
  if (auto why = testutil::missing({"node"})) GTEST_SKIP() << *why;
  const std::string bundled = std::string(CODEBOOK_SOURCE_DIR) + "/tools/typst";
  ASSERT_TRUE(fs::exists(fs::path(bundled) / "node_modules"))
      << "the bundled typesetter is not installed: run tools/ensure-typst";
  const struct {
    std::vector<std::string> args;
    const char* refused;  // what the typesetter names
    std::vector<std::string> left;
  } cases[] = {
      {{}, "the output path", {}},
      {{"-source"}, "the input path", {"bad\xff.typ"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.refused);
    testutil::TempDir dir;
    std::vector<std::string> argv = {
        CODEBOOK_BIN, "-doc",
        std::string(CODEBOOK_SOURCE_DIR) + "/dravelinA7.typ", "-output",
        "bad\xff"};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    const testutil::ProcessResult r = testutil::runProcess(
        argv, dir.path(),
        {{"PATH", bundled + ":" + testutil::variable("PATH").value_or("")}});
    EXPECT_EQ(r.exitStatus, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(
        r.err.find(std::string("error: ") + c.refused + " is not valid UTF-8"),
        std::string::npos)
        << r.err;
    EXPECT_TRUE(r.err.ends_with("\nexit status 1\n")) << r.err;
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(dir.path()))
      left.push_back(entry.path().filename().string());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, c.left);
  }
}

}  // namespace
}  // namespace codebook
