// What the booklet tells its holder, through the real program and
// typesetter: the steps at the call, page 1's box and the part read at the
// meeting in every shipped template, the pages per pair of members, the
// fingerprint as words, the lines for each member's phone, card, limit and
// home, and an honest first page that gives the chance of a guess and warns
// when codes are weak or empty or a pair has too few lines.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tests/booklet_text.h"
#include "tests/pdf_util.h"
#include "tests/test_util.h"

namespace codebook {
namespace {

class Protocol : public pdf::TypesetRun {
 protected:
  // Runs the program with a shipped template; the PDF's text in the order
  // the pages set it (a card's text together, however it is turned), white
  // space of every kind as single spaces.
  std::string textOf(const std::string& file,
                     const std::vector<std::string>& args) {
    const auto r = runShipped(file, args);
    EXPECT_EQ(r.exitStatus, 0) << r.err;
    return pdf::singleSpaced(
        pdf::withoutDigitMarks(tool({"pdftotext", "-raw", "out.pdf", "-"})));
  }
};

class EveryTemplate : public Protocol,
                      public testing::WithParamInterface<const char*> {};

// The same rules, the steps at the call, the phone lines with the members'
// names and the fingerprint as four words, whichever template prints the
// booklet.
TEST_P(EveryTemplate, PrintsTheRulesPhonesAndFingerprint) {
  const std::string text = textOf(GetParam(), {"-name", "Аня,Борис"});
  for (const auto* part : {&booklet::kRule, &booklet::kProtocol,
                           &booklet::kCallAsked, &booklet::kCallAsking}) {
    for (const std::string& sentence : *part)
      EXPECT_NE(text.find(sentence), std::string::npos) << sentence;
  }
  for (const std::string& sentence :
       {booklet::kCallAskedTitle, booklet::kCallAskedNever,
        booklet::kCallAskingTitle, booklet::kCallAskingNever})
    EXPECT_NE(text.find(sentence), std::string::npos) << sentence;
  EXPECT_NE(text.find("Лимит на неделю вписывает тот, кто посылает. Аня "
                      "телефон карта в неделю послано адрес"),
            std::string::npos)
      << text;
  const std::vector<std::string> t = pdf::tokens(text);
  int fingerprints = 0;
  for (std::size_t i = 0; i < t.size(); ++i) {
    if (t[i] != "сверка:") continue;
    ++fingerprints;
    std::vector<std::string> words;
    // The fingerprint has a line of its own: its four words, then the
    // next line of the footer.
    for (std::size_t j = i + 1; j < t.size() && j <= i + 4; ++j)
      words.push_back(t[j]);
    ASSERT_TRUE(booklet::looksLikeAFingerprint(words))
        << "сверка: " << testing::PrintToString(words);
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
  const char* odds;     // as the head words it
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
  const testutil::ProcessResult run = runShipped("dravelinA7.typ", args);
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  // A caution comes before the figures and stays on page 1; the figures
  // follow it, on page 2 when page 1 is full.
  const std::string first =
      pdf::singleSpaced(pdf::bookletText(dir_.path(), "out.pdf", 1));
  const std::string head =
      pdf::singleSpaced(pdf::bookletText(dir_.path(), "out.pdf", 2));
  EXPECT_NE(head.find(std::string("Угадать код с одной попытки: ") + c.odds),
            std::string::npos)
      << head;
  if (first.find("Осторожно") == std::string::npos) {
    EXPECT_NE(first.find("Угадать код"), std::string::npos) << first;
  }
  for (const char* caution : {kWeak, kEmpty}) {
    EXPECT_EQ(first.find(caution) != std::string::npos,
              c.caution != nullptr && std::string(caution) == c.caution)
        << caution << "\n"
        << first;
  }
  // Whoever ran the program hears the same, with the length to give.
  const struct {
    const char* page;
    const char* told;
  } told[] = {{kWeak, "внимание: код легко угадать"},
              {kEmpty, "внимание: коды пустые (-len 0)"}};
  for (const auto& t : told) {
    EXPECT_EQ(run.err.find(t.told) != std::string::npos,
              c.caution != nullptr && std::string(t.page) == c.caution)
        << run.err;
  }
  EXPECT_EQ(first.find("-len"), std::string::npos) << first;
}

INSTANTIATE_TEST_SUITE_P(Lengths, FirstPage, testing::ValuesIn(kOdds),
                         [](const testing::TestParamInfo<OddsCase>& info) {
                           return std::string(info.param.name);
                         });

// Lines to write on by hand, for each member: a phone line, a card line and
// a home line across the card, and a weekly limit beside what was sent;
// six blocks with a line for the name too when no names are given, and no
// spare ones when they are (a new member means new booklets for everyone).
// A line across the card is a row of ink at least 45 mm long on the pages
// with the heading on, and such lines stand at least 9 mm apart, room for a
// hand.
TEST_F(Protocol, LeavesLinesForPhonesCardsAndHomes) {
  const struct {
    std::vector<std::string> args;
    std::vector<std::string> names;
    std::size_t lines;
  } cases[] = {{{}, {}, 6 * 4},
               {{"-name", "Аня,Борис"}, {"Аня", "Борис"}, 2 * 3},
               {{"-name", "Семья"}, {"Семья"}, 3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    const std::string output = "phones" + std::to_string(c.lines);
    std::vector<std::string> args = c.args;
    args.insert(args.end(), {"-output", output});
    ASSERT_EQ(runShipped("dravelinA7.typ", args).exitStatus, 0);
    const std::vector<pdf::Page> pages =
        pdf::boxesOf(dir_.path(), output + ".pdf");
    std::size_t at = pages.size();
    for (std::size_t p = 0; p < pages.size(); ++p) {
      if (pdf::pageText(pages[p]).find("Телефоны и карты своих") !=
              std::string::npos &&
          at == pages.size())
        at = p;
    }
    ASSERT_LT(at, pages.size());
    const int dpi = 150;
    const std::vector<pdf::Gray> images =
        pdf::grayPages(dir_.path(), output + ".pdf", dpi);
    const int least = static_cast<int>(45 / 25.4 * dpi);
    const int pitch = static_cast<int>(9 / 25.4 * dpi);
    const int frame = static_cast<int>(2 / 25.4 * dpi);
    std::size_t lines = 0;
    std::string text;
    for (std::size_t p = at; p < pages.size(); ++p) {
      if (pdf::pageText(pages[p]).find("Телефоны и карты своих") ==
          std::string::npos)
        break;
      const pdf::Gray& g = images.at(p);
      text += pdf::pageText(pages[p]) + " ";
      bool inLine = false;
      int last = -pitch;
      for (int y = 0; y < g.height; ++y) {
        int run = 0, longest = 0;
        for (int x = 0; x < g.width; ++x) {
          run = g.ink(x, y) ? run + 1 : 0;
          longest = std::max(longest, run);
        }
        // The cutting frame runs 1.5 mm inside the page's edge: left out.
        const bool line =
            longest >= least && y > frame && y < g.height - 1 - frame;
        if (line && !inLine) {
          ++lines;
          EXPECT_GE(y - last, pitch) << "phone lines closer than 9 mm at " << y
                                     << " on page " << p + 1;
          last = y;
        }
        inLine = line;
      }
    }
    EXPECT_EQ(lines, c.lines);
    const std::size_t members = c.names.empty() ? 6 : c.names.size();
    for (const char* field :
         {"телефон", "карта", "в неделю", "послано", "адрес"}) {
      std::size_t n = 0;
      for (std::size_t i = text.find(field); i != std::string::npos;
           i = text.find(field, i + 1))
        ++n;
      EXPECT_GE(n, members) << field;
    }
    for (const std::string& name : c.names)
      EXPECT_NE(text.find(name), std::string::npos) << name;
  }
}

// The steps at the call stand on pages of their own at the end, the one
// asked's last, and no word on them is smaller than the reading text (the
// footer's "сверка:"): they take the largest size at which a role's
// steps fit a card, never less than the reading size. (The sheets set the
// same cards, turned, several to a side.)
TEST_F(Protocol, StepsAtTheCallOnTheirOwnLastPagesInTheLargestSize) {
  for (const char* file : {"dravelinA7.typ"}) {
    SCOPED_TRACE(file);
    const std::string output = std::string("call") + file;
    ASSERT_EQ(
        runShipped(file, {"-name", "Аня,Борис", "-output", output}).exitStatus,
        0);
    const std::vector<pdf::Page> pages =
        pdf::boxesOf(dir_.path(), output + ".pdf");
    double reading = 0;
    for (const pdf::Page& page : pages) {
      for (const pdf::Word& w : page.words) {
        if (w.text == "сверка:") reading = std::max(reading, w.y1 - w.y0);
      }
    }
    ASSERT_GT(reading, 0);
    std::size_t asked = 0, asking = 0;
    for (std::size_t p = 0; p < pages.size(); ++p) {
      const std::string text = pdf::pageText(pages[p]);
      if (text.find(booklet::kCallAskedTitle) != std::string::npos) asked = p;
      if (text.find(booklet::kCallAskingTitle) != std::string::npos) asking = p;
    }
    ASSERT_GT(asked, asking);
    for (std::size_t p = asking; p < pages.size(); ++p) {
      double footer = pages[p].height;
      for (const pdf::Word& w : pages[p].words) {
        if (w.text == "сверка:") footer = std::min(footer, w.y0);
      }
      const std::string text = pdf::pageText(pages[p]);
      EXPECT_EQ(text.find("□"), std::string::npos) << "page " << p + 1;
      EXPECT_EQ(text.find("Диктовка"), std::string::npos) << "page " << p + 1;
      for (const pdf::Word& w : pages[p].words) {
        if (w.y0 < footer - 1) {
          EXPECT_GE(w.y1 - w.y0, reading - 0.01)
              << "\"" << w.text << "\" on page " << p + 1;
        }
      }
    }
  }
}

struct PairCase {
  const char* name;
  std::vector<std::string> args;
  // Each pair's header and its lines, in page order.
  std::vector<std::pair<std::string, std::pair<int, int>>> pairs;
  const char* caution;  // the one about lines, or null
  // The copies' holders, in order; none: one copy for everyone.
  std::vector<std::string> holders = {};
};

// Two codes a line, the lines shared out between the pairs in the order of
// the names; a caution for the reader on page 1 and, with the count that
// gives each pair 20 lines, for whoever ran the program. With two names or
// more, a copy per member holding its member's pairs alone.
const PairCase kPairCases[] = {
    {"ThreeNames",
     {"-name", "Аня,Борис,Вера", "-count", "120"},
     {{"Аня и Борис", {1, 20}},
      {"Аня и Вера", {21, 40}},
      {"Борис и Вера", {41, 60}}},
     nullptr,
     {"Аня", "Борис", "Вера"}},
    {"ThreeNamesFewLines",
     {"-name", "Аня,Борис,Вера", "-count", "101"},
     {{"Аня и Борис", {1, 17}},
      {"Аня и Вера", {18, 34}},
      {"Борис и Вера", {35, 50}}},
     "Осторожно: на каждую пару только 16 строк. Если проверять два раза в "
     "месяц, хватит месяцев на 6. Попросите книгу, где строк больше.",
     {"Аня", "Борис", "Вера"}},
    {"TwoNames",
     {"-name", "Аня,Борис", "-count", "40"},
     {{"Аня и Борис", {1, 20}}},
     nullptr,
     {"Аня", "Борис"}},
    {"NoNames", {"-count", "100"}, {{"для и", {1, 50}}}, nullptr},
    {"OneNameFewLines",
     {"-name", "Семья", "-count", "30"},
     {{"для и", {1, 15}}},
     "Осторожно: всего 15 строк. Если проверять два раза в месяц, хватит "
     "месяцев на 5. Попросите книгу, где строк больше."},
};

void PrintTo(const PairCase& c, std::ostream* out) { *out << c.name; }

class PairPages : public Protocol,
                  public testing::WithParamInterface<PairCase> {};

TEST_P(PairPages, HeadedWithBothNamesAndSharedInOrder) {
  const PairCase& c = GetParam();
  const testutil::ProcessResult run = runShipped("dravelinA7.typ", c.args);
  ASSERT_EQ(run.exitStatus, 0);
  const std::vector<pdf::Page> pages = pdf::boxesOf(dir_.path(), "out.pdf");
  // Each copy from its page 1: the holder's name on it, or, in the one copy
  // for everyone, how many to print.
  std::vector<std::vector<std::pair<std::string, std::pair<int, int>>>> copies;
  // The codes each line shows, the same in every copy that has it.
  std::map<int, std::string> codeOf;
  for (const pdf::Page& page : pages) {
    const std::string text = pdf::singleSpaced(pdf::pageText(page));
    if (text.find("стр. 1 из ") != std::string::npos) {
      const std::size_t k = copies.size();
      copies.emplace_back();
      if (c.holders.empty()) {
        EXPECT_NE(text.find("Книга кодов экземпляр каждому"), std::string::npos)
            << text;
      } else if (k < c.holders.size()) {
        EXPECT_NE(text.find("экземпляр: " + c.holders[k]), std::string::npos)
            << text;
      }
    }
    if (copies.empty()) continue;
    auto& shown = copies.back();
    // The page's lines: the header above "Строка:", and its line numbers
    // (a number before a tick box).
    const pdf::Word* legend = nullptr;
    for (const pdf::Word& w : page.words) {
      if (w.text == "Строка:") legend = &w;
    }
    if (legend == nullptr) continue;
    double line = 0;  // the bottom of the text line right above
    for (const pdf::Word& w : page.words) {
      if (w.y1 < legend->y1 - 3) line = std::max(line, w.y1);
    }
    std::vector<const pdf::Word*> above;
    std::vector<int> numbers;
    for (const pdf::Word& w : page.words) {
      if (std::abs(w.y1 - line) < 2) above.push_back(&w);
      const std::string& t = w.text;
      if (t.size() < 2 || t.back() != '.' ||
          t.find_first_not_of("0123456789") != t.size() - 1)
        continue;
      for (const pdf::Word& v : page.words) {
        if (v.text == "□" && std::abs(v.y1 - w.y1) < 3 && v.x0 >= w.x1 - 0.5 &&
            v.x0 < w.x1 + 5) {
          numbers.push_back(std::stoi(t));
          // Its two codes, the first words right of the box.
          std::string right;
          for (const pdf::Word* x : pdf::wordsRightOf(page, v))
            right += x->text + " ";
          const std::vector<std::string> words = pdf::tokens(right);
          ASSERT_GE(words.size(), 2u) << "line " << t;
          const std::string codes = words[0] + " " + words[1];
          const auto [at, fresh] = codeOf.emplace(numbers.back(), codes);
          EXPECT_EQ(at->second, codes) << "line " << numbers.back();
        }
      }
    }
    std::sort(above.begin(), above.end(),
              [](auto* l, auto* r) { return l->x0 < r->x0; });
    std::string header;
    for (const pdf::Word* w : above)
      header += (header.empty() ? "" : " ") + w->text;
    ASSERT_FALSE(numbers.empty()) << header;
    const auto [low, high] =
        std::minmax_element(numbers.begin(), numbers.end());
    if (!shown.empty() && shown.back().first == header) {
      EXPECT_EQ(*low, shown.back().second.second + 1) << header;
      shown.back().second.second = *high;
    } else {
      shown.push_back({header, {*low, *high}});
    }
    EXPECT_EQ(static_cast<std::size_t>(*high - *low + 1), numbers.size());
  }
  ASSERT_EQ(copies.size(), std::max<std::size_t>(1, c.holders.size()));
  for (std::size_t k = 0; k < copies.size(); ++k) {
    auto mine = c.pairs;
    if (!c.holders.empty()) {
      std::erase_if(mine, [&](const auto& pair) {
        return (" " + pair.first + " ").find(" " + c.holders[k] + " ") ==
               std::string::npos;
      });
    }
    EXPECT_EQ(copies[k], mine) << "copy " << k + 1;
  }
  // The head, which in large type runs on over the second card.
  const std::string first =
      pdf::singleSpaced(pdf::bookletText(dir_.path(), "out.pdf", 2));
  const std::size_t caution = first.find("Осторожно: на каждую пару");
  const std::size_t fewer = first.find("Осторожно: всего");
  if (c.caution == nullptr) {
    EXPECT_EQ(caution, std::string::npos) << first;
    EXPECT_EQ(fewer, std::string::npos) << first;
  } else {
    EXPECT_NE(first.find(c.caution), std::string::npos) << first;
  }
  // The one who ran the program is told too, with the count to give; the
  // reader, who may never have run it, gets no option.
  EXPECT_EQ(run.err.find("-count ") != std::string::npos, c.caution != nullptr)
      << run.err;
  EXPECT_EQ(first.find("-count"), std::string::npos) << first;
}

INSTANTIATE_TEST_SUITE_P(Names, PairPages, testing::ValuesIn(kPairCases),
                         [](const testing::TestParamInfo<PairCase>& info) {
                           return std::string(info.param.name);
                         });

// Whether UTF-8 text holds a Cyrillic letter (U+0400 to U+04FF).
bool hasCyrillic(const std::string& text) {
  for (std::size_t i = 0; i + 1 < text.size(); ++i) {
    const auto lead = static_cast<unsigned char>(text[i]);
    if (lead >= 0xD0 && lead <= 0xD3) return true;
  }
  return false;
}

class EnglishTemplate : public Protocol,
                        public testing::WithParamInterface<const char*> {};

// The English templates print every word of their own in English: no
// Cyrillic letter where the user gave none, page 1's box and the steps at
// the call, the digits' words in the dictation table and a fingerprint of
// English nouns.
TEST_P(EnglishTemplate, PrintsEnglishWordsOnly) {
  std::string text =
      textOf(GetParam(), {"-alphabet-preset", "en,num", "-name", "Anna,Ben"});
  EXPECT_FALSE(hasCyrillic(text)) << text;
  // Turned cards give a closing quote a word of its own.
  for (std::size_t at; (at = text.find(" ”")) != std::string::npos;)
    text.erase(at, 1);
  for (const auto* part : {&booklet::kRuleEn, &booklet::kCallAskedEn,
                           &booklet::kCallAskingEn, &booklet::kProtocolEn}) {
    for (const std::string& sentence : *part)
      EXPECT_NE(text.find(sentence), std::string::npos) << sentence;
  }
  for (const std::string& sentence :
       {booklet::kCallAskedTitleEn, booklet::kCallAskedNeverEn,
        booklet::kCallAskingTitleEn, booklet::kCallAskingNeverEn,
        // The dictation table and the footer.
        std::string("0 — zero, digit"), std::string("7 — seven"),
        std::string("O — Oscar, letter"), std::string("Anna and Ben")})
    EXPECT_NE(text.find(sentence), std::string::npos) << sentence;
  const std::vector<std::string> t = pdf::tokens(text);
  int fingerprints = 0;
  for (std::size_t i = 0; i + 4 < t.size(); ++i) {
    if (t[i] != "words:") continue;
    ++fingerprints;
    for (std::size_t j = i + 1; j <= i + 4; ++j) {
      EXPECT_TRUE(t[j].size() >= 3 && t[j].size() <= 10 &&
                  std::all_of(t[j].begin(), t[j].end(),
                              [](char c) { return c >= 'a' && c <= 'z'; }))
          << t[j];
    }
  }
  EXPECT_GT(fingerprints, 0);
}

INSTANTIATE_TEST_SUITE_P(Templates, EnglishTemplate,
                         testing::Values("dravelinA7En.typ", "dravelinA4En.typ",
                                         "dravelinLetterEn.typ",
                                         "dravelinA4LargeEn.typ",
                                         "dravelinLetterLargeEn.typ"),
                         [](const testing::TestParamInfo<const char*>& info) {
                           std::string name = info.param;
                           return name.substr(8, name.size() - 12);
                         });

// The dictation table names letters by everyday nouns (never first names,
// which could be a member's), Greek ones by their Russian names.
// An English booklet whose codes have Cyrillic letters (the program's
// default alphabet) says so on page 1, and what to make instead; one with
// Latin letters and digits does not.
TEST_F(Protocol, EnglishBookletWarnsOfCyrillicCodes) {
  const std::string caution = "Caution: the codes have Cyrillic letters.";
  for (const bool cyrillic : {true, false}) {
    SCOPED_TRACE(cyrillic ? "default alphabet" : "en,num");
    std::vector<std::string> args = {"-name", "Ann,Bob"};
    if (!cyrillic) args.insert(args.end(), {"-alphabet-preset", "en,num"});
    std::filesystem::remove(std::filesystem::path(dir_.path()) / "out.pdf");
    textOf("dravelinA7En.typ", args);
    const std::string first =
        pdf::singleSpaced(pdf::bookletText(dir_.path(), "out.pdf", 1));
    EXPECT_EQ(first.find(caution) != std::string::npos, cyrillic) << first;
    // In words the reader uses, with no option of the program.
    if (cyrillic) {
      EXPECT_NE(first.find("Ask for a new booklet with "
                           "Latin letters and digits."),
                std::string::npos)
          << first;
    }
    EXPECT_EQ(first.find("-alphabet"), std::string::npos) << first;
  }
}

// Every character gets a name a person can say: the letters of other
// languages written in Cyrillic by theirs, any other by its place in the
// alphabet, which page 1 prints in order; never a code point.
TEST_F(Protocol, DictatesLettersByTheirNames) {
  const struct {
    const char* file;
    std::string alphabet;
    std::vector<std::string> entries;
  } cases[] = {
      {"dravelinA7.typ",
       "ЫЙХΑβ7",
       {"Ы — ы, как в «сыр»", "Й — йод", "Х — хлеб", "Α — греческая альфа",
        "β — строчная греческая бета", "7 — семь"}},
      {"dravelinA7.typ",
       "ІЇЄҐЎўЈӘĦ",
       {"І — украинская и с точкой, не Ї",
        "Ї — украинская и с двумя "
        "точками, не І",
        "Є — украинская е, как э наоборот", "Ґ — украинская г с хвостиком",
        "Ў — белорусская у краткое", "ў — строчная белорусская у краткое",
        "Ј — сербская йот", "Ә — казахская э, как перевёрнутая е",
        "Ħ — 9-й знак алфавита"}},
      {"dravelinA7En.typ",
       "ІЇĦ",
       {"І — Ukrainian I, not Ї", "Ї — Cyrillic Yi, not І",
        "Ħ — character 3 of the alphabet"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.alphabet);
    std::filesystem::remove(std::filesystem::path(dir_.path()) / "out.pdf");
    const std::string text =
        textOf(c.file, {"-alphabet", c.alphabet, "-len", "4", "-count", "5"});
    for (const std::string& entry : c.entries)
      EXPECT_NE(text.find(entry), std::string::npos) << entry << "\n" << text;
    EXPECT_EQ(text.find("U+"), std::string::npos);
  }
}

// Characters told apart by a small mark, letters beside the digits they are
// taken for, and one shape in two scripts: the head names each pair the
// alphabet holds, after the alphabet's legend, the same pairs as the
// program's caution and in its order, and the dictation table says which of
// two marked twins a character is. The slant line shows Latin letters
// alone. An alphabet without such pairs gets no caution.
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
      {{"-alphabet-preset", "ru,num"},
       {"Не спутайте: Е и Ё, И и Й, Ш и Щ, Ъ и Ь."}},
      {{"-alphabet", "IІЇ1"},
       {"Не спутайте: І и Ї, I и 1, I и І.", "І — украинская и с точкой, не Ї",
        "I — India, буква", "Латинские буквы — наклонные: I."}},
      {{"-alphabet-preset", "en,ru"},
       {"Не спутайте: Е и Ё, И и Й, Ш и Щ, Ъ и Ь, A и А, B и В, C и С, E и Е, "
        "H и Н, K и К, M и М, O и О, P и Р, T и Т, X и Х, Y и У.",
        "Латинские буквы — наклонные: A, B, C, E."}},
      {{"-alphabet", "AАΑÉEè"},
       {"Не спутайте: E и É, A и А, A и Α, А и Α.",
        "Латинские буквы — наклонные: A.", "É — 4-й знак алфавита, не E"}},
      {{}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    std::vector<std::string> args = c.args;
    args.insert(args.end(), {"-len", "4"});
    // Each case writes out.pdf afresh: the program never overwrites one.
    std::filesystem::remove(std::filesystem::path(dir_.path()) / "out.pdf");
    const testutil::ProcessResult run = runShipped("dravelinA7.typ", args);
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    const std::string text = pdf::singleSpaced(
        pdf::withoutDigitMarks(tool({"pdftotext", "-raw", "out.pdf", "-"})));
    for (const std::string& s : c.shown)
      EXPECT_NE(text.find(s), std::string::npos) << s << "\n" << text;
    // The pairs are named beside the alphabet: on its legend's page, after
    // it.
    std::string legendPage;
    for (int p = 1; p <= 4 && legendPage.empty(); ++p) {
      const std::string page =
          pdf::singleSpaced(tool({"pdftotext", "-f", std::to_string(p), "-l",
                                  std::to_string(p), "out.pdf", "-"}));
      if (page.find("Алфавит (") != std::string::npos) legendPage = page;
    }
    ASSERT_FALSE(legendPage.empty());
    const std::size_t named = legendPage.find("Не спутайте");
    EXPECT_EQ(named != std::string::npos, !c.shown.empty()) << legendPage;
    if (named != std::string::npos) {
      EXPECT_GT(named, legendPage.find("Алфавит (")) << legendPage;
    }
    // The program's caution: the same pairs, each character with its code
    // point.
    const std::string head = "легко спутать: ";
    const std::size_t from = run.err.find(head);
    EXPECT_EQ(from != std::string::npos, !c.shown.empty()) << run.err;
    if (from == std::string::npos) continue;
    std::string told = run.err.substr(from + head.size());
    told.erase(told.find(';'));
    for (std::size_t at; (at = told.find(" (U+")) != std::string::npos;)
      told.erase(at, told.find(')', at) + 1 - at);
    EXPECT_NE(legendPage.find("Не спутайте: " + told + "."), std::string::npos)
        << told << "\n"
        << legendPage;
  }
}

}  // namespace
}  // namespace codebook
