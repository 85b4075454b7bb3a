// The template a run reads: the working directory's default file, else the
// copy installed beside the program, and an explicit -doc as given.
#include "src/template_path.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "src/options.h"

namespace codebook {
namespace {

// Each row runs real argument parsing and then the choice, with `present` standing in for the file
// system. Paths are compared as exact strings, so the rows also fix how directory and file name
// are joined: "/opt/cb/share/codebook/" must not gain a second slash, and "C:\cb\" keeps its
// backslash while "C:\cb" gets "/".
TEST(ChooseTemplate, Table) {
  const std::string def = "./dravelinA7.typ";
  const std::string inst = "/opt/cb/share/codebook/dravelinA7.typ";
  const struct {
    std::vector<std::string> args;
    std::set<std::string> present;
    std::string installedDir;
    std::string chosen;
  } cases[] = {
      {{}, {def, inst}, "/opt/cb/share/codebook", def},
      {{}, {inst}, "/opt/cb/share/codebook", inst},
      {{}, {inst}, "/opt/cb/share/codebook/", inst},
      {{}, {}, "/opt/cb/share/codebook", def},
      {{}, {inst}, "", def},
      {{"-doc", def}, {inst}, "/opt/cb/share/codebook", def},
      {{"-doc=" + def}, {inst}, "/opt/cb/share/codebook", def},
      {{"-doc", "mine.typ"}, {inst}, "/opt/cb/share/codebook", "mine.typ"},
      {{"-doc", ""}, {inst}, "/opt/cb/share/codebook", ""},
      {{"-len", "6"}, {inst}, "/opt/cb/share/codebook", inst},
      {{}, {"C:\\cb/dravelinA7.typ"}, "C:\\cb", "C:\\cb/dravelinA7.typ"},
      {{}, {"C:\\cb\\dravelinA7.typ"}, "C:\\cb\\", "C:\\cb\\dravelinA7.typ"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args) + " in " + c.installedDir);
    // Parsing supplies docGiven, which the path alone cannot show: an explicit "-doc
    // ./dravelinA7.typ" stays as given even when only the installed copy is present, while the
    // same default without -doc gives way to that copy.
    const ParsedArgs parsed = parseArgs(c.args);
    ASSERT_EQ(parsed.outcome, ParsedArgs::Outcome::kRun);
    const auto isMissing = [&c](const std::string& path) {
      return !c.present.contains(path);
    };
    EXPECT_EQ(chooseTemplate(parsed.options.doc, parsed.docGiven,
                             c.installedDir, isMissing),
              c.chosen);
  }
}

// The stub counts its calls and reports everything missing, so a lookup made despite docGiven
// being true would show in the count even if the returned path were right.
TEST(ChooseTemplate, AsksNothingWhenDocIsGiven) {
  int asked = 0;
  const auto isMissing = [&asked](const std::string&) {
    ++asked;
    return true;
  };
  EXPECT_EQ(chooseTemplate("x.typ", true, "/usr/share/codebook", isMissing),
            "x.typ");
  EXPECT_EQ(asked, 0);
}

}  // namespace
}  // namespace codebook
