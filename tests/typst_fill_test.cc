// Template filling: the document the driver gets for a given template, codes,
// alphabet and names, byte for byte, and the message for each broken template.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/code_matrix.h"
#include "base/result.h"
#include "tests/test_util.h"
#include "typst/escaper.h"
#include "typst/fill.h"
#include "typst/typst.h"

namespace codebook::typst {
namespace {

// The cells of codes, each character an index into alphabet.
std::vector<std::uint16_t> cellsOf(const Alphabet& alphabet,
                                   const std::vector<std::u32string>& codes) {
  // The cells lie flat, one code after another, with nothing to mark where a code ends. A
  // character missing from the alphabet adds no cell, so the list comes out short and
  // CodeMatrix::make refuses it.
  std::vector<std::uint16_t> cells;
  for (const std::u32string& code : codes) {
    for (char32_t c : code) {
      for (std::size_t i = 0; i < alphabet.size(); ++i) {
        if (alphabet[i] == c) cells.push_back(static_cast<uint16_t>(i));
      }
    }
  }
  return cells;
}

// The first code's length stands for all of them, so the codes must be equally long: three codes
// of two characters need exactly six cells. With no codes the length is 0.
CodeMatrix matrix(std::u32string characters,
                  const std::vector<std::u32string>& codes) {
  Alphabet alphabet = testutil::alphabetOf(characters);
  // The indices are looked up before the next statement moves the alphabet into the matrix;
  // afterwards there would be nothing left to search.
  std::vector<std::uint16_t> cells = cellsOf(alphabet, codes);
  return CodeMatrix::make(std::move(alphabet), codes.size(),
                          codes.empty() ? 0 : codes[0].size(), std::move(cells))
      .value();
}

// The filling steps in the driver's order.
Result<std::string> fill(std::string_view doc, const CodeMatrix& codes,
                         std::string_view names) {
  // Each step works on the text the step before it returned, and the first error skips the rest.
  // InsertCodes also sets the column digit, so a template with several broken markers reports
  // columns first, then codes, alphabet and names.
  Result<std::string> d = InsertCodes(doc, codes);
  if (d.ok()) d = InsertAlphabet(*d, codes.alphabet());
  // With no names InsertName is not called at all, so the name markers and their empty default
  // stay in the document.
  if (d.ok() && !names.empty()) d = InsertName(*d, names);
  return d;
}

// Success becomes a text that matches no expected message, so a broken template that gets filled
// shows up as a plain mismatch.
std::string messageOf(const Result<std::string>& r) {
  return r.ok() ? "(no error)" : r.error().message;
}

// The placeholders differ from what a fill writes: the 9 is no digit that columns() yields, so an
// untouched marker shows in the comparison. The name marker stands twice, once before the
// definition and once before the heading that refers to it.
constexpr std::string_view kTemplate = R"(#set text(font: "DejaVu Sans Mono")
/* name */ #let name = ""
/* codes */ #let codes = ("0000",)
#align(center)[/* name */ #text(weight: "bold")[#name]]
/* alphabet */ #align(center)[
]
/* columns */ #columns(9)[
  #for (i, c) in codes.enumerate() [#(i + 1). #c \ ]
]
)";

// The cells are 0,1 then 2,3 then 1,1. The "#" is there because it needs a backslash in markup, as
// in the alphabet line, but none inside a quoted code.
const CodeMatrix& goldenCodes() {
  static const CodeMatrix m =
      matrix({U'A', U'Ж', U'#', U'7'}, {U"AЖ", U"#7", U"ЖЖ"});
  return m;
}

// Codes of two characters turn the 9 into a 4. The two names are joined with an escaped hyphen
// because a Typst identifier may contain hyphens: a bare one would be read as part of name1.
TEST(TypstFill, FillsEveryMarker) {
  Result<std::string> got = fill(kTemplate, goldenCodes(), "Аня,Борис");
  ASSERT_OK(got);
  EXPECT_EQ(*got, R"(#set text(font: "DejaVu Sans Mono")
/* name */ #let name1 = "Аня"
#let name2 = "Борис"
/* codes */ #let codes = (
 "AЖ", "#7", "ЖЖ",)
#align(center)[/* name */ #text(weight: "bold")[#name1\-#name2]]
/* alphabet */ #align(center)[
  A Ж \# 7 
]
/* columns */ #columns(4)[
  #for (i, c) in codes.enumerate() [#(i + 1). #c \ ]
]
)");
}

// The expected text is the filled single template followed by an untouched copy, so this catches a
// step that goes on to a second marker or starts its search from the end.
TEST(TypstFill, FillsOnlyTheFirstOccurrenceOfEachMarker) {
  std::string twice = std::string(kTemplate) + std::string(kTemplate);
  Result<std::string> once = fill(kTemplate, goldenCodes(), "Аня,Борис");
  Result<std::string> got = fill(twice, goldenCodes(), "Аня,Борис");
  ASSERT_TRUE(once.ok() && got.ok()) << messageOf(once) << messageOf(got);
  EXPECT_EQ(*got, *once + std::string(kTemplate));
}

// The rows sit on both sides of each threshold: up to 6 characters give four columns, up to 12
// three, up to 20 two, and longer codes one. The largest length checks that the choice does not
// overflow.
TEST(TypstFill, ColumnDigitByCodeLength) {
  struct Case {
    std::uint64_t len;
    std::string_view placeholder, want;
  };
  const Case cases[] = {
      {0, "9", "4"},   {6, "9", "4"},
      {7, "9", "3"},   {12, "9", "3"},
      {13, "9", "2"},  {20, "9", "2"},
      {21, "9", "1"},  {std::numeric_limits<std::uint64_t>::max(), "9", "1"},
      {7, "x", "3"},    // whatever the placeholder, it is replaced
      {7, "12", "32"},  // and it is one byte
  };
  for (const Case& c : cases) {
    // The document ends right after the placeholder, so nothing may be required behind it. With
    // "12" the 1 becomes 3 and the 2 stays, giving "32".
    std::string doc = "a /* columns */ #columns(" + std::string(c.placeholder);
    Result<std::string> got = columns(doc, c.len);
    ASSERT_OK(got);
    EXPECT_EQ(*got, "a /* columns */ #columns(" + std::string(c.want))
        << "len " << c.len;
  }
}

// Each code is followed by a comma, the last one too: in Typst a single value in parentheses
// without a comma is not an array. Zero codes leave just the line break.
TEST(TypstFill, CodeList) {
  struct Case {
    const char* what;
    CodeMatrix codes;
    std::string_view list;
  };
  const Case cases[] = {
      {"zero codes", matrix({U'A'}, {}), "\n"},
      {"one code", matrix({U'A', U'B'}, {U"AB"}), "\n \"AB\","},
      {"quote and backslash", matrix({U'"', U'\\', U'x'}, {U"\"\\", U"x\""}),
       R"(
 "\"\\", "x\"",)"},
  };
  // The ")" after the columns placeholder stands before the codes marker and
  // must not end the list.
  const std::string head =
      "/* columns */ #columns(4)) /* codes */ #let codes = (";
  for (const Case& c : cases) {
    // The old list ends at the first ")" after the codes marker, without matching parentheses: the
    // text up to the 1 is replaced and both closing ones stay. These codes have 0 or 2 characters,
    // so the column digit in head remains 4.
    Result<std::string> got = InsertCodes(head + "\"old\", (1)) tail", c.codes);
    ASSERT_OK(got);
    EXPECT_EQ(*got, head + std::string(c.list) + ")) tail") << c.what;
  }
}

TEST(TypstFill, AlphabetLine) {
  struct Case {
    std::u32string alphabet;
    std::string_view line;
  };
  const Case cases[] = {
      {{U'A', U'B', U'C'}, "  A B C \n"},
      {{U'#', U'-', U'Ж', U'Ё', U'1', U'0', U'😀'},
       R"(  \# \- Ж Ё 1 0 😀 )"
       "\n"},
  };
  for (const Case& c : cases) {
    // The characters go on a line of their own after the line that holds the marker, so the "b"
    // behind the marker and the "c" below it both survive.
    Result<std::string> got = InsertAlphabet("a /* alphabet */ b\nc\n",
                                             testutil::alphabetOf(c.alphabet));
    ASSERT_OK(got);
    EXPECT_EQ(*got, "a /* alphabet */ b\n" + std::string(c.line) + "c\n");
  }
}

// The definitions begin with "1" because the text goes in straight after "#let name", making
// name1. An empty field between commas counts as a name of its own, and spaces around a name are
// kept.
TEST(TypstFill, Names) {
  struct Case {
    std::string_view names, definitions, references;
  };
  const Case cases[] = {
      {"Семья", "1 = \"Семья\"\n", "#name1"},
      {"А,,Б", "1 = \"А\"\n#let name2 = \"\"\n#let name3 = \"Б\"\n",
       R"(#name1\-#name2\-#name3)"},
      {R"( Аня , Б"о\ )", R"(1 = " Аня "
#let name2 = " Б\"о\\ "
)",
       R"(#name1\-#name2)"},
      {"1,2,3,4,5,6,7,8,9,10",
       "1 = \"1\"\n#let name2 = \"2\"\n#let name3 = \"3\"\n#let name4 = "
       "\"4\"\n#let name5 = \"5\"\n#let name6 = \"6\"\n#let name7 = "
       "\"7\"\n#let name8 = \"8\"\n#let name9 = \"9\"\n#let name10 = \"10\"\n",
       R"(#name1\-#name2\-#name3\-#name4\-#name5\-#name6\-#name7\-#name8\-#name9\-#name10)"},
      // Bytes that are not UTF-8 (a Windows-1251 name, a cut sequence)
      // become U+FFFD, each on its own.
      {"\xcf\xe5\xf2\xff,\xd0\x90\xd0",
       "1 = \"\uFFFD\uFFFD\uFFFD\uFFFD\"\n#let name2 = \"А\uFFFD\"\n",
       R"(#name1\-#name2)"},
  };
  const std::string_view doc =
      "/* name */ #let name = \"\"\nbody\n/* name */ #text(size: 9pt)[#name] "
      "end\n";
  for (const Case& c : cases) {
    Result<std::string> got = InsertName(doc, c.names);
    ASSERT_OK(got);
    EXPECT_EQ(*got, "/* name */ #let name" + std::string(c.definitions) +
                        "body\n/* name */ #text(size: 9pt)[" +
                        std::string(c.references) + "] end\n")
        << c.names;
  }
}

// The heading's marker may even come before the definition; what counts is that the six replaced
// bytes end no later than "[#name" begins. Here they touch without overlapping, the closest
// arrangement that is accepted.
TEST(TypstFill, NameDefinitionMayEndRightAtTheHeading) {
  Result<std::string> got =
      InsertName("/* name */ #text(/* name */ #let name = \"\"\n[#name]", "А");
  ASSERT_OK(got);
  EXPECT_EQ(*got, "/* name */ #text(/* name */ #let name1 = \"А\"\n[#name1]");
}

// Each document holds valid pieces for the steps that run before the one under test, since an
// earlier error would hide the expected message.
TEST(TypstFill, BrokenTemplates) {
  const std::string cols = "/* columns */ #columns(4)\n";
  const std::string codes = "/* codes */ #let codes = ()\n";
  const std::string alpha = "/* alphabet */\n";
  const std::string let = "/* name */ #let name = \"\"\n";
  const std::string head = "/* name */ #text()[#name]\n";
  const std::string noColumns = "не удалось найти '/* columns */ #columns('";
  const std::string order =
      "'/* name */ #let name' должен стоять перед '[#name'";
  const std::string sixBytes =
      "не удалось найти 6 байт после '/* name */ #let name'";
  struct Case {
    std::string doc, message;
  };
  // Markers match byte for byte, so a second space or a capital letter counts as missing. A
  // "[#name" ahead of the heading's marker does not count either. In the last row the six bytes
  // after "#let name" take in the "[" of the reference, hence the order message.
  std::vector<Case> cases = {
      {"", noColumns},
      {codes + alpha + let + head, noColumns},
      {"/* columns */  #columns(4)" + codes + alpha + let + head, noColumns},
      {"/* Columns */ #columns(4)" + codes + alpha + let + head, noColumns},
      {codes + alpha + let + head + "/* columns */ #columns(",
       "не удалось найти заполнитель после '/* columns */ #columns('"},
      {cols + alpha + let + head,
       "не удалось найти '/* codes */ #let codes = ('"},
      {cols + alpha + let + head + "/* codes */ #let codes = (\"x\"",
       "не удалось найти ')' после '/* codes */ #let codes = ('"},
      {cols + codes + let + head, "не удалось найти '/* alphabet */'"},
      {cols + codes + let + head + "/* alphabet */ no line end",
       "не удалось найти конец строки после '/* alphabet */'"},
      {cols + codes + alpha, "не удалось найти '/* name */ #let name'"},
      {cols + codes + alpha + head, "не удалось найти '/* name */ #let name'"},
      {cols + codes + alpha + let, "не удалось найти '/* name */ #text('"},
      {cols + codes + alpha + "[#name]\n/* name */ #text()[#nam]\n" + let,
       "не удалось найти '[#name'"},
      {cols + codes + alpha + head + let, order},
      {cols + codes + alpha + "/* name */ #text()/* name */ #let name[#name]",
       order},
      {cols + codes + alpha +
           "/* name */ #text()/* name */ #let name = \"\"[#name]",
       order},
  };
  // The definition's placeholder, a space, "=", a space, two quotes and a line end, is six bytes
  // long; here it is cut to 0 to 5. The heading stands before the definition as well, so the
  // length must be checked before the order.
  for (std::size_t n = 0; n < 6; ++n) {
    cases.push_back({cols + codes + alpha + head + "/* name */ #let name" +
                         std::string(" = \"\"\n").substr(0, n),
                     sixBytes});
  }
  // The name is not empty, as otherwise fill would skip InsertName and the name rows would report
  // no error.
  const CodeMatrix m = matrix({U'A'}, {U"A"});
  for (const Case& c : cases) {
    EXPECT_EQ(messageOf(fill(c.doc, m, "А")), c.message) << c.doc;
  }
}

// A matrix whose cells do not fit its size or its alphabet never forms, so
// no filling step can read past either.
TEST(TypstFill, BrokenMatrixNeverForms) {
  // An empty alphabet cannot be made at all (Alphabet, SizeLimit).
  const Alphabet a = testutil::alphabetOf(U"A");
  EXPECT_TRUE(CodeMatrix::make(a, 1, 2, {0, 0}));
  EXPECT_FALSE(CodeMatrix::make(a, 1, 2, {0}));  // a cell short
  EXPECT_FALSE(CodeMatrix::make(a, 1, 1, {1}));  // past the alphabet
  // 2^33 times 2^33 is 2^66, which wraps to 0 in 64 bits and would then agree with the empty cell
  // list. The product has to be checked for overflow before it is compared.
  EXPECT_FALSE(CodeMatrix::make(a, std::size_t{1} << 33, std::size_t{1} << 33,
                                {}));          // count*len wraps
  EXPECT_TRUE(CodeMatrix::make(a, 5, 0, {}));  // empty codes
}

TEST(TypstFill, HugeListIsAnError) {
  const std::string doc =
      "/* columns */ #columns(4)/* codes */ #let codes = ()";
  // count codes of length zero
  const CodeMatrix hugeList =
      CodeMatrix::make(testutil::alphabetOf(U"A"),
                       std::numeric_limits<std::size_t>::max() / 2, 0, {})
          .value();
  // Codes of length zero need no cells, so this matrix costs no memory, but each still takes at
  // least its quotes, a comma and a space in the list. The total exceeds what size_t can hold and
  // must come back as an error, not as a wrapped size or a failed allocation.
  EXPECT_EQ(messageOf(InsertCodes(doc, hugeList)),
            "документ не помещается в память");
}

TEST(TypstFill, ParseStrFindsTheFirstOccurrence) {
  Result<std::size_t> p = parseStr("ab/* x */cd/* x */", "/* x */");
  ASSERT_TRUE(p.ok());
  // The result is the offset just past the marker, not its start: 2 bytes of "ab" plus 7 of the
  // marker.
  EXPECT_EQ(*p, 9u);
}

TEST(TypstEscaper, EscapesExactlyItsBytes) {
  const std::string_view quoted = "\\\"";
  const std::string_view markup = "\\*_`\"'/#$@<>=-+[]~";
  // Guards the list itself: a character lost to a slip in the C++ escapes would change the
  // expectation below.
  ASSERT_EQ(markup.size(), 18u);
  // Every byte value is tried, zero included. Bytes from 128 up must pass unchanged, or multi-byte
  // UTF-8 characters would be torn apart.
  for (int b = 0; b < 256; ++b) {
    const std::string in(1, static_cast<char>(b));
    const std::string escaped = "\\" + in;
    EXPECT_EQ(quoteEscaper.escape(in),
              quoted.find(in) != std::string_view::npos ? escaped : in)
        << b;
    EXPECT_EQ(markupEscaper.escape(in),
              markup.find(in) != std::string_view::npos ? escaped : in)
        << b;
  }
}

TEST(TypstEscaper, NeverEscapesAReplacementAgain) {
  // A backslash and a quote become two escaped pairs in one pass. Escaping quotes first and
  // backslashes second would double the new backslash too, leaving the quote bare to end the Typst
  // string early.
  EXPECT_EQ(quoteEscaper.escape(R"(\")"), R"(\\\")");
  EXPECT_EQ(markupEscaper.escape(R"(\-)"), R"(\\\-)");
  EXPECT_EQ(quoteEscaper.escape("Ёж№😀"), "Ёж№😀");
  EXPECT_EQ(markupEscaper.escape("Ёж№😀"), "Ёж№😀");
}

}  // namespace
}  // namespace codebook::typst
