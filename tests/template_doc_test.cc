// docs/templates.md tells how to write a template of one's own. Its filled
// example must be what the program really writes, and its minimal template
// must fill and typeset.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "tests/pdf_util.h"
#include "tests/test_util.h"

namespace codebook {
namespace {

namespace fs = std::filesystem;

// The Typst block that follows "<!-- example: NAME -->" in the page.
std::string example(const std::string& page, const std::string& name) {
  const std::string opening = "<!-- example: " + name + " -->\n```typst\n";
  const std::size_t from = page.find(opening);
  if (from == std::string::npos) {
    ADD_FAILURE() << "no example " << name;
    return "";
  }
  const std::size_t start = from + opening.size();
  return page.substr(start, page.find("```\n", start) - start);
}

// Editors and renderers may drop spaces at line ends; the program writes one
// after the last alphabet character.
std::string withoutTrailingSpaces(const std::string& text) {
  std::istringstream in(text);
  std::string out;
  for (std::string line; std::getline(in, line);) {
    line.erase(line.find_last_not_of(' ') + 1);
    out += line + "\n";
  }
  return out;
}

class TemplateDoc : public testing::Test {
 protected:
  void SetUp() override {
    page_ = testutil::readFile(std::string(CODEBOOK_SOURCE_DIR) +
                               "/docs/templates.md");
  }

  testutil::ProcessResult run(std::vector<std::string> args) const {
    args.insert(args.begin(), CODEBOOK_BIN);
    return testutil::runProcess(args, dir_.path());
  }

  std::string page_;
  testutil::TempDir dir_;
};

TEST_F(TemplateDoc, FilledExampleIsWhatTheProgramWrites) {
  if (auto why = testutil::missing({"typst"})) GTEST_SKIP() << *why;
  testutil::writeFile(dir_ / "example.typ", example(page_, "template"));
  const auto r = run({"-doc", "example.typ", "-len", "3", "-count", "2",
                      "-alphabet", "Ж", "-name", "Аня,Борис", "-source"});
  ASSERT_EQ(r.exitStatus, 0) << r.err;
  EXPECT_EQ(withoutTrailingSpaces(testutil::readFile(dir_ / "out.typ")),
            withoutTrailingSpaces(example(page_, "filled")));
}

TEST_F(TemplateDoc, MinimalTemplateFillsAndTypesets) {
  if (auto why = testutil::missing({"typst", "pdftotext"}))
    GTEST_SKIP() << *why;
  testutil::writeFile(dir_ / "mine.typ", example(page_, "minimal"));
  struct Case {
    std::vector<std::string> args;
    std::vector<std::string> shown;
  };
  const Case cases[] = {
      {{"-len", "6", "-count", "40", "-alphabet-preset", "ru,num", "-name",
        "Аня,Борис"},
       {"Книга кодов", "Аня", "Борис", "Алфавит: А Б В"}},
      {{"-len", "21", "-count", "5", "-alphabet", "a#b\"c\\"},
       {"Книга кодов", "Алфавит: a # b \" c \\"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.back());
    std::vector<std::string> args = {"-doc", "mine.typ", "-source"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const auto r = run(args);
    ASSERT_EQ(r.exitStatus, 0) << r.err;
    const std::string text =
        pdf::tool(dir_.path(), {"pdftotext", "out.pdf", "-"});
    for (const std::string& s : c.shown) {
      EXPECT_NE(text.find(s), std::string::npos) << s << " in\n" << text;
    }
    // Every code, as the kept source has it (with \\ and \" undone).
    const std::vector<std::string> codes =
        pdf::codesOfSource(testutil::readFile(dir_ / "out.typ"));
    for (const std::string& code : codes)
      EXPECT_NE(text.find(code), std::string::npos) << code;
    EXPECT_EQ(static_cast<int>(codes.size()), std::stoi(c.args[3]));
    fs::remove(dir_ / "out.pdf");
    fs::remove(dir_ / "out.typ");
  }
}

}  // namespace
}  // namespace codebook
