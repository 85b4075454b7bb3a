// The built codebook.exe as a Windows user meets it, with the stand-in
// typesetter of tests/fake_typst: argument lists, standard input, free output
// names, the read-only attribute, failures and their texts, a .cmd typesetter.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <thread>
#include <vector>

#include "tests/golden.h"
#include "tests/test_util.h"

namespace codebook {
namespace {

using namespace std::string_literals;

// Runs in a working folder with a Cyrillic name, as many users' are.
class Win32ProgramTest : public testing::Test {
 protected:
  Win32ProgramTest() { testutil::writeFile(doc_, testutil::kNamedTemplate); }

  // Runs codebook.exe in work_ with the template, the search path and the
  // stand-in's mode; "BIN" in searchPath is bin_.
  testutil::ProcessResult run(std::vector<std::string> args,
                              std::string searchPath = "BIN",
                              const std::string& mode = "") const {
    // Only the first "BIN" is replaced; a search path without it, such as an empty one, goes
    // through as given.
    if (const std::size_t at = searchPath.find("BIN");
        at != std::string::npos) {
      searchPath.replace(at, 3, bin_);
    }
    args.insert(args.begin(), {testutil::codebookPath(), "-doc", doc_});
    return runs_.run(args, {{"PATH", searchPath},
                            {"PATHEXT", std::nullopt},
                            {"CODEBOOK_FAKE_MODE", mode}});
  }

  std::string recordedArgs() const { return runs_.record("args"); }
  std::string recordedInput() const { return runs_.record("stdin"); }
  std::string work(const std::string& name) const { return runs_.work(name); }

  // Must stay the first member: members are initialized in the order of declaration, and bin_,
  // work_ and doc_ are all built from it.
  testutil::ProgramRuns runs_{"работа"};
  const std::string bin_ = runs_.bin("");
  const std::string work_ = runs_.work("");
  const std::string doc_ = runs_ / "шаблон.typ";
};

// The typesetter ends with the program, however the program ends: here by
// TerminateProcess, which nothing can catch. The stand-in would sleep for
// two minutes and then read its input; the bounds below only end a test
// that fails.
TEST_F(Win32ProgramTest, TypesetterEndsWithTheProgram) {
  testutil::ProcessResult result;
  // run returns only when the program has ended, so it waits on its own thread while this one
  // finds the processes and kills the program.
  std::thread t([&] { result = run({"-count", "3"}, "BIN", "sleep=120000"); });
  std::string ids;
  // 6000 rounds of 10 ms wait about a minute. The file can exist before its text does, so an empty
  // read goes round again.
  for (int i = 0; i < 6000 && ids.empty(); ++i) {
    if (testutil::exists(runs_.rec("ids")))
      ids = testutil::readFile(runs_.rec("ids"));
    ::Sleep(10);
  }
  ASSERT_FALSE(ids.empty());
  // stoul stops at the first character that is no digit, so each call reads one line: in
  // "12\n34\n" id(0) is 12 and id(3), just past the first line end, is 34.
  const auto id = [&](std::size_t at) {
    return static_cast<DWORD>(std::stoul(ids.substr(at)));
  };
  // Both handles are opened before the kill. An open handle keeps naming the same process after it
  // ends, so the later wait can't meet a stranger given the same id.
  const HANDLE child = ::OpenProcess(SYNCHRONIZE, FALSE, id(0));
  const HANDLE parent =
      ::OpenProcess(PROCESS_TERMINATE, FALSE, id(ids.find('\n') + 1));
  ASSERT_NE(child, nullptr);
  ASSERT_NE(parent, nullptr);
  ::TerminateProcess(parent, 9);
  ::CloseHandle(parent);
  // result belongs to the other thread until this join; reading it earlier would be a data race.
  t.join();
  EXPECT_EQ(result.exitStatus, 9);
  EXPECT_EQ(::WaitForSingleObject(child, 60000), WAIT_OBJECT_0);
  ::CloseHandle(child);
  EXPECT_FALSE(testutil::exists(runs_.rec("stdin")));
}

// Both runs share one folder. The first leaves a read-only out.pdf, so the second must move on to
// out_1.pdf.
TEST_F(Win32ProgramTest, SecondRunTakesTheNextName) {
  // Forty codes: twenty lines, too many for the caution about few lines.
  for (const std::string pdf : {"out.pdf", "out_1.pdf"}) {
    const testutil::ProcessResult result = run({"-count", "40"});
    EXPECT_EQ(result.exitStatus, 0u);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.out, savedAs(pdf));
    EXPECT_TRUE(testutil::isReadOnly(work(pdf)));
  }
  // The record is that of the second run. The s suffix keeps the text past its first NUL byte; a
  // plain literal would compare as "compile" alone.
  EXPECT_EQ(recordedArgs(), "compile\0-\0out_1.pdf\0"s);
  EXPECT_EQ(testutil::readFile(runs_.rec("argv0")), "typst");
  const std::string doc = recordedInput();
  EXPECT_EQ(doc.rfind("/* columns */ #columns(4)\n", 0), 0u) << doc;
  EXPECT_FALSE(testutil::exists(work("out.typ")));
}

// A number is free only if neither its .pdf nor its .typ exists: out.typ alone rules out out.pdf,
// and out.pdf, out_1.pdf and out_2.typ together lead to out_3.pdf.
TEST_F(Win32ProgramTest, FreePairReplacesNothing) {
  const struct {
    std::vector<std::string> files;
    std::string pdf;
  } cases[] = {
      {{"out.pdf"}, "out_1.pdf"},
      {{"out.typ"}, "out_1.pdf"},
      {{"out.pdf", "out_1.pdf", "out_2.typ"}, "out_3.pdf"},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pdf);
    // A folder for each case, case0 to case2, keeps one case's files from taking names in the
    // next.
    const std::string dir = "case" + std::to_string(n++) + "\\";
    testutil::makeDir(work(dir));
    for (const std::string& f : c.files) {
      testutil::writeFile(work(dir + f), "earlier " + f);
    }
    const testutil::ProcessResult result = run({"-output", dir + "out"});
    EXPECT_EQ(result.exitStatus, 0u) << result.err;
    EXPECT_EQ(result.out, savedAs(dir + c.pdf));
    for (const std::string& f : c.files) {
      EXPECT_EQ(testutil::readFile(work(dir + f)), "earlier " + f);
    }
  }
}

// With -source the document goes to out.typ and the typesetter gets that name in place of "-", so
// nothing arrives on its standard input. The source stays writable while the PDF becomes
// read-only.
TEST_F(Win32ProgramTest, SourceModeWithFonts) {
  const testutil::ProcessResult result =
      run({"-source", "-font-path", "my fonts"});
  EXPECT_EQ(result.exitStatus, 0u) << result.err;
  EXPECT_EQ(result.out, savedAs("out.pdf"));
  EXPECT_EQ(recordedArgs(), "compile\0out.typ\0--font-path\0my fonts\0"s);
  EXPECT_FALSE(testutil::isReadOnly(work("out.typ")));
  EXPECT_TRUE(testutil::isReadOnly(work("out.pdf")));
  EXPECT_EQ(recordedInput(), "");
  EXPECT_EQ(testutil::readFile(work("out.typ")).rfind("/* columns */", 0), 0u);
}

// Each value must survive two command lines, the test's and the program's. The cases aim at what
// breaks quoting: a backslash at the end, backslashes before an inner quote, a tab, and characters
// that only a shell would act on.
TEST_F(Win32ProgramTest, NamesAndFontPathsArriveWhole) {
  testutil::makeDir(work("папка с пробелами"));
  const struct {
    std::string output;
    std::string fontPath;
  } cases[] = {
      {"папка с пробелами\\мой код", "C:\\Шрифты \"новые\"\\"},
      {"a b", "a\\\"b"},
      {"x&y", "\\\\server\\share\\\\"},
      {"tail", "%PATH% & | < > ^ ! ' \""},
      {"ё", "tab\there \"\""},
  };
  // No two cases share an output name, so no PDF left from an earlier one forces a _1 name.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.output + " / " + c.fontPath);
    const testutil::ProcessResult result =
        run({"-output", c.output, "-font-path", c.fontPath, "-count", "2"});
    EXPECT_EQ(result.exitStatus, 0u) << result.err;
    EXPECT_EQ(result.out, savedAs(c.output + ".pdf"));
    EXPECT_EQ(recordedArgs(), "compile\0-\0"s + c.output + ".pdf\0"s +
                                  "--font-path\0"s + c.fontPath + '\0');
    EXPECT_TRUE(testutil::isReadOnly(work(c.output + ".pdf")));
  }
}

TEST_F(Win32ProgramTest, UnicodeArgumentsReachTheDocument) {
  const testutil::ProcessResult result =
      run({"-name", "Мария, Пётр", "-alphabet", "ЖЯ"});
  EXPECT_EQ(result.exitStatus, 0u) << result.err;
  const std::string doc = recordedInput();
  EXPECT_NE(doc.find("Мария"), std::string::npos) << doc;
  EXPECT_NE(doc.find("Пётр"), std::string::npos) << doc;
  EXPECT_NE(doc.find("ЖЯ"), std::string::npos) << doc;
}

TEST_F(Win32ProgramTest, OptionAndFileErrors) {
  testutil::ProcessResult result = run({"-len", "Ж"});
  EXPECT_EQ(result.exitStatus, 2u);
  EXPECT_EQ(result.err.rfind("invalid value \"Ж\" for flag -len: parse error\n"
                             "Usage of ",
                             0),
            0u)
      << result.err;
  // run would put the good template's -doc in front, so the program is started directly here with
  // the missing one alone.
  result = testutil::runProcess({testutil::codebookPath(), "-doc", "нет.typ"},
                                work_);
  EXPECT_EQ(result.exitStatus, 1u);
  EXPECT_EQ(result.err.rfind("open нет.typ: ", 0), 0u) << result.err;
  // The system's wording is left open; the error must only be longer than its prefix and line end,
  // which shows that some reason was given.
  EXPECT_GT(result.err.size(), std::string("open нет.typ: \n").size());
  EXPECT_EQ(result.err.back(), '\n');
  EXPECT_EQ(result.out, "");
}

TEST_F(Win32ProgramTest, Outcomes) {
  testutil::makeDir(runs_ / "dironly\\typst.exe");
  // The program's own status is 1 in each failing case; the typesetter's goes into the text,
  // decimal up to 65535 and hexadecimal from 65536 (0x10000), so 3221225477 reads 0xc0000005.
  const struct {
    std::string mode;
    std::string searchPath;
    unsigned long status;
    std::string out;
    std::string err;
  } cases[] = {
      {"exit=3", "BIN", 1, "", "exit status 3\n"},
      {"exit=255", "BIN", 1, "", "exit status 255\n"},
      {"exit=65535", "BIN", 1, "", "exit status 65535\n"},
      {"exit=65536", "BIN", 1, "", "exit status 0x10000\n"},
      {"exit=3221225477", "BIN", 1, "", "exit status 0xc0000005\n"},
      {"nopdf", "BIN", 1, "",
       "typst завершился успешно, но файл out.pdf не создан\n"},
      // A document larger than a pipe holds, to a typesetter that reads
      // none of it.
      {"closein", "BIN", 0, savedAs("out.pdf"), ""},
      {"pdfdata=garbage", "BIN", 1, "",
       "typst завершился успешно, но файл out.pdf не похож на PDF; он "
       "оставлен как есть\n"},
      {"", "", 1, "", kNotFound + "\n"s},
      {"", runs_ / "dironly", 1, "", kNotFound + "\n"s},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode + " on " + c.searchPath);
    const testutil::ProcessResult result =
        run({"-count", "5000", "-len", "12"}, c.searchPath, c.mode);
    EXPECT_EQ(result.exitStatus, c.status);
    EXPECT_EQ(result.out, c.out);
    EXPECT_EQ(result.err, c.err);
    // A PDF left behind would send the next case to out_1.pdf, while the rows expect out.pdf.
    testutil::removeFile(work("out.pdf"));
  }
}

// The search path still holds a typst.exe, yet the run must fail: a copy in the working folder is
// refused, not skipped in favour of the next one. The absent record shows that neither was
// started.
TEST_F(Win32ProgramTest, TypesetterInTheWorkingFolderIsRefused) {
  testutil::copyFile(bin_ + "\\typst.exe", work("typst.exe"));
  const testutil::ProcessResult result = run({});
  EXPECT_EQ(result.exitStatus, 1u);
  EXPECT_EQ(result.err, kRelative + "\n"s);
  EXPECT_FALSE(testutil::exists(runs_.rec("args")));
}

// As unpacked from the zip: the template beside codebook.exe serves a run
// from any folder, and an explicit -doc is still taken as given.
TEST_F(Win32ProgramTest, TemplateBesideTheProgramServesAnyFolder) {
  const std::string app = runs_ / "программа";
  testutil::makeDir(app);
  testutil::copyFile(testutil::codebookPath(), app + "\\codebook.exe");
  testutil::writeFile(app + "\\dravelinA7.typ",
                      "// beside\n" + std::string(testutil::kNamedTemplate));
  // run always passes -doc, which would hide the template beside the program, so this starts the
  // copy in app with only the given arguments.
  const auto runApp = [&](std::vector<std::string> args) {
    args.insert(args.begin(), app + "\\codebook.exe");
    return runs_.run(args, {{"PATHEXT", std::nullopt}});
  };
  testutil::ProcessResult result = runApp({"-count", "2"});
  EXPECT_EQ(result.exitStatus, 0u) << result.err;
  EXPECT_EQ(result.out, savedAs("out.pdf"));
  EXPECT_EQ(recordedInput().rfind("// beside\n", 0), 0u);

  // The file exists beside the program but not in the working folder, and an explicit -doc gets no
  // second try there.
  result = runApp({"-doc", "./dravelinA7.typ"});
  EXPECT_EQ(result.exitStatus, 1u);
  EXPECT_EQ(result.err.rfind("open ./dravelinA7.typ: ", 0), 0u) << result.err;
}

class Win32BatchTest : public Win32ProgramTest {
 protected:
  Win32BatchTest() {
    // The usual shape of a wrapper: hand every argument on to the program.
    testutil::copyFile(bin_ + "\\typst.exe", cmdBin_ + "\\recorder.exe");
    // %~dp0 is the script's own folder with its closing backslash, so the recorder is found beside
    // it; the leading @ keeps the command itself out of the output.
    testutil::writeFile(cmdBin_ + "\\typst.cmd",
                        "@\"%~dp0recorder.exe\" %*\r\n");
  }
  std::string cmdBin() const { return cmdBin_; }

 private:
  // The folder is made while the member is initialized, because the constructor's body copies
  // files into it. runs_ is ready by then, as the base class is built first.
  const std::string cmdBin_ = [this] {
    testutil::makeDir(runs_ / "cmd bin");
    return runs_ / "cmd bin";
  }();
};

// Unquoted, & would split the command, < and > would redirect, and a caret would be dropped; all
// must arrive as written.
TEST_F(Win32BatchTest, ArgumentsAndInputPassThroughCmd) {
  testutil::makeDir(work("мои файлы"));
  const testutil::ProcessResult result =
      run({"-output", "мои файлы\\код (1) & ещё", "-font-path",
           "C:\\fonts; more=yes, ^ <here>\\", "-count", "4"},
          cmdBin());
  EXPECT_EQ(result.exitStatus, 0u) << result.err;
  EXPECT_EQ(result.out, savedAs("мои файлы\\код (1) & ещё.pdf"));
  EXPECT_EQ(recordedArgs(),
            "compile\0-\0мои файлы\\код (1) & ещё.pdf\0--font-path\0"
            "C:\\fonts; more=yes, ^ <here>\\\0"s);
  EXPECT_EQ(recordedInput().rfind("/* columns */ #columns(4)\n", 0), 0u);
  EXPECT_TRUE(testutil::isReadOnly(work("мои файлы\\код (1) & ещё.pdf")));

  const testutil::ProcessResult source =
      run({"-source", "-output", "src"}, cmdBin());
  EXPECT_EQ(source.exitStatus, 0u) << source.err;
  EXPECT_EQ(recordedArgs(), "compile\0src.typ\0"s);
}

// cmd ends with the status of the script's last command, so the recorder's 7 reaches the program,
// which prints it and itself ends with 1.
TEST_F(Win32BatchTest, ExitStatusComesBack) {
  const testutil::ProcessResult result = run({}, cmdBin(), "exit=7");
  EXPECT_EQ(result.exitStatus, 1u);
  EXPECT_EQ(result.err, "exit status 7\n");
}

// cmd expands percent signs even inside quotes, an inner quote flips its idea of what is quoted,
// and ! is special when delayed expansion is on. Such an argument is refused before the typesetter
// is started.
TEST_F(Win32BatchTest, WhatCmdWouldChangeIsRefused) {
  for (const std::string fontPath : {"50%", "%PATH%", "a\"b", "wow!"}) {
    SCOPED_TRACE(fontPath);
    const testutil::ProcessResult result =
        run({"-font-path", fontPath}, cmdBin());
    EXPECT_EQ(result.exitStatus, 1u);
    EXPECT_EQ(result.err.rfind("fork/exec " + cmdBin() +
                                   "\\typst.cmd: cmd.exe не может передать "
                                   "аргумент \"" +
                                   fontPath + "\" без искажений",
                               0),
              0u)
        << result.err;
    EXPECT_FALSE(testutil::exists(runs_.rec("args")));
  }
}

}  // namespace
}  // namespace codebook
