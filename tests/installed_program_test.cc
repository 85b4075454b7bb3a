// The program as installed under a prefix (bin/codebook beside
// share/codebook/) runs from any directory with its own template.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/test_util.h"

namespace codebook {
namespace {

namespace fs = std::filesystem;

// Marks which template the typesetter was handed.
std::string templateText(const std::string& mark) {
  return "// " + mark +
         "\n/* columns */ #columns(1)\n/* codes */ #let codes = ()\n"
         "/* alphabet */\n";
}

class InstalledProgram : public testing::Test {
 protected:
  InstalledProgram() {
    fs::create_directories(tmp_ / "prefix/bin");
    fs::create_directories(tmp_ / "prefix/share/codebook");
    fs::create_directories(work_);
    fs::copy_file(CODEBOOK_BIN, exe_);
    testutil::writeFile(tmp_ / "prefix/share/codebook/dravelinA7.typ",
                        templateText("installed"));
    testutil::installFakeTypst(tmp_.path());
  }

  // The stand-in typesetter records what it read into tmp_.
  testutil::ProcessResult run(std::vector<std::string> args) const {
    args.insert(args.begin(), exe_);
    return testutil::runProcess(args, work_,
                                {{"PATH", tmp_.path()},
                                 {"CODEBOOK_FAKE_RECORD", tmp_.path()},
                                 {"CODEBOOK_FAKE_MODE", ""}});
  }

  testutil::TempDir tmp_;
  const std::string exe_ = tmp_ / "prefix/bin/codebook";
  const std::string work_ = tmp_ / "work";
};

TEST_F(InstalledProgram, UsesItsOwnTemplateOnlyWhenNoneIsNamedOrHere) {
  testutil::ProcessResult r = run({"-count", "2"});
  EXPECT_EQ(r.exitStatus, 0) << r.err;
  EXPECT_EQ(r.out, "Файл сохранен под именем out.pdf\n");
  EXPECT_EQ(testutil::readFile(tmp_ / "stdin").rfind("// installed\n", 0), 0u);

  // An explicit -doc, even the default path, is never looked for elsewhere.
  for (const std::string doc : {"./dravelinA7.typ", "dravelinA7.typ"}) {
    r = run({"-doc", doc});
    EXPECT_EQ(r.exitStatus, 1);
    EXPECT_EQ(r.err, "open " + doc + ": No such file or directory\n");
  }

  testutil::writeFile(work_ + "/dravelinA7.typ", templateText("here"));
  r = run({"-count", "2"});
  EXPECT_EQ(r.exitStatus, 0) << r.err;
  EXPECT_EQ(r.out, "Файл сохранен под именем out_1.pdf\n");
  EXPECT_EQ(testutil::readFile(tmp_ / "stdin").rfind("// here\n", 0), 0u);
}

// Started by its bare name through a link on PATH, as package managers
// install it (Homebrew links bin/codebook into a shared bin): the link is
// followed to the installed program and its template.
TEST_F(InstalledProgram, FoundThroughALinkOnThePath) {
  fs::create_directories(tmp_ / "links");
  fs::create_symlink(exe_, tmp_ / "links/codebook");
  const testutil::ProcessResult r =
      testutil::runProcess({"/bin/sh", "-c", "exec codebook -count 2"}, work_,
                           {{"PATH", tmp_ / "links" + ":" + tmp_.path()},
                            {"CODEBOOK_FAKE_RECORD", tmp_.path()},
                            {"CODEBOOK_FAKE_MODE", ""}});
  EXPECT_EQ(r.exitStatus, 0) << r.err;
  EXPECT_EQ(r.out, "Файл сохранен под именем out.pdf\n");
  EXPECT_EQ(testutil::readFile(tmp_ / "stdin").rfind("// installed\n", 0), 0u);
}

TEST_F(InstalledProgram, WithoutEitherTheErrorNamesTheDefault) {
  fs::remove(tmp_ / "prefix/share/codebook/dravelinA7.typ");
  const testutil::ProcessResult r = run({});
  EXPECT_EQ(r.exitStatus, 1);
  EXPECT_EQ(r.err, "open ./dravelinA7.typ: No such file or directory\n");
}

}  // namespace
}  // namespace codebook
