/*
 * Checks how an argument list becomes an options record, how unsigned numbers are read, how text
 * is quoted and how the option listing is worded, by calling the functions directly instead of
 * running the program. Most cases are rows of a table walked by one loop, so a new case is usually
 * one more row. The tables overlap: a number refused in an argument is expected to give the same
 * reason, "parse error" or "value out of range", as the number reader gives alone. The tests share
 * no state and can run in any order.
 */
#include "src/options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "src/quote.h"
#include "tests/golden.h"
#include "tests/test_util.h"

namespace codebook {
namespace {

using Outcome = ParsedArgs::Outcome;

// What a parse should leave: either a few fields of the record or a message.
struct ParseCase {
  std::vector<std::string> args;
  Outcome outcome;
  std::string error;  // for kError
  // The defaults from here down are what a parse must leave when an option is not given, so a row
  // spells out fields only as far as the last one it changes. The row for "-output" "-len" has to
  // repeat 4, 100 and false to reach the output "-len". A changed program default has to be
  // changed here and in such rows.
  std::uint64_t len = 4;
  std::uint64_t count = 100;
  bool source = false;
  std::string output = "out";
};

TEST(ParseArgs, Table) {
  const ParseCase cases[] = {
      {{}, Outcome::kRun, ""},
      {{"-len", "6"}, Outcome::kRun, "", 6},
      {{"--len=6"}, Outcome::kRun, "", 6},
      {{"-len=0x10"}, Outcome::kRun, "", 16},
      {{"-len", "3", "-len", "8"}, Outcome::kRun, "", 8},
      // Parsing stops at the first non-option, a lone "-" or after "--".
      {{"-len", "5", "extra", "-count", "3"}, Outcome::kRun, "", 5},
      {{"-len", "5", "-", "-count", "3"}, Outcome::kRun, "", 5},
      {{"-len", "5", "--", "-count", "3"}, Outcome::kRun, "", 5},
      {{"--", "-bogus"}, Outcome::kRun, ""},
      // The switch never takes the next argument.
      {{"-source", "false", "-len", "9"}, Outcome::kRun, "", 4, 100, true},
      {{"-source=false"}, Outcome::kRun, "", 4, 100, false},
      {{"--source=T", "-count=0"}, Outcome::kRun, "", 4, 0, true},
      {{"-source", "-source=0"}, Outcome::kRun, "", 4, 100, false},
      // A valued option takes the next argument even if it has a dash.
      {{"-output", "-len"}, Outcome::kRun, "", 4, 100, false, "-len"},
      {{"-output="}, Outcome::kRun, "", 4, 100, false, ""},
      {{"-output=a=b"}, Outcome::kRun, "", 4, 100, false, "a=b"},
      {{"-h"}, Outcome::kHelp, ""},
      {{"--help=1"}, Outcome::kHelp, ""},
      {{"-len", "2", "-help", "-bogus"}, Outcome::kHelp, ""},
      {{"-H"}, Outcome::kError, "flag provided but not defined: -H"},
      {{"-Len=3"}, Outcome::kError, "flag provided but not defined: -Len"},
      {{"-len"}, Outcome::kError, "flag needs an argument: -len"},
      {{"--output"}, Outcome::kError, "flag needs an argument: -output"},
      {{"-len", "-1"},
       Outcome::kError,
       "invalid value \"-1\" for flag -len: parse error"},
      {{"-count="},
       Outcome::kError,
       "invalid value \"\" for flag -count: parse error"},
      {{"-count", "18446744073709551616"},
       Outcome::kError,
       "invalid value \"18446744073709551616\" for flag -count: value out "
       "of range"},
      {{"-source="},
       Outcome::kError,
       "invalid boolean value \"\" for -source: parse error"},
      {{"-source=yes"},
       Outcome::kError,
       "invalid boolean value \"yes\" for -source: parse error"},
      {{"---len=3"}, Outcome::kError, "bad flag syntax: ---len=3"},
      {{"-=3"}, Outcome::kError, "bad flag syntax: -=3"},
      {{"--=3"}, Outcome::kError, "bad flag syntax: --=3"},
      // The first error wins; later arguments are not looked at.
      {{"-x", "-len"}, Outcome::kError, "flag provided but not defined: -x"},
  };
  for (const ParseCase& c : cases) {
    std::string shown;
    // Brackets keep the argument boundaries visible: "-len" and "6" show as [-len][6], while a
    // single "-len=6" would show as [-len=6].
    for (const std::string& a : c.args) shown += "[" + a + "]";
    SCOPED_TRACE(shown);
    const ParsedArgs parsed = parseArgs(c.args);
    // A wrong outcome ends the whole test, so the rows after it are not tried; a mismatch in the
    // fields below is reported and the loop goes on.
    ASSERT_EQ(parsed.outcome, c.outcome);
    // Compared for every outcome, so the empty string in the run and help rows also requires that
    // no message is left behind.
    EXPECT_EQ(parsed.error, c.error);
    // After help or an error the test leaves open what the options hold.
    if (c.outcome != Outcome::kRun) continue;
    EXPECT_EQ(parsed.options.len, c.len);
    EXPECT_EQ(parsed.options.count, c.count);
    EXPECT_EQ(parsed.options.source, c.source);
    EXPECT_EQ(parsed.options.output, c.output);
  }
}

TEST(ParseArgs, TextOptionsAndDefaults) {
  const ParsedArgs defaults = parseArgs({});
  EXPECT_EQ(defaults.options.doc, "./dravelinA7.typ");
  EXPECT_EQ(defaults.options.alphabet, "АБВГДЕЖЗИКЛМНОПРСТУФХЧШЭЮЯ1234567890");
  // The size is in bytes: 26 Cyrillic letters of two bytes in UTF-8 and 10 digits give 52 + 10 =
  // 62. A Latin look-alike typed in both the program and the line above would pass the comparison
  // there but make this 61.
  EXPECT_EQ(defaults.options.alphabet.size(), 62u);
  EXPECT_EQ(defaults.options.name, "");

  // Mixes one and two dashes, and values after "=" and in the next argument. The empty alphabet
  // must stay empty and not fall back to the default, and the preset is kept as the text given,
  // without filling in the alphabet.
  const ParsedArgs parsed =
      parseArgs({"-doc", "t.typ", "--name=Аня,Борис", "-alphabet", "",
                 "-alphabet-preset=ru,num", "-font-path", "/f"});
  ASSERT_EQ(parsed.outcome, Outcome::kRun);
  EXPECT_EQ(parsed.options.doc, "t.typ");
  EXPECT_EQ(parsed.options.name, "Аня,Борис");
  EXPECT_EQ(parsed.options.alphabet, "");
  EXPECT_EQ(parsed.options.alphabetPreset, "ru,num");
  EXPECT_EQ(parsed.options.fontPath, "/f");
}

// The prefix sets the base, and a bare leading zero means octal: "017" is 1 * 8 + 7 = 15, and "08"
// fails because 8 is no octal digit. An underscore may stand only between digits or between the
// prefix and a digit. The largest value is 2^64 - 1.
TEST(ParseUnsigned, Table) {
  const struct {
    const char* text;
    // Not looked at in rows that expect an error; the 0 there only fills the place.
    std::uint64_t value;
    const char* error;  // nullptr when the text parses
  } cases[] = {
      {"0", 0, nullptr},
      {"42", 42, nullptr},
      {"0x1F", 31, nullptr},
      {"0XfF", 255, nullptr},
      {"0o17", 15, nullptr},
      {"0O17", 15, nullptr},
      {"017", 15, nullptr},
      {"0b101", 5, nullptr},
      {"0B1", 1, nullptr},
      {"1_000", 1000, nullptr},
      {"0x_1F", 31, nullptr},
      {"0_17", 15, nullptr},
      {"0b_1_0", 2, nullptr},
      {"18446744073709551615", 18446744073709551615u, nullptr},
      {"0xFFFFFFFFFFFFFFFF", 18446744073709551615u, nullptr},
      {"", 0, "parse error"},
      {"0x", 0, "parse error"},
      {"0b", 0, "parse error"},
      {"0o", 0, "parse error"},
      {"08", 0, "parse error"},
      {"09", 0, "parse error"},
      {"0b2", 0, "parse error"},
      {"0xg", 0, "parse error"},
      {"+1", 0, "parse error"},
      {"-1", 0, "parse error"},
      {" 1", 0, "parse error"},
      {"1 ", 0, "parse error"},
      {"1__0", 0, "parse error"},
      {"_1", 0, "parse error"},
      {"1_", 0, "parse error"},
      {"0x_", 0, "parse error"},
      {"12a", 0, "parse error"},
      {"١", 0, "parse error"},
      {"18446744073709551616", 0, "value out of range"},
      {"0x10000000000000000", 0, "value out of range"},
      {"99999999999999999999999", 0, "value out of range"},
      // Read from the left: overflow before a bad character is a range
      // error, a bad character before overflow a parse error.
      {"18446744073709551616x", 0, "value out of range"},
      {"x18446744073709551616", 0, "parse error"},
      {"18446744073709551616_", 0, "value out of range"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const Result<std::uint64_t> r = parseUnsigned(c.text);
    if (c.error == nullptr) {
      // Has to come before the value is read, since a failed parse has none to compare.
      ASSERT_OK(r);
      EXPECT_EQ(*r, c.value);
    } else {
      ASSERT_FALSE(r.ok());
      EXPECT_EQ(r.error().message, c.error);
    }
  }
}

TEST(Quote, EscapesWhatCannotBePrinted) {
  const struct {
    // A std::string and not a char pointer, so that the row starting with a NUL byte keeps all
    // three of its bytes.
    std::string in;
    std::string out;
  } cases[] = {
      {"", R"("")"},
      {"abc", R"("abc")"},
      {"Код №1", "\"Код №1\""},
      {"a\"b\\c", R"("a\"b\\c")"},
      {"\a\b\f\n\r\t\v", R"("\a\b\f\n\r\t\v")"},
      {std::string("\0\x1b\x7f", 3), R"("\x00\x1b\x7f")"},
      {"\xff\xd0", R"("\xff\xd0")"},
      {"\xc2\x85", R"("\u0085")"},
      {"\xe2\x80\xa8", R"("\u2028")"},
      {"\xef\xbf\xbd", "\"\xef\xbf\xbd\""},
      {"\xf0\x9f\x98\x80", "\"\xf0\x9f\x98\x80\""},
      // Printable: letters, marks, numbers, punctuation, symbols and the
      // ASCII space, by their Unicode 15.0 general category.
      {"Ж", "\"Ж\""},
      {" ", R"(" ")"},
      {"e\xcc\x81", "\"e\xcc\x81\""},                // U+0301, Mn
      {"\xf3\xa0\x84\x80", "\"\xf3\xa0\x84\x80\""},  // U+E0100, Mn
      {"\xf0\xb1\x8d\x90", "\"\xf0\xb1\x8d\x90\""},  // U+31350, Lo, new in 15.0
      // Everything else is escaped.
      {"\x01", R"("\x01")"},
      {"\xcd\xb8", R"("\u0378")"},              // unassigned
      {"\xd8\x80", R"("\u0600")"},              // Cf
      {"\xc2\xad", R"("\u00ad")"},              // Cf
      {"\xe2\x80\x8b", R"("\u200b")"},          // Cf
      {"\xe3\x80\x80", R"("\u3000")"},          // Zs
      {"\xee\x80\x80", R"("\ue000")"},          // Co
      {"\xf0\xb2\x8e\xb0", R"("\U000323b0")"},  // unassigned, plane 3
      {"\xf3\xa0\x80\x81", R"("\U000e0001")"},  // Cf
      {"\xf4\x8f\xbf\xbf", R"("\U0010ffff")"},  // noncharacter
  };
  for (const auto& c : cases) EXPECT_EQ(quote(c.in), c.out) << c.in;
}

TEST(HelpListing, Golden) {
  // The heading repeats the program name exactly as passed in; everything after it must equal
  // kOptionListing to the byte, so a reworded or added option needs that text changed too.
  EXPECT_EQ(helpListing("./codebook"),
            "Usage of ./codebook:\n" + std::string(kOptionListing));
}

}  // namespace
}  // namespace codebook
