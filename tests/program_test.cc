// The built program as a user meets it: exit statuses and the exact texts on
// standard error for help, option errors and fatal errors before output.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/golden.h"
#include "tests/test_util.h"

namespace codebook {
namespace {

using testutil::runProcess;

// Takes the arguments by value, so putting the program's path in front leaves the caller's table
// unchanged.
testutil::ProcessResult run(std::vector<std::string> args,
                            const std::string& cwd = ".") {
  args.insert(args.begin(), CODEBOOK_BIN);
  return runProcess(args, cwd);
}

// Each case runs the program afresh and compares standard error whole, so a change to the option
// listing shows up in every row. Help ends with status 0 and an option error with 2, its one-line
// message coming before the listing.
TEST(Program, HelpAndOptionErrors) {
  const std::string listing =
      "Usage of " CODEBOOK_BIN ":\n" + std::string(kOptionListing);
  // In the second row help wins over the unknown option after it: -bogus is never reported and the
  // status stays 0.
  const struct {
    std::vector<std::string> args;
    int status;
    std::string err;
  } cases[] = {
      {{"-h"}, 0, listing},
      {{"--help", "-bogus"}, 0, listing},
      {{"-len", "-1"},
       2,
       "invalid value \"-1\" for flag -len: parse error\n" + listing},
      {{"-nope"}, 2, "flag provided but not defined: -nope\n" + listing},
      {{"-count"}, 2, "flag needs an argument: -count\n" + listing},
      {{"-source=2"},
       2,
       "invalid boolean value \"2\" for -source: parse error\n" + listing},
      {{"---len"}, 2, "bad flag syntax: ---len\n" + listing},
      // Values are quoted with what cannot be printed escaped: U+0378 is
      // unassigned, U+0600 a format character, U+E0100 a mark.
      {{"-len=\xcd\xb8"},
       2,
       "invalid value \"\\u0378\" for flag -len: parse error\n" + listing},
      {{"-count", "\xd8\x80"},
       2,
       "invalid value \"\\u0600\" for flag -count: parse error\n" + listing},
      {{"-len=\xf3\xa0\x84\x80"},
       2,
       "invalid value \"\xf3\xa0\x84\x80\" for flag -len: parse error\n" +
           listing},
      {{"-source=\xc2\xad"},
       2,
       "invalid boolean value \"\\u00ad\" for -source: parse error\n" +
           listing},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args[0]);
    const auto r = run(c.args);
    EXPECT_EQ(r.exitStatus, c.status);
    EXPECT_EQ(r.err, c.err);
    // Even when help is asked for, the listing goes to standard error alone.
    EXPECT_EQ(r.out, "");
  }
}

// These errors end with status 1 and a message without the option listing.
TEST(Program, FatalErrorsBeforeOutput) {
  testutil::TempDir dir;
  // The largest 64-bit count and length guard the limit check against wrapping: multiplied modulo
  // 2^64 they give 1, which would pass as within 268435456.
  const struct {
    std::vector<std::string> args;
    std::string err;
  } cases[] = {
      {{"-alphabet", ""}, "алфавит не может быть пустым\n"},
      {{"-alphabet-preset", "EN, ru"}, "алфавит не может быть пустым\n"},
      {{"-count", "18446744073709551615", "-len", "18446744073709551615"},
       "слишком много символов: -count 18446744073709551615 × -len "
       "18446744073709551615 больше предела в 268435456\n"},
      {{"-doc", "missing.typ"},
       "open missing.typ: No such file or directory\n"},
      {{}, "open ./dravelinA7.typ: No such file or directory\n"},
  };
  for (const auto& c : cases) {
    // Traced by message because the last case has no arguments, so args[0] would not exist.
    SCOPED_TRACE(c.err);
    // The scratch directory holds no template, so the default one cannot be opened either.
    const auto r = run(c.args, dir.path());
    EXPECT_EQ(r.exitStatus, 1);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.out, "");
  }
}

// The template has the columns marker but lacks the codes one, and the run must fail before
// leaving an out.pdf.
TEST(Program, BrokenTemplateIsAFatalError) {
  testutil::TempDir dir;
  testutil::writeFile(dir / "t.typ", "/* columns */ #columns(4)\n");
  const auto r = run({"-doc", "t.typ", "-count", "0"}, dir.path());
  EXPECT_EQ(r.exitStatus, 1);
  EXPECT_EQ(r.err, "не удалось найти '/* codes */ #let codes = ('\n");
  EXPECT_FALSE(testutil::exists(dir / "out.pdf"));
}

}  // namespace
}  // namespace codebook
