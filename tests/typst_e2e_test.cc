// Whole runs with the real typesetter and the default template: the PDF must
// be an A7 booklet that carries the drawn codes and the names.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/pdf_util.h"
#include "tests/test_util.h"

namespace codebook {
namespace {

namespace fs = std::filesystem;

class TypstRun : public testing::Test {
 protected:
  void SetUp() override {
    for (const char* tool : {"typst", "pdfinfo", "pdftotext"}) {
      if (!testutil::onPath(tool)) GTEST_SKIP() << tool << " is not on PATH";
    }
    fs::copy_file(fs::path(CODEBOOK_SOURCE_DIR) / "dravelinA7.typ",
                  fs::path(dir_.path()) / "dravelinA7.typ");
  }

  testutil::ProcessResult run(std::vector<std::string> args) const {
    args.insert(args.begin(), CODEBOOK_BIN);
    return testutil::runProcess(args, dir_.path());
  }

  std::string tool(const std::vector<std::string>& argv) const {
    return pdf::tool(dir_.path(), argv);
  }

  testutil::TempDir dir_;
};

TEST_F(TypstRun, DefaultRunMakesAReadOnlyA7Booklet) {
  const auto first = run({});
  ASSERT_EQ(first.exitStatus, 0) << first.err;
  EXPECT_EQ(first.out, "Файл сохранен под именем out.pdf\n");
  EXPECT_EQ(testutil::permissionBits(dir_ / "out.pdf"), 0400u);
  EXPECT_FALSE(testutil::exists(dir_ / "out.typ"));

  const std::string info = tool({"pdfinfo", "out.pdf"});
  EXPECT_NE(info.find("209.76"), std::string::npos) << info;
  EXPECT_NE(info.find("297.6"), std::string::npos) << info;
  const std::string text = tool({"pdftotext", "out.pdf", "-"});
  EXPECT_NE(text.find("Книга кодов"), std::string::npos);
  EXPECT_NE(text.find("100."), std::string::npos);

  const auto second = run({});
  ASSERT_EQ(second.exitStatus, 0) << second.err;
  EXPECT_EQ(second.out, "Файл сохранен под именем out_1.pdf\n");
}

TEST_F(TypstRun, TypicalRunShowsEveryCodeAndName) {
  const auto r = run({"-len", "6", "-count", "40", "-alphabet-preset", "ru,num",
                      "-name", "Аня,Борис", "-source"});
  ASSERT_EQ(r.exitStatus, 0) << r.err;
  EXPECT_EQ(r.out, "Файл сохранен под именем out.pdf\n");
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

}  // namespace
}  // namespace codebook
