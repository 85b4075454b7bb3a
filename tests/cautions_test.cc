// The cautions the program tells whoever ran it, through the built program
// with the stand-in typesetter: the same ones page 1 prints, after the
// final message, with the option that mends each; and the look-alike lists
// the same as the booklet's.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "base/utf8.h"
#include "src/cautions.h"
#include "tests/test_util.h"

namespace codebook {
namespace {

const std::string kMend120 = "; сделайте новую книгу с -count 120";
const std::string kMend40 =
    "; сделайте новую книгу с -count 40 на каждую пару своих";
const std::string kAlikeEnd =
    "; книга называет их на первой странице, но надёжнее оставить из каждой "
    "пары один знак";
const std::string kAlike =
    "внимание: в алфавите есть знаки, которые в кодах легко спутать: ";

TEST(Cautions, AfterTheFinalMessage) {
  testutil::ProgramRuns runs;
  testutil::writeFile(runs.work("t.typ"), testutil::kNamedTemplate);
  const struct {
    std::vector<std::string> args;
    std::string err;  // every caution, each with its line feed
  } rows[] = {
      {{}, ""},
      {{"-name", "Аня,Борис"}, ""},
      // Three names share 50 lines: 17, 17 and 16.
      {{"-name", "Аня,Борис,Вера"},
       "внимание: на каждую пару имён только 16 строк кодов, меньше 20: при "
       "двух проверках в месяц хватит месяцев на 6" +
           kMend120 + "\n"},
      {{"-name", "Аня,Борис,Вера", "-count", "120"}, ""},
      // Names of blanks are left out, as the booklet leaves them out.
      {{"-name", "Аня, ,Борис,,Вера "},
       "внимание: на каждую пару имён только 16 строк кодов, меньше 20: при "
       "двух проверках в месяц хватит месяцев на 6" +
           kMend120 + "\n"},
      {{"-name", "Семья", "-count", "30"},
       "внимание: всего 15 строк кодов, меньше 20 на пару своих: при двух "
       "проверках в месяц хватит месяцев на 5" +
           kMend40 + "\n"},
      {{"-count", "11"},
       "внимание: всего 5 строк кодов, меньше 20 на пару своих: при двух "
       "проверках в месяц не хватит и на месяц" +
           kMend40 + "\n"},
      {{"-count", "40"}, ""},
      {{"-count", "0"},
       "внимание: в книге нет кодов (-count 0), проверять нечем" + kMend40 +
           "\n"},
      {{"-count", "1", "-len", "1"},
       "внимание: в книге нет строк: в строке два кода, а -count 1" + kMend40 +
           "\n"},
      {{"-len", "2"},
       "внимание: код легко угадать: с одной попытки 1 из 1296 (-len 2, "
       "знаков в алфавите: 36), а нужно не чаще 1 из 10000; сделайте новую "
       "книгу с -len 3\n"},
      {{"-len", "0"},
       "внимание: коды пустые (-len 0) и ничего не проверяют; сделайте новую "
       "книгу с -len 3\n"},
      {{"-alphabet-preset", "num", "-len", "3"},
       "внимание: код легко угадать: с одной попытки 1 из 1000 (-len 3, "
       "знаков в алфавите: 10), а нужно не чаще 1 из 10000; сделайте новую "
       "книгу с -len 4\n"},
      {{"-alphabet-preset", "num", "-len", "4"}, ""},
      {{"-alphabet", "Ж", "-len", "9"},
       "внимание: код легко угадать: с одной попытки 1 из 1 (-len 9, знаков в "
       "алфавите: 1), а нужно не чаще 1 из 10000; сделайте новую книгу с "
       "алфавитом больше одного знака\n"},
      {{"-alphabet-preset", "ru"},
       kAlike +
           "Е (U+0415) и Ё (U+0401), И (U+0418) и Й (U+0419), Ш (U+0428) и Щ "
           "(U+0429), Ъ (U+042A) и Ь (U+042C)" +
           kAlikeEnd + "\n"},
      // Latin I and the Ukrainian І differ in the codes by the slant alone,
      // the Ukrainian І and Ї by two dots.
      {{"-alphabet", "IІЇ1", "-len", "8"},
       kAlike +
           "І (U+0406) и Ї (U+0407), I (U+0049) и 1 (U+0031), I (U+0049) и І "
           "(U+0406)" +
           kAlikeEnd + "\n"},
      // Every caution of a booklet, in page 1's order.
      {{"-alphabet", "AА", "-len", "2", "-count", "2"},
       "внимание: код легко угадать: с одной попытки 1 из 4 (-len 2, знаков в "
       "алфавите: 2), а нужно не чаще 1 из 10000; сделайте новую книгу с "
       "-len 14\n"
       "внимание: всего 1 строка кодов, меньше 20 на пару своих: при двух "
       "проверках в месяц не хватит и на месяц" +
           kMend40 + "\n" + kAlike + "A (U+0041) и А (U+0410)" + kAlikeEnd +
           "\n"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(testing::PrintToString(row.args));
    std::vector<std::string> args = {"-doc", "t.typ", "-output", "c"};
    args.insert(args.end(), row.args.begin(), row.args.end());
    const testutil::ProcessResult r = runs.runProgram(args);
    EXPECT_EQ(r.exitStatus, 0);
    EXPECT_EQ(r.out, "Файл сохранен под именем c.pdf\n");
    EXPECT_EQ(r.err, row.err);
    testutil::removeFile(runs.work("c.pdf"));
  }
  // Written after the final message, where whoever ran it reads last.
  const testutil::ProcessResult both = runs.run(
      {"/bin/sh", "-c",
       "exec \"$0\" -doc t.typ -output c -alphabet AА -len 16 -count 40 2>&1",
       testutil::codebookPath()});
  EXPECT_EQ(both.exitStatus, 0);
  EXPECT_EQ(both.out, "Файл сохранен под именем c.pdf\n" + kAlike +
                          "A (U+0041) и А (U+0410)" + kAlikeEnd + "\n");
}

std::string bookletSource() {
  std::ifstream in(std::string(CODEBOOK_SOURCE_DIR) + "/templates/booklet.typ");
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The groups of the template's bk-lookalikes or bk-script-twins, as its
// source writes them: the quoted texts between "#let NAME = (" and ")".
std::vector<std::u32string> groupsOf(const std::string& name) {
  const std::string source = bookletSource();
  const std::string start = "#let " + name + " = (";
  std::size_t at = source.find(start);
  EXPECT_NE(at, std::string::npos) << start;
  if (at == std::string::npos) return {};
  const std::size_t end = source.find("\n)", at);
  std::vector<std::u32string> out;
  for (at = source.find('"', at); at < end; at = source.find('"', at)) {
    const std::size_t close = source.find('"', at + 1);
    out.push_back(utf8::decode(source.substr(at + 1, close - at - 1)));
    at = close + 1;
  }
  return out;
}

// The cautions stand where page 1's do: 20 lines a pair, and a guess no
// likelier than 1 in 10 000 (the booklet's power of ten, 4, is the larger
// of 4 and that of four guesses in 1000).
TEST(Cautions, ThresholdsAreTheBooklets) {
  const std::string source = bookletSource();
  EXPECT_NE(source.find("\n#let bk-pair-least = " +
                        std::to_string(kPairLeastLines) + "\n"),
            std::string::npos);
  EXPECT_NE(source.find("\n#let bk-weak-log = calc.max(4, calc.log(4 * 1000))"),
            std::string::npos);
  EXPECT_EQ(kLeastCodeValues, 10000u);
}

// The caution names the pairs page 1 names: the same groups, in order.
TEST(Cautions, LookAlikesAreTheBooklets) {
  const struct {
    const char* name;
    std::span<const std::u32string_view> groups;
  } lists[] = {{"bk-lookalikes", markTwinGroups()},
               {"bk-script-twins", scriptTwinGroups()}};
  for (const auto& list : lists) {
    SCOPED_TRACE(list.name);
    const std::vector<std::u32string> booklet = groupsOf(list.name);
    const std::vector<std::u32string> program(list.groups.begin(),
                                              list.groups.end());
    EXPECT_EQ(program, booklet);
  }
}

}  // namespace
}  // namespace codebook
