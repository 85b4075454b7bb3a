// The program as installed under a prefix (bin/codebook beside
// share/codebook/) runs from any directory with its own template.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/golden.h"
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
    fs::create_directories(runs_ / "prefix/bin");
    fs::create_directories(runs_ / "prefix/share/codebook");
    fs::copy_file(CODEBOOK_BIN, exe_);
    testutil::writeFile(runs_ / "prefix/share/codebook/dravelinA7.typ",
                        templateText("installed"));
  }

  testutil::ProcessResult run(std::vector<std::string> args) const {
    args.insert(args.begin(), exe_);
    return runs_.run(args);
  }

  testutil::ProgramRuns runs_;
  const std::string exe_ = runs_ / "prefix/bin/codebook";
};

TEST_F(InstalledProgram, UsesItsOwnTemplateOnlyWhenNoneIsNamedOrHere) {
  testutil::ProcessResult r = run({"-count", "2"});
  EXPECT_EQ(r.exitStatus, 0) << r.err;
  EXPECT_EQ(r.out, savedAs("out.pdf"));
  EXPECT_EQ(runs_.record("stdin").rfind("// installed\n", 0), 0u);

  // An explicit -doc, even the default path, is never looked for elsewhere.
  for (const std::string doc : {"./dravelinA7.typ", "dravelinA7.typ"}) {
    r = run({"-doc", doc});
    EXPECT_EQ(r.exitStatus, 1);
    EXPECT_EQ(r.err, "open " + doc + ": No such file or directory\n");
  }

  testutil::writeFile(runs_.work("dravelinA7.typ"), templateText("here"));
  r = run({"-count", "2"});
  EXPECT_EQ(r.exitStatus, 0) << r.err;
  EXPECT_EQ(r.out, savedAs("out_1.pdf"));
  EXPECT_EQ(runs_.record("stdin").rfind("// here\n", 0), 0u);
}

// Started by its bare name through a link on PATH, as package managers
// install it (Homebrew links bin/codebook into a shared bin): the link is
// followed to the installed program and its template.
TEST_F(InstalledProgram, FoundThroughALinkOnThePath) {
  fs::create_directories(runs_ / "links");
  fs::create_symlink(exe_, runs_ / "links/codebook");
  const testutil::ProcessResult r =
      runs_.run({"/bin/sh", "-c", "exec codebook -count 2"},
                {{"PATH", runs_ / "links" + ":" + runs_.bin("")}});
  EXPECT_EQ(r.exitStatus, 0) << r.err;
  EXPECT_EQ(r.out, savedAs("out.pdf"));
  EXPECT_EQ(runs_.record("stdin").rfind("// installed\n", 0), 0u);
}

TEST_F(InstalledProgram, WithoutEitherTheErrorNamesTheDefault) {
  fs::remove(runs_ / "prefix/share/codebook/dravelinA7.typ");
  const testutil::ProcessResult r = run({});
  EXPECT_EQ(r.exitStatus, 1);
  EXPECT_EQ(r.err, "open ./dravelinA7.typ: No such file or directory\n");
}

}  // namespace
}  // namespace codebook
