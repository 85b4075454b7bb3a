// What the booklet tells its holder, through the real program and
// typesetter: the rules and page 1's short rule in every shipped template,
// the fingerprint as words, the lines for the members' phone numbers, and an
// honest first page that gives the chance of a guess and warns when codes
// are weak or empty.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/booklet_text.h"
#include "tests/pdf_util.h"
#include "tests/test_util.h"

namespace codebook {
namespace {

using pdf::characters;

class Protocol : public testing::Test {
 protected:
  void SetUp() override {
    for (const char* tool : {"typst", "pdftotext", "pdftoppm"}) {
      if (!testutil::onPath(tool)) GTEST_SKIP() << tool << " is not on PATH";
    }
  }

  // Runs the program with a shipped template; the PDF's text in the order
  // the pages set it (a card's text together, however it is turned), white
  // space of every kind as single spaces.
  std::string textOf(const std::string& file, std::vector<std::string> args) {
    args.insert(args.begin(), {CODEBOOK_BIN, "-doc",
                               std::string(CODEBOOK_SOURCE_DIR) + "/" + file});
    const auto r = testutil::runProcess(args, dir_.path());
    EXPECT_EQ(r.exitStatus, 0) << r.err;
    return singleSpaced(pdf::withoutDigitMarks(
        pdf::tool(dir_.path(), {"pdftotext", "-raw", "out.pdf", "-"})));
  }

  static std::vector<std::string> tokens(const std::string& text) {
    std::vector<std::string> out(1);
    for (const std::string& c : characters(text)) {
      if (c == " " || c == "\n" || c == "\u00a0" || c == "\u202f" ||
          c == "\f" || c == "\t") {
        if (!out.back().empty()) out.emplace_back();
      } else {
        out.back() += c;
      }
    }
    if (out.back().empty()) out.pop_back();
    return out;
  }
  static std::string singleSpaced(const std::string& text) {
    std::string out;
    for (const std::string& t : tokens(text))
      out += (out.empty() ? "" : " ") + t;
    return out;
  }

  testutil::TempDir dir_;
};

class EveryTemplate : public Protocol,
                      public testing::WithParamInterface<const char*> {};

// The same rules, the phone lines with the members' names and the
// fingerprint as four words, whichever template prints the booklet.
TEST_P(EveryTemplate, PrintsTheRulesPhonesAndFingerprint) {
  const std::string text = textOf(GetParam(), {"-name", "Аня,Борис"});
  for (const std::string& sentence : booklet::kRule)
    EXPECT_NE(text.find(sentence), std::string::npos) << sentence;
  for (const std::string& sentence : booklet::kProtocol)
    EXPECT_NE(text.find(sentence), std::string::npos) << sentence;
  EXPECT_NE(text.find("меняйте только при встрече. Аня Борис"),
            std::string::npos)
      << text;
  const std::vector<std::string> t = tokens(text);
  int fingerprints = 0;
  for (std::size_t i = 0; i < t.size(); ++i) {
    if (t[i] != "отпечаток:") continue;
    ++fingerprints;
    std::vector<std::string> words;
    // The fingerprint has a line of its own: its four words, then the
    // next line of the footer.
    for (std::size_t j = i + 1; j < t.size() && j <= i + 4; ++j)
      words.push_back(t[j]);
    ASSERT_TRUE(booklet::looksLikeAFingerprint(words))
        << "отпечаток: " << testing::PrintToString(words);
  }
  EXPECT_GT(fingerprints, 0);
  EXPECT_EQ(text.find("бит"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Templates, EveryTemplate,
                         testing::Values("dravelinA7.typ", "dravelinA4.typ",
                                         "dravelinLetter.typ",
                                         "dravelinA4Large.typ",
                                         "dravelinLetterLarge.typ"),
                         [](const testing::TestParamInfo<const char*>& info) {
                           std::string name = info.param;
                           return name.substr(8, name.size() - 12);
                         });

struct OddsCase {
  const char* name;
  std::vector<std::string> args;
  const char* odds;     // as page 1 words it
  const char* caution;  // the warning page 1 shows, or null
};

constexpr char kWeak[] = "Осторожно: такой код легко угадать.";
constexpr char kEmpty[] = "Осторожно: коды пустые и ничего не проверяют.";

// A guess that succeeds more often than 1 in 10 000 is warned of; exactly
// 1 in 10 000 is not.
const OddsCase kOdds[] = {
    {"Empty", {"-len", "0"}, "1 из 1.", kEmpty},
    {"OneCharacter", {"-len", "1"}, "1 из 36.", kWeak},
    {"TwoCharacters", {"-len", "2"}, "1 из 1296.", kWeak},
    {"ThreeCharacters", {"-len", "3"}, "1 из 46 656.", nullptr},
    {"ThreeDigits",
     {"-len", "3", "-alphabet-preset", "num"},
     "1 из 1000.",
     kWeak},
    {"FourDigits",
     {"-len", "4", "-alphabet-preset", "num"},
     "1 из 10 000.",
     nullptr},
    {"Default", {}, "1 из 1,7 млн.", nullptr},
    {"Eight", {"-len", "8"}, "1 из 2,8 трлн.", nullptr},
    {"Forty",
     {"-len", "40", "-count", "3"},
     "меньше чем 1 из миллиона миллиардов.",
     nullptr},
};

void PrintTo(const OddsCase& c, std::ostream* out) { *out << c.name; }

class FirstPage : public Protocol,
                  public testing::WithParamInterface<OddsCase> {};

TEST_P(FirstPage, GivesTheOddsAndWarns) {
  const OddsCase& c = GetParam();
  std::vector<std::string> args = c.args;
  args.insert(args.end(), {"-count", "20"});
  if (std::find(c.args.begin(), c.args.end(), "-count") != c.args.end())
    args = c.args;
  textOf("dravelinA7.typ", args);
  const std::string first = singleSpaced(
      pdf::tool(dir_.path(), {"pdftotext", "-l", "1", "out.pdf", "-"}));
  EXPECT_NE(first.find(std::string("Угадать код с одной попытки: ") + c.odds),
            std::string::npos)
      << first;
  for (const char* caution : {kWeak, kEmpty}) {
    EXPECT_EQ(first.find(caution) != std::string::npos,
              c.caution != nullptr && std::string(caution) == c.caution)
        << caution << "\n"
        << first;
  }
}

INSTANTIATE_TEST_SUITE_P(Lengths, FirstPage, testing::ValuesIn(kOdds),
                         [](const testing::TestParamInfo<OddsCase>& info) {
                           return std::string(info.param.name);
                         });

// Lines to write the members' numbers on by hand: one beside each name and
// two spare ones, or blank ones across the card when no names are given. A
// line is a row of ink at least 45 mm long on the page that has the phones'
// heading, and lines stand at least 9 mm apart, room for a hand.
TEST_F(Protocol, LeavesLinesForPhoneNumbers) {
  const struct {
    std::vector<std::string> args;
    std::vector<std::string> names;
    std::size_t lines;
  } cases[] = {{{}, {}, 6},
               {{"-name", "Аня,Борис"}, {"Аня", "Борис"}, 4},
               {{"-name", "Семья"}, {"Семья"}, 3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    const std::string output = "phones" + std::to_string(c.lines);
    std::vector<std::string> args = c.args;
    args.insert(args.end(), {"-output", output});
    args.insert(args.begin(),
                {CODEBOOK_BIN, "-doc",
                 std::string(CODEBOOK_SOURCE_DIR) + "/dravelinA7.typ"});
    ASSERT_EQ(testutil::runProcess(args, dir_.path()).exitStatus, 0);
    const std::vector<pdf::Page> pages =
        pdf::boxesOf(dir_.path(), output + ".pdf");
    std::size_t at = pages.size();
    for (std::size_t p = 0; p < pages.size(); ++p) {
      if (pdf::pageText(pages[p]).find("Телефоны своих") != std::string::npos)
        at = p;
    }
    ASSERT_LT(at, pages.size());
    const int dpi = 150;
    const pdf::Gray g =
        pdf::grayPages(dir_.path(), output + ".pdf", dpi).at(at);
    const int least = static_cast<int>(45 / 25.4 * dpi);
    const int pitch = static_cast<int>(9 / 25.4 * dpi);
    std::size_t lines = 0;
    bool inLine = false;
    int last = -pitch;
    for (int y = 0; y < g.height; ++y) {
      int run = 0, longest = 0;
      for (int x = 0; x < g.width; ++x) {
        run = g.ink(x, y) ? run + 1 : 0;
        longest = std::max(longest, run);
      }
      // The cutting frame runs along the page's edge: left out.
      const bool line = longest >= least && y > 4 && y < g.height - 5;
      if (line && !inLine) {
        ++lines;
        EXPECT_GE(y - last, pitch) << "phone lines closer than 9 mm at " << y;
        last = y;
      }
      inLine = line;
    }
    EXPECT_EQ(lines, c.lines);
    for (const std::string& name : c.names)
      EXPECT_NE(pdf::pageText(pages[at]).find(name), std::string::npos) << name;
  }
}

// The dictation table names letters by everyday nouns (never first names,
// which could be a member's), Greek ones by their Russian names.
TEST_F(Protocol, DictatesLettersByTheirNames) {
  const std::string text = textOf(
      "dravelinA7.typ", {"-alphabet", "ЫЙХΑβ7", "-len", "4", "-count", "5"});
  for (const char* entry :
       {"Ы — ы, как в «сыр»", "Й — йод", "Х — хлеб", "Α — греческая альфа",
        "β — строчная греческая бета", "7 — семь"})
    EXPECT_NE(text.find(entry), std::string::npos) << entry << "\n" << text;
  EXPECT_EQ(text.find("U+"), std::string::npos);
}

// Characters told apart by a small mark, and letters beside the digits they
// are taken for: page 1 names each pair the alphabet holds, and the
// dictation table says which of the two a character is. An alphabet without
// such pairs gets no caution.
TEST_F(Protocol, NamesLookAlikes) {
  const struct {
    std::vector<std::string> args;
    std::vector<std::string> shown;
  } cases[] = {
      {{"-alphabet", "ЕЁИЙШЩЪЬ"},
       {"Не спутайте: Е и Ё, И и Й, Ш и Щ, Ъ и Ь.", "Е — ель, не Ё",
        "Ё — ёж, не Е", "И — игла, не Й", "Й — йод, не И", "Ш — шапка, не Щ",
        "Щ — щука, не Ш", "Ъ — твёрдый знак", "Ь — мягкий знак"}},
      {{"-alphabet", "IOZSB01258"},
       {"I и 1, O и 0, Z и 2, S и 5, B и 8", "I — India, буква",
        "1 — один, цифра", "O — Oscar, буква", "0 — ноль, цифра",
        "Z — Zulu, буква", "S — Sierra, буква", "B — Bravo, буква",
        "8 — восемь, цифра"}},
      {{}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    std::vector<std::string> args = c.args;
    args.insert(args.end(), {"-len", "4", "-count", "5"});
    // Each case writes out.pdf afresh: the program never overwrites one.
    std::filesystem::remove(std::filesystem::path(dir_.path()) / "out.pdf");
    const std::string text = textOf("dravelinA7.typ", args);
    for (const std::string& s : c.shown)
      EXPECT_NE(text.find(s), std::string::npos) << s << "\n" << text;
    if (c.shown.empty()) {
      EXPECT_EQ(text.find("Не спутайте"), std::string::npos) << text;
    }
  }
}

}  // namespace
}  // namespace codebook
