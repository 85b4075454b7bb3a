// What the program takes only from the user who runs it, through the built
// program: a template nobody else could have written, the typesetter's
// environment without what would run code in it, an alphabet and names that
// print, and random bytes read in blocks.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "base/strings.h"
#include "src/names.h"
#include "tests/golden.h"
#include "tests/test_util.h"

namespace codebook {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

// A user with no name on this machine: its number is what messages show.
constexpr uid_t kOther = 54321;

const std::string kAdvice =
    "; чужой шаблон может напечатать чужие коды: возьмите шаблон из своего "
    "каталога или установленный с программой (укажите его в -doc)";

class TrustTest : public testing::Test {
 protected:
  testutil::ProgramRuns runs_;
};

void own(const std::string& path, uid_t uid) {
  ASSERT_EQ(::lchown(path.c_str(), uid, static_cast<gid_t>(-1)), 0) << path;
}

void mode(const std::string& path, unsigned bits) {
  ASSERT_EQ(::chmod(path.c_str(), bits), 0) << path;
}

// Where the template is and who could change it: each row lays out d/ (and
// what is in it) in a scratch directory of its own, runs the program on
// d/t.typ (or what `doc` names) and expects either a booklet or the refusal.
TEST_F(TrustTest, PlantedTemplates) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to give files away";
  struct Row {
    std::string what;
    std::function<void(const std::string& d)> lay;
    std::string doc;  // relative to the scratch directory
    std::string err;  // "" for a booklet; @ stands for the scratch directory
  };
  const auto file = [](const std::string& path, unsigned bits, uid_t owner) {
    testutil::writeFile(path, testutil::kSmallTemplate);
    mode(path, bits);
    own(path, owner);
  };
  const Row rows[] = {
      {"own file, own directory",
       [&](const std::string& d) { file(d + "/t.typ", 0644, 0); }, "d/t.typ",
       ""},
      {"another user's file",
       [&](const std::string& d) { file(d + "/t.typ", 0644, kOther); },
       "d/t.typ",
       "шаблон @/d/t.typ принадлежит другому пользователю (54321)" + kAdvice},
      {"own file everyone may write",
       [&](const std::string& d) { file(d + "/t.typ", 0666, 0); }, "d/t.typ",
       "шаблон @/d/t.typ могут менять другие пользователи (владелец root)" +
           kAdvice +
           ", или уберите у него права на запись для группы и остальных "
           "(chmod go-w @/d/t.typ)"},
      {"own file its group may write",
       [&](const std::string& d) { file(d + "/t.typ", 0664, 0); }, "d/t.typ",
       "шаблон @/d/t.typ могут менять другие пользователи (владелец root)" +
           kAdvice +
           ", или уберите у него права на запись для группы и остальных "
           "(chmod go-w @/d/t.typ)"},
      {"own file in a directory everyone may write",
       [&](const std::string& d) {
         file(d + "/t.typ", 0644, 0);
         mode(d, 0777);
       },
       "d/t.typ",
       "шаблон @/d/t.typ лежит в каталоге @/d, где другие пользователи могут "
       "его подменить" +
           kAdvice},
      {"own file in a shared sticky directory",
       [&](const std::string& d) {
         file(d + "/t.typ", 0644, 0);
         mode(d, 01777);
       },
       "d/t.typ", ""},
      {"another user's file in a shared sticky directory",
       [&](const std::string& d) {
         file(d + "/t.typ", 0644, kOther);
         mode(d, 01777);
       },
       "d/t.typ",
       "шаблон @/d/t.typ принадлежит другому пользователю (54321)" + kAdvice},
      {"own file in another user's directory",
       [&](const std::string& d) {
         file(d + "/t.typ", 0644, 0);
         own(d, kOther);
       },
       "d/t.typ",
       "шаблон @/d/t.typ лежит в каталоге @/d, где другие пользователи могут "
       "его подменить" +
           kAdvice},
      {"own file below a directory everyone may write",
       [&](const std::string& d) {
         testutil::makeDir(d + "/inner");
         file(d + "/inner/t.typ", 0644, 0);
         mode(d, 0777);
       },
       "d/inner/t.typ",
       "шаблон @/d/inner/t.typ лежит в каталоге @/d, где другие пользователи "
       "могут его подменить" +
           kAdvice},
      {"another user's link in a sticky directory to an own file",
       [&](const std::string& d) {
         file(d + "/../mine.typ", 0644, 0);
         fs::create_symlink(d + "/../mine.typ", d + "/t.typ");
         own(d + "/t.typ", kOther);
         mode(d, 01777);
       },
       "d/t.typ",
       "шаблон @/d/t.typ принадлежит другому пользователю (54321)" + kAdvice},
      {"own link in a sticky directory to an own file",
       [&](const std::string& d) {
         file(d + "/../mine.typ", 0644, 0);
         fs::create_symlink(d + "/../mine.typ", d + "/t.typ");
         mode(d, 01777);
       },
       "d/t.typ", ""},
      {"own link to another user's file",
       [&](const std::string& d) {
         file(d + "/../theirs.typ", 0644, kOther);
         fs::create_symlink(d + "/../theirs.typ", d + "/t.typ");
       },
       "d/t.typ",
       "шаблон @/d/t.typ (@/d/../theirs.typ) принадлежит другому пользователю "
       "(54321)" +
           kAdvice},
      {"another user's named pipe in a sticky directory",
       [&](const std::string& d) {
         ASSERT_EQ(::mkfifo((d + "/t.typ").c_str(), 0644), 0);
         own(d + "/t.typ", kOther);
         mode(d, 01777);
       },
       "d/t.typ",
       "шаблон @/d/t.typ принадлежит другому пользователю (54321)" + kAdvice},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    testutil::TempDir scratch;
    const std::string d = scratch / "d";
    testutil::makeDir(d);
    mode(d, 0755);
    row.lay(d);
    const std::string doc = scratch / row.doc;
    const testutil::ProcessResult r =
        runs_.runProgram({"-doc", doc, "-count", "40", "-output", "b"});
    if (row.err.empty()) {
      EXPECT_EQ(r.exitStatus, 0);
      EXPECT_EQ(r.err, "");
      testutil::removeFile(runs_.work("b.pdf"));
    } else {
      std::string err = row.err;
      for (std::size_t at; (at = err.find('@')) != std::string::npos;)
        err.replace(at, 1, scratch.path());
      EXPECT_EQ(r.exitStatus, 1);
      EXPECT_EQ(r.err, err + "\n");
      EXPECT_EQ(r.out, "");
      EXPECT_FALSE(testutil::exists(runs_.work("b.pdf")));
    }
    // Given back, so that the scratch directory can go.
    fs::permissions(d, fs::perms::owner_all);
  }
}

// The default template in the working directory is held to the same rule,
// and a template piped in stays the user's choice whoever owns its source.
TEST_F(TrustTest, DefaultAndPipedTemplates) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to give files away";
  const std::string planted = runs_.work("dravelinA7.typ");
  testutil::writeFile(planted, testutil::kSmallTemplate);
  own(planted, kOther);
  testutil::ProcessResult r = runs_.runProgram({"-count", "2"});
  EXPECT_EQ(r.exitStatus, 1);
  EXPECT_EQ(r.err,
            "шаблон ./dravelinA7.typ принадлежит другому пользователю (54321)" +
                kAdvice + "\n");
  EXPECT_FALSE(testutil::exists(runs_.work("out.pdf")));

  for (const std::string doc : {"/dev/stdin", "/dev/fd/0"}) {
    SCOPED_TRACE(doc);
    r = runs_.run(
        {"/bin/sh", "-c",
         "/bin/cat dravelinA7.typ | \"$0\" -doc " + doc + " -count 40",
         testutil::codebookPath()});
    EXPECT_EQ(r.exitStatus, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, savedAs("out.pdf"));
    testutil::removeFile(runs_.work("out.pdf"));
  }
}

// The typesetter's environment: Node.js's variables are gone, PATH keeps
// only its absolute entries, and the rest (Typst's own among them) stays.
TEST_F(TrustTest, TypesetterEnvironment) {
  testutil::writeFile(runs_.work("t.typ"), testutil::kSmallTemplate);
  const std::string bin = runs_.bin("");
  const testutil::ProcessResult r =
      runs_.runProgram({"-doc", "t.typ", "-count", "2"},
                       {{"PATH", ".:" + bin + "::rel/bin:/nonexistent:"},
                        {"NODE_OPTIONS", "--inspect-brk=127.0.0.1:9340"},
                        {"NODE_PATH", "/tmp/planted"},
                        {"node_options", "--require=/tmp/planted.js"},
                        {"NODE_REPL_EXTERNAL_MODULE", "/tmp/planted.js"},
                        {"NODE_CHANNEL_FD", "3"},
                        {"TYPST_FONT_PATHS", "/my/fonts"},
                        {"CODEBOOK_KEEP", "yes"}});
  ASSERT_EQ(r.exitStatus, 0) << r.err;
  std::set<std::string> env;
  for (const std::string& entry : splitAt(runs_.record("env"), '\0')) {
    if (!entry.empty()) env.insert(entry);
  }
  EXPECT_TRUE(env.contains("PATH=" + bin + ":/nonexistent"));
  EXPECT_TRUE(env.contains("TYPST_FONT_PATHS=/my/fonts"));
  EXPECT_TRUE(env.contains("CODEBOOK_KEEP=yes"));
  for (const std::string& entry : env) {
    EXPECT_FALSE(lowerAscii(entry).starts_with("node_")) << entry;
  }
}

// Characters that print as nothing, or as nothing in particular, are
// refused by code point and place; every alphabet that prints distinctly
// still makes a booklet, and look-alikes of two scripts are named.
TEST_F(TrustTest, AlphabetRows) {
  testutil::writeFile(runs_.work("t.typ"), testutil::kSmallTemplate);
  const auto refused = [](const char* cp, int place, const std::string& why) {
    return "символ "s + cp + " на месте " + std::to_string(place) +
           " алфавита не годится для кодов: " + why +
           "; уберите его из -alphabet\n";
  };
  const std::string blank = "пробел или конец строки: в коде его не видно";
  // Characters easy to mix up: a booklet, and a caution after it naming
  // every pair.
  const auto alike = [](const std::string& pairs) {
    return "внимание: в алфавите есть знаки, которые в кодах легко спутать: " +
           pairs +
           "; книга называет их на первой странице, но надёжнее оставить из "
           "каждой пары один знак\n";
  };
  const std::string kRussianMarks =
      "Е (U+0415) и Ё (U+0401), И (U+0418) и Й (U+0419), Ш (U+0428) и Щ "
      "(U+0429), Ъ (U+042A) и Ь (U+042C)";
  const std::string invisible =
      "служебный (невидимый) символ или неназначенная позиция Юникода: при "
      "печати его не видно";
  const struct {
    std::string alphabet;
    std::string presets;
    int status;
    std::string err;
  } rows[] = {
      {"ABCDEFGH JKLMNPQRSTUVWXYZ", "", 1, refused("U+0020", 9, blank)},
      {"AB\nC", "", 1, refused("U+000A", 3, blank)},
      {"AB\tC", "", 1, refused("U+0009", 3, blank)},
      {"A\xc2\xa0"
       "B",
       "", 1, refused("U+00A0", 2, blank)},                   // no-break space
      {"A\xe3\x80\x80", "", 1, refused("U+3000", 2, blank)},  // ideographic
      {"A\xe2\x80\xa8", "", 1, refused("U+2028", 2, blank)},  // line separator
      {"A\xe2\x80\xa9", "", 1, refused("U+2029", 2, blank)},  // paragraph
      {"AB\x01", "", 1,
       refused("U+0001", 3, "управляющий символ: при печати его не видно")},
      {"A\xc2\x85", "", 1, refused("U+0085", 2, blank)},  // next line
      {"A\xc2\x9f", "", 1,
       refused("U+009F", 2, "управляющий символ: при печати его не видно")},
      {"AB\xe2\x80\x8b", "", 1, refused("U+200B", 3, invisible)},  // ZWSP
      {"A\xe2\x80\x8d"
       "B",
       "", 1, refused("U+200D", 2, invisible)},  // ZWJ
      {"\xef\xbb\xbf"
       "AB",
       "", 1, refused("U+FEFF", 1, invisible)},               // BOM
      {"A\xc2\xad", "", 1, refused("U+00AD", 2, invisible)},  // soft hyphen
      {"A\xcd\xb8", "", 1, refused("U+0378", 2, invisible)},  // unassigned
      {"A\xee\x80\x80", "", 1,
       refused("U+E000", 2,
               "символ для частного использования: общего начертания у него "
               "нет")},
      {"A\xf3\xb0\x80\x80", "", 1,
       refused("U+F0000", 2,
               "символ для частного использования: общего начертания у него "
               "нет")},
      {"A\xef\xbf\xbf", "", 1,
       refused("U+FFFF", 2, "не символ Юникода: у него нет начертания")},
      {"A\xef\xb7\x90", "", 1,
       refused("U+FDD0", 2, "не символ Юникода: у него нет начертания")},
      {"AE\xcc\x81", "", 1,
       refused("U+0301", 3,
               "комбинируемый знак: отдельно он не печатается, а ложится на "
               "соседний символ")},
      // Still booklets: the presets, each and together, and alphabets of
      // other scripts and of symbols.
      {"", "en", 0, ""},
      {"", "ru", 0, alike(kRussianMarks)},
      {"", "num", 0, ""},
      {"", "spec", 0, ""},
      {"", "ru,num", 0, alike(kRussianMarks)},
      {"", "en,num,spec", 0,
       alike("I (U+0049) и 1 (U+0031), O (U+004F) и 0 (U+0030), Z (U+005A) и "
             "2 (U+0032), S (U+0053) и 5 (U+0035), B (U+0042) и 8 (U+0038)")},
      {"ΓΔΘΛΞΠΣΦΨΩ", "", 0, ""},
      {"中文字码", "", 0, ""},
      {"ÉÈÊËéè", "", 0,
       alike("È (U+00C8) и É (U+00C9), È (U+00C8) и Ê (U+00CA), È (U+00C8) и "
             "Ë (U+00CB), É (U+00C9) и Ê (U+00CA), É (U+00C9) и Ë (U+00CB), Ê "
             "(U+00CA) и Ë (U+00CB), è (U+00E8) и é (U+00E9)")},
      {"★♠♣♥♦", "", 0, ""},
      {"a\xff"
       "b",
       "", 0, ""},  // a byte that is no UTF-8: U+FFFD prints
      // Look-alikes of two scripts: a booklet, and a caution naming them.
      {"AА", "", 0, alike("A (U+0041) и А (U+0410)")},
      {"", "en,ru", 0,
       alike(kRussianMarks +
             ", A (U+0041) и А (U+0410), B (U+0042) и В (U+0412), C (U+0043) "
             "и С (U+0421), E (U+0045) и Е (U+0415), H (U+0048) и Н (U+041D), "
             "K (U+004B) и К (U+041A), M (U+004D) и М (U+041C), O (U+004F) и О "
             "(U+041E), P (U+0050) и Р (U+0420), T (U+0054) и Т (U+0422), X "
             "(U+0058) и Х (U+0425), Y (U+0059) и У (U+0423)")},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.alphabet + " / " + row.presets);
    // Enough codes, and long enough, for no other caution.
    std::vector<std::string> args = {"-doc", "t.typ", "-count",  "40",
                                     "-len", "16",    "-output", "a"};
    if (row.presets.empty()) {
      args.insert(args.end(), {"-alphabet", row.alphabet});
    } else {
      args.insert(args.end(), {"-alphabet-preset", row.presets});
    }
    testutil::removeFile(runs_.rec("args"));
    const testutil::ProcessResult r = runs_.runProgram(args);
    EXPECT_EQ(r.exitStatus, row.status);
    EXPECT_EQ(r.err, row.err);
    EXPECT_EQ(testutil::exists(runs_.work("a.pdf")), row.status == 0);
    if (row.status == 0) testutil::removeFile(runs_.work("a.pdf"));
    // Refused before anything is drawn or typeset.
    if (row.status != 0) {
      EXPECT_FALSE(runs_.recorded("args"));
    }
  }
}

// Names the typesetter could not lay out, or that would print as nothing,
// are refused before anything is drawn; empty names and names of spaces
// stay, and the booklet leaves them out.
TEST_F(TrustTest, NameRows) {
  const std::string doc = std::string(CODEBOOK_SOURCE_DIR) + "/dravelinA7.typ";
  std::string longest;
  while (longest.size() < kMaxNameBytes) longest += "Я";
  const std::string zwsp = "\xe2\x80\x8b";
  std::string names24 = "Имя1";
  for (int i = 2; i <= 24; ++i) names24 += ",Имя" + std::to_string(i);
  const struct {
    std::string name;
    int status;
    std::string err;
  } rows[] = {
      {"Мама,Папа", 0, ""},
      // 24 names are 276 pairs: a booklet, whose 20 lines go to the first
      // 20 pairs and leave every pair short of 20.
      {names24, 0,
       "внимание: на каждую пару имён только 0 строк кодов, меньше 20: при "
       "двух проверках в месяц не хватит и на месяц; сделайте новую книгу с "
       "-count 11040\n"},
      {names24 + ", ,,", 0,
       "внимание: на каждую пару имён только 0 строк кодов, меньше 20: при "
       "двух проверках в месяц не хватит и на месяц; сделайте новую книгу с "
       "-count 11040\n"},
      {names24 + ",Имя25", 1,
       "в -name больше 24 имён (их 25): у каждых двух своя страница кодов, и "
       "больше книга не вмещает; сделайте отдельные книги для частей семьи\n"},
      {"Мама,,Папа", 0, ""},
      {"Мама, ,Папа,", 0, ""},
      {"Ма" + zwsp + "ма", 0, ""},
      {longest, 0, ""},
      {longest + "Я", 1,
       "-name слишком длинный: 1026 байт, а можно не больше 1024; сократите "
       "имена\n"},
      {std::string(60000, 'x'), 1,
       "-name слишком длинный: 60000 байт, а можно не больше 1024; сократите "
       "имена\n"},
      {"Мама," + zwsp, 1,
       "имя 2 в -name, \"\\u200b\", состоит из одних невидимых символов: в "
       "книге его не прочесть; уберите их или напишите имя\n"},
      {zwsp + " " + zwsp + ",Папа", 1,
       "имя 1 в -name, \"\\u200b \\u200b\", состоит из одних невидимых "
       "символов: в книге его не прочесть; уберите их или напишите имя\n"},
      {"\xc2\xad", 1,
       "имя 1 в -name, \"\\u00ad\", состоит из одних невидимых символов: в "
       "книге его не прочесть; уберите их или напишите имя\n"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name.substr(0, 40));
    testutil::removeFile(runs_.rec("args"));
    const testutil::ProcessResult r = runs_.runProgram(
        {"-doc", doc, "-count", "40", "-output", "n", "-name", row.name});
    EXPECT_EQ(r.exitStatus, row.status);
    EXPECT_EQ(r.err, row.err);
    if (row.status == 0) {
      testutil::removeFile(runs_.work("n.pdf"));
    } else {
      EXPECT_FALSE(runs_.recorded("args"));
    }
  }
}

// The draw asks the system for random bytes in blocks, not two bytes a
// character: 10 000 codes of 8 characters take a few hundred requests.
TEST_F(TrustTest, DrawReadsTheSourceInBlocks) {
  if (testutil::sanitized()) GTEST_SKIP() << "the sanitizers' own requests";
  testutil::writeFile(runs_.work("t.typ"), testutil::kSmallTemplate);
  const std::string count = runs_ / "requests";
  const testutil::ProcessResult r = runs_.runProgram(
      {"-doc", "t.typ", "-count", "10000", "-len", "8"},
      {{"LD_PRELOAD", COUNTING_GETRANDOM}, {"CODEBOOK_RANDOM_COUNT", count}});
  ASSERT_EQ(r.exitStatus, 0) << r.err;
  const long requests = std::stol(testutil::readFile(count));
  // 80 000 draws of two bytes, a few drawn again, 256 bytes a request at
  // the least: some 630 requests; before, one a draw.
  EXPECT_GT(requests, 600);
  EXPECT_LT(requests, 700);
}

}  // namespace
}  // namespace codebook
