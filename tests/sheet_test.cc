// Sheets to print at home: the A4 and US Letter templates, normal and large
// print, through the real program and typesetter, read back with poppler.
// Every word is given to the card whose place on the sheet holds it, so that
// page numbers, holders and codes can be followed from card to card and copy
// to copy, and the type on every card checked against its least size.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "tests/pdf_util.h"
#include "tests/test_util.h"

namespace codebook {
namespace {

namespace fs = std::filesystem;

constexpr double kPointsPerMm = pdf::kPointsPerMm;
constexpr double kSafeMm = 5.0;  // nothing printed closer to the edge

// The words the sheets are read by, in one language: the page number and
// the holder on every card, the fingerprint's label, the first sheet's steps
// and the line on its back, and what every front's margin says.
struct SheetWords {
  const char* language;    // as the PDF's metadata names it
  const char* pageNumber;  // a regular expression for "стр. N из M"
  const char* holder;
  const char* fingerprint;
  std::vector<const char*> howto;
  const char* check;
  std::vector<const char*> margin;
  const char* pairAnd;     // between the names of a pair's header
  const char* callAsking;  // the title on the card by the phone's front
};

const SheetWords kRussianWords{
    "ru",
    "стр\\. (\\d+) из (\\d+)",
    "экземпляр: ",
    "сверка: ",
    {"Как напечатать", "Масштаб 100 %", "переворот по длинному краю",
     "только этот лист: страницы 1 и 2", "вверх ногами", "по короткому краю",
     "нечётные страницы", "чётные", "Разрежьте листы", "по пунктирным линиям",
     "«стр. 1» сверху", "Скрепите"},
    "Оборот листа с инструкцией",
    {"масштаб 100 %", "с двух сторон", "по длинному краю"},
    " и ",
    "Вы просите о важном",
};
const SheetWords kEnglishWords{
    "en",
    "p\\. (\\d+) of (\\d+)",
    "copy: ",
    "check words: ",
    {"How to print", "Scale 100 %", "flip on the long edge",
     "only this sheet: pages 1 and 2", "not upside down", "on the short edge",
     "odd pages", "even pages", "Cut the sheets", "along the dashed lines",
     "“p. 1” on top", "Clip them"},
    "Back of the instruction sheet",
    {"scale 100 %", "both sides", "on the long edge"},
    " and ",
    "You ask them for something important",
};

// A sheet template and the geometry it promises: cards of the given size,
// turned a quarter, in a grid centred on the sheet.
struct Paper {
  const char* file;
  const char* pdfinfoSize;  // as pdfinfo prints it
  double widthPt;
  double heightPt;
  double cardWidthMm;
  double cardHeightMm;
  int columns = 2;       // cards across the sheet's width
  int rows = 4;          // cards along its length
  double codeSize = 10;  // the least sizes of codes and of other text, pt
  double textSize = 10;
  // The least size of the margin's notes, pt (large print); 0 when they
  // are held to none.
  double noteSize = 0;
  const SheetWords* words = &kRussianWords;

  int slots() const { return columns * rows; }

  double cellX() const { return cardHeightMm * kPointsPerMm; }
  double cellY() const { return cardWidthMm * kPointsPerMm; }
  double gridX() const { return (widthPt - columns * cellX()) / 2; }
  double gridY() const { return (heightPt - rows * cellY()) / 2; }
};

const Paper kA4{
    "dravelinA4.typ", "595.276 x 841.89 pts (A4)", 595.276, 841.89, 69, 95};
const Paper kLetter{
    "dravelinLetter.typ", "612 x 792 pts (letter)", 612, 792, 65, 97};
// Large print: two cards to a sheet, one above the other as they read.
const Paper kA4Large{"dravelinA4Large.typ",
                     "595.276 x 841.89 pts (A4)",
                     595.276,
                     841.89,
                     135,
                     185,
                     1,
                     2,
                     22,
                     18,
                     11};
const Paper kLetterLarge{"dravelinLetterLarge.typ",
                         "612 x 792 pts (letter)",
                         612,
                         792,
                         128,
                         185,
                         1,
                         2,
                         22,
                         18,
                         11};

// The same sheets with the words of another language.
Paper inLanguage(Paper paper, const char* file, const SheetWords& words) {
  paper.file = file;
  paper.words = &words;
  return paper;
}
const Paper kA4En = inLanguage(kA4, "dravelinA4En.typ", kEnglishWords);
const Paper kLetterLargeEn =
    inLanguage(kLetterLarge, "dravelinLetterLargeEn.typ", kEnglishWords);
const Paper kA4LargeEn =
    inLanguage(kA4Large, "dravelinA4LargeEn.typ", kEnglishWords);

std::vector<std::string> words(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> out;
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

using pdf::Word;

// One card as read from a sheet.
struct Card {
  int sheet = 0;
  bool front = true;
  int column = 0;
  int row = 0;
  int page = 0;  // "стр. N из M"
  int pages = 0;
  std::optional<std::string> holder;  // "экземпляр: NAME"
  std::string text;
};

// Reading order of the places on a sheet's front with the cards upright
// (their tops face the sheet's left edge): the left column from the bottom
// up, then the right one.
int slotOf(const Paper& paper, int column, int row) {
  return column * paper.rows + (paper.rows - 1 - row);
}

class SheetRun : public pdf::TypesetRun {
 protected:
  // Every word of the PDF with its page and box, in the order the pages
  // set them (the order a card sets its text in, whichever way it is
  // turned).
  std::vector<Word> readWords() const {
    std::vector<Word> found;
    for (const pdf::Page& page : pdf::boxesOf(dir_.path(), "out.pdf", true))
      found.insert(found.end(), page.words.begin(), page.words.end());
    return found;
  }
};

// The cards found in each place of each sheet, and the text beside them.
struct Sheets {
  std::vector<Card> cards;
  std::map<int, std::string> margin;  // page -> text outside the cards
};

Sheets readSheets(const Paper& paper, const std::vector<Word>& words,
                  const std::vector<std::string>& holders) {
  std::map<std::tuple<int, int, int>, std::string> cells;
  Sheets sheets;
  for (const Word& w : words) {
    const double x = (w.x0 + w.x1) / 2 - paper.gridX();
    const double y = (w.y0 + w.y1) / 2 - paper.gridY();
    const int column = x < 0 ? -1 : static_cast<int>(x / paper.cellX());
    const int row = y < 0 ? -1 : static_cast<int>(y / paper.cellY());
    if (column < 0 || column >= paper.columns || row < 0 || row >= paper.rows) {
      sheets.margin[w.page] += w.text + " ";
    } else {
      cells[{w.page, column, row}] += w.text + " ";
    }
  }
  const std::regex number(paper.words->pageNumber);
  for (const auto& [place, text] : cells) {
    const auto [page, column, row] = place;
    Card card;
    card.sheet = (page - 1) / 2;
    card.front = page % 2 == 1;
    card.column = column;
    card.row = row;
    card.text = text;
    std::smatch m;
    if (!std::regex_search(text, m, number)) {
      ADD_FAILURE() << "page " << page << " column " << column << " row " << row
                    << ": text without a page number: " << text;
      continue;
    }
    card.page = std::stoi(m[1]);
    card.pages = std::stoi(m[2]);
    // A holder's name may have spaces: the longest member name that
    // follows the label, or else the word that does. A name too long for
    // the footer's line ends cut short with "…": the one member whose name
    // starts with what is left of it.
    const std::string label = paper.words->holder;
    if (const std::size_t at = text.find(label); at != std::string::npos) {
      const std::string rest = text.substr(at + label.size());
      for (const std::string& h : holders) {
        if (rest.starts_with(h + " ") &&
            (!card.holder || h.size() > card.holder->size()))
          card.holder = h;
      }
      const std::size_t cut = rest.find("… ");
      if (!card.holder && cut != std::string::npos && cut > 0) {
        const std::string part = rest.substr(0, cut);
        const auto cutShort = [&](const std::string& h) {
          return h.starts_with(part) && h != part;
        };
        if (std::count_if(holders.begin(), holders.end(), cutShort) == 1)
          card.holder = *std::find_if(holders.begin(), holders.end(), cutShort);
      }
      if (!card.holder) card.holder = rest.substr(0, rest.find(' '));
    }
    sheets.cards.push_back(card);
  }
  return sheets;
}

// The program fills the sheet templates exactly as it fills the booklet:
// the same marker lines, byte for byte, and each marker once.
TEST(SheetTemplates, CarryTheBookletsMarkerLines) {
  const std::string lines[] = {
      "/* name */ #let name = \"\"\n",
      "#let group = [/* name */ #text(hyphenate: false)[#name]]\n",
      "/* codes */ #let codes = ()\n",
      "#let alphabet = [\n  /* alphabet */\n]\n",
      "/* columns */ #columns(4, gutter: gutter, code-list)\n",
  };
  for (const char* file :
       {"dravelinA7.typ", kA4.file, kLetter.file, kA4Large.file,
        kLetterLarge.file, "dravelinA7En.typ", "dravelinA4En.typ",
        "dravelinLetterEn.typ", "dravelinA4LargeEn.typ",
        "dravelinLetterLargeEn.typ"}) {
    const std::string text =
        testutil::readFile(std::string(CODEBOOK_SOURCE_DIR) + "/" + file);
    for (const std::string& line : lines) {
      const std::size_t at = text.find(line);
      EXPECT_NE(at, std::string::npos) << file << ": " << line;
      EXPECT_TRUE(at == 0 || text[at - 1] == '\n') << file << ": " << line;
    }
    // Only the first occurrence of a marker is filled: there is no other.
    for (const std::string marker :
         {"/* columns */ #columns(", "/* codes */ #let codes = (",
          "/* alphabet */", "/* name */ #let name", "/* name */ #text("}) {
      const std::size_t first = text.find(marker);
      EXPECT_EQ(text.find(marker, first + 1), std::string::npos)
          << file << ": " << marker;
    }
  }
}

// Each shipped file carries one header, its own: one line says which
// sources it is made from, and names its own wrapper first.
TEST(ShippedTemplates, DescribeThemselvesOnce) {
  const std::pair<const char*, const char*> made[] = {
      {"dravelinA7.typ", "a7.typ"},
      {"dravelinA4.typ", "a4.typ"},
      {"dravelinLetter.typ", "letter.typ"},
      {"dravelinA4Large.typ", "a4-large.typ"},
      {"dravelinLetterLarge.typ", "letter-large.typ"},
      {"dravelinA7En.typ", "a7-en.typ"},
      {"dravelinA4En.typ", "a4-en.typ"},
      {"dravelinLetterEn.typ", "letter-en.typ"},
      {"dravelinA4LargeEn.typ", "a4-large-en.typ"},
      {"dravelinLetterLargeEn.typ", "letter-large-en.typ"},
  };
  const std::string line = "// This file is made by tools/gen-templates from ";
  for (const auto& [file, wrapper] : made) {
    const std::string text =
        testutil::readFile(std::string(CODEBOOK_SOURCE_DIR) + "/" + file);
    EXPECT_TRUE(text.starts_with("// The ")) << file;
    const std::size_t at = text.find(line);
    ASSERT_NE(at, std::string::npos) << file;
    EXPECT_EQ(text.find(line, at + 1), std::string::npos) << file;
    EXPECT_EQ(text.compare(at + line.size(), std::string(wrapper).size() + 11,
                           "templates/" + std::string(wrapper) + ","),
              0)
        << file;
    // The header ends before the first line of Typst.
    EXPECT_LT(at, text.find("\n#")) << file;
  }
}

struct SheetCase {
  const char* name;
  const Paper* paper;
  std::vector<std::string> args;
  std::vector<std::string> holders;  // the members, in order; empty: none
};

void PrintTo(const SheetCase& c, std::ostream* os) { *os << c.name; }

class SheetCases : public SheetRun,
                   public testing::WithParamInterface<SheetCase> {};

TEST_P(SheetCases, CardsCopiesAndMargins) {
  const SheetCase& c = GetParam();
  const Paper& paper = *c.paper;
  // The shipped file itself, from another directory: a template must not
  // depend on where it lies.
  std::vector<std::string> args = {
      "-doc", std::string(CODEBOOK_SOURCE_DIR) + "/" + paper.file, "-source"};
  args.insert(args.end(), c.args.begin(), c.args.end());
  const auto r = run(args);
  ASSERT_EQ(r.exitStatus, 0) << r.err;
  const std::vector<std::string> codes =
      pdf::codesOfSource(testutil::readFile(dir_ / "out.typ"));
  ASSERT_FALSE(codes.empty());

  // The sheet is exactly the paper; every sheet has a front and a back.
  const std::string info = tool({"pdfinfo", "out.pdf"});
  EXPECT_NE(info.find(paper.pdfinfoSize), std::string::npos) << info;
  std::smatch m;
  ASSERT_TRUE(std::regex_search(info, m, std::regex("Pages:\\s+(\\d+)")));
  const int pages = std::stoi(m[1]);
  ASSERT_GT(pages, 0);
  EXPECT_EQ(pages % 2, 0);
  // Set in the template's language alone.
  EXPECT_EQ(pdf::languagesOf(dir_.path(), "out.pdf"),
            std::vector<std::string>{paper.words->language});

  // No text within 5 mm of the sheet edge...
  const std::vector<Word> all = readWords();
  ASSERT_FALSE(all.empty());
  const double safe = kSafeMm * kPointsPerMm;
  for (const Word& w : all) {
    EXPECT_GE(w.x0, safe) << w.text;
    EXPECT_GE(w.y0, safe) << w.text;
    EXPECT_LE(w.x1, paper.widthPt - safe) << w.text;
    EXPECT_LE(w.y1, paper.heightPt - safe) << w.text;
  }
  // ... and no ink either: cut marks included.
  const int dpi = 150;
  const int band = static_cast<int>(kSafeMm / 25.4 * dpi);  // whole pixels
  const std::string gray =
      tool({"pdftoppm", "-r", std::to_string(dpi), "-gray", "out.pdf"});
  std::size_t at = 0;
  for (int page = 1; page <= pages; ++page) {
    int w = 0, h = 0, max = 0;
    std::istringstream header(gray.substr(at, 64));
    std::string magic;
    header >> magic >> w >> h >> max;
    ASSERT_EQ(magic, "P5");
    at += static_cast<std::size_t>(header.tellg()) + 1;
    ASSERT_LE(at + static_cast<std::size_t>(w) * h, gray.size());
    int inked = 0;
    const auto look = [&](int x, int y) {
      if (static_cast<unsigned char>(gray[at + y * w + x]) < 250) ++inked;
    };
    for (int y = 0; y < h; ++y) {
      if (y < band || y >= h - band) {
        for (int x = 0; x < w; ++x) look(x, y);
      } else {
        for (int x = 0; x < band; ++x) look(x, y), look(w - 1 - x, y);
      }
    }
    EXPECT_EQ(inked, 0) << "page " << page;
    at += static_cast<std::size_t>(w) * h;
  }

  // The first sheet says how to print, readable before printing, and its
  // back checks that the printer turns the sheet the right way. The sheets
  // of cards follow it.
  std::string howto, check;
  std::vector<Word> onSheets;
  for (Word w : all) {
    if (w.page == 1) howto += w.text + " ";
    if (w.page == 2) check += w.text + " ";
    if (w.page <= 2) continue;
    w.page -= 2;
    onSheets.push_back(w);
  }
  for (const char* step : paper.words->howto)
    EXPECT_NE(howto.find(step), std::string::npos) << step << "\n" << howto;
  EXPECT_TRUE(check.starts_with(paper.words->check)) << check;
  // The A7 booklet's page on printing pages several to a sheet is not
  // among the cards: their sheets say how to print them.
  std::string text;
  for (const Word& w : all) text += w.text + " ";
  text = pdf::singleSpaced(text);
  for (const std::string& sentence : pdf::kNotBooklet)
    EXPECT_EQ(text.find(sentence), std::string::npos) << sentence;

  // How to print, in the margin of every front too.
  const Sheets sheets = readSheets(paper, onSheets, c.holders);
  for (int page = 1; page <= pages - 2; page += 2) {
    const std::string& margin = sheets.margin.at(page);
    for (const char* note : paper.words->margin)
      EXPECT_NE(margin.find(note), std::string::npos) << note << "\n" << margin;
  }

  // Type large enough on every card: a card lies turned a quarter, so the
  // size of its type is the width of a word box. Codes are the words that
  // are groups of the codes; a group of digits alone is left out, since the
  // same digits may stand in the reading text ("-count 40").
  std::set<std::string> groups;
  for (const std::string& code : codes) {
    for (const std::string& g : pdf::groupsOf(code)) groups.insert(g);
  }
  for (const Word& w : onSheets) {
    const double x = (w.x0 + w.x1) / 2 - paper.gridX();
    const double y = (w.y0 + w.y1) / 2 - paper.gridY();
    if (x < 0 || y < 0 || x >= paper.columns * paper.cellX() ||
        y >= paper.rows * paper.cellY()) {
      // The margin's notes.
      if (paper.noteSize > 0) {
        ASSERT_GE(w.x1 - w.x0, paper.noteSize - 0.01)
            << "note \"" << w.text << "\" is too small, page " << w.page;
      }
      continue;
    }
    ASSERT_GE(w.x1 - w.x0, paper.textSize - 0.01)
        << "\"" << w.text << "\" is too small, page " << w.page;
    const bool digits =
        w.text.find_first_not_of("0123456789") == std::string::npos;
    if (groups.contains(w.text) && !digits &&
        pdf::characters(w.text).size() > 1) {
      ASSERT_GE(w.x1 - w.x0, paper.codeSize - 0.01)
          << "code \"" << w.text << "\" is too small, page " << w.page;
    }
  }

  // The cards: one copy per member, or one without a holder; the labelled
  // fingerprint on every one.
  for (const Card& card : sheets.cards) {
    EXPECT_NE(card.text.find(paper.words->fingerprint), std::string::npos)
        << "page " << card.page << ": " << card.text;
  }
  const std::vector<Card>& found = sheets.cards;
  ASSERT_FALSE(found.empty());
  std::vector<std::optional<std::string>> copies;
  if (c.holders.empty()) copies.push_back(std::nullopt);
  for (const auto& h : c.holders) copies.push_back(h);
  std::map<std::optional<std::string>, std::map<int, const Card*>> byCopy;
  for (const Card& card : found) {
    EXPECT_NE(std::find(copies.begin(), copies.end(), card.holder),
              copies.end())
        << "a card of an unknown holder: " << card.holder.value_or("(none)");
    EXPECT_TRUE(byCopy[card.holder].emplace(card.page, &card).second)
        << "page " << card.page << " twice for "
        << card.holder.value_or("(none)");
  }
  ASSERT_EQ(byCopy.size(), copies.size());
  const int total = found.front().pages;
  int lastSlot = -1;
  for (const auto& holder : copies) {
    SCOPED_TRACE(holder.value_or("(no holder)"));
    const auto& copy = byCopy[holder];
    // Page numbers run 1…M in every copy.
    ASSERT_EQ(static_cast<int>(copy.size()), total);
    EXPECT_EQ(copy.begin()->first, 1);
    EXPECT_EQ(copy.rbegin()->first, total);
    // Fronts hold the odd pages in reading order, one copy after another;
    // a copy that fits on a sheet is not split between two.
    const int cardCount = (total + 1) / 2;
    int firstSlot = -1;
    for (int p = 1; p <= total; p += 2) {
      const Card& front = *copy.at(p);
      ASSERT_TRUE(front.front) << "page " << p;
      const int slot =
          front.sheet * paper.slots() + slotOf(paper, front.column, front.row);
      if (p == 1) {
        firstSlot = slot;
        EXPECT_GT(slot, lastSlot);
        if (cardCount <= paper.slots()) {
          EXPECT_LE(slot % paper.slots() + cardCount, paper.slots());
        } else {
          EXPECT_EQ(slot % paper.slots(), 0);
        }
      }
      EXPECT_EQ(slot, firstSlot + (p - 1) / 2) << "page " << p;
      lastSlot = slot;
      // The next page on the back of the same card: the place mirrored for
      // a flip over the long edge.
      if (p + 1 > total) continue;
      const Card& back = *copy.at(p + 1);
      EXPECT_FALSE(back.front) << "page " << p + 1;
      EXPECT_EQ(back.sheet, front.sheet) << "page " << p + 1;
      EXPECT_EQ(back.column, paper.columns - 1 - front.column)
          << "page " << p + 1;
      EXPECT_EQ(back.row, front.row) << "page " << p + 1;
    }
    // The lines of the holder's pairs, shared out among all pairs (so that
    // a pair's lines are the same in both its members' copies), in order:
    // their codes' groups follow one another through the copy's cards in
    // page order, and no other line is there (a tick box a line).
    const std::size_t k =
        holder ? std::find(c.holders.begin(), c.holders.end(), *holder) -
                     c.holders.begin()
               : 0;
    const std::vector<long> lines =
        pdf::linesOfCopy(static_cast<long>(codes.size()), c.holders.size(), k);
    std::vector<std::string> stream;
    std::string text;
    for (const auto& [page, card] : copy) {
      for (const std::string& w : words(card->text)) stream.push_back(w);
      text += card->text;
    }
    std::size_t ticks = 0;
    for (std::size_t at = 0; (at = text.find("□", at)) != std::string::npos;
         ++at)
      ++ticks;
    EXPECT_EQ(ticks, lines.size());
    std::size_t pos = 0;
    for (const long n : lines) {
      for (const std::string& code : {codes[2 * n - 2], codes[2 * n - 1]}) {
        for (const std::string& group : pdf::groupsOf(code)) {
          while (pos < stream.size() && stream[pos] != group) ++pos;
          ASSERT_LT(pos, stream.size()) << "code " << code << " missing";
          ++pos;
        }
      }
    }
    // The headers of its member's pairs alone.
    text = pdf::singleSpaced(text);
    for (std::size_t a = 0; a < c.holders.size() && c.holders.size() > 1; ++a) {
      for (std::size_t b = a + 1; b < c.holders.size(); ++b) {
        const std::string header =
            c.holders[a] + paper.words->pairAnd + c.holders[b];
        EXPECT_EQ(text.find(header) != std::string::npos, a == k || b == k)
            << header;
      }
    }
    // The card by the phone starts on a card's front, an odd page.
    const auto call = std::find_if(copy.begin(), copy.end(), [&](auto& it) {
      return pdf::singleSpaced(it.second->text).find(paper.words->callAsking) !=
             std::string::npos;
    });
    ASSERT_NE(call, copy.end());
    EXPECT_EQ(call->first % 2, 1)
        << "the card by the phone: page " << call->first;
  }
}

const SheetCase kCases[] = {
    // One copy, no holder: the default codes.
    {"A4OneCopy", &kA4, {}, {}},
    // Three members (the empty part is none), medium codes.
    {"LetterThreeMembers",
     &kLetter,
     {"-len", "13", "-count", "60", "-name", "Аня,,Борис,Вера"},
     {"Аня", "Борис", "Вера"}},
    // Copies of more than a sheet each.
    {"A4CopiesOfSeveralSheets",
     &kA4,
     {"-len", "8", "-count", "700", "-name", "Аня,Борис"},
     {"Аня", "Борис"}},
    // Long codes that wrap, one named member.
    {"LetterLongCodes",
     &kLetter,
     {"-len", "40", "-count", "60", "-alphabet-preset", "en,num", "-name",
      "Иван Петров"},
     {"Иван Петров"}},
    // Large print: the booklet of the examples for two members, and many
    // codes on one copy.
    {"A4LargeTwoMembers",
     &kA4Large,
     {"-len", "6", "-count", "40", "-alphabet-preset", "ru,num", "-name",
      "Аня,Борис"},
     {"Аня", "Борис"}},
    {"LetterLargeManyCodes", &kLetterLarge, {"-len", "8", "-count", "300"}, {}},
    // The English sheets: the same places with words of other lengths.
    {"A4EnglishThreeMembers",
     &kA4En,
     {"-len", "12", "-count", "80", "-alphabet-preset", "en,num", "-name",
      "Anna,Ben,Christopher Montgomery"},
     {"Anna", "Ben", "Christopher Montgomery"}},
    {"LetterLargeEnglishTwoMembers",
     &kLetterLargeEn,
     {"-len", "6", "-count", "40", "-name", "Anna,Ben"},
     {"Anna", "Ben"}},
    {"A4LargeEnglishManyCodes",
     &kA4LargeEn,
     {"-len", "8", "-count", "300"},
     {}},
};

INSTANTIATE_TEST_SUITE_P(Papers, SheetCases, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<SheetCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace codebook
