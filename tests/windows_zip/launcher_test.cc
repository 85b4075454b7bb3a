// typst.exe of the Windows zip, in the zip's layout in a folder whose name
// has spaces and Cyrillic letters, with the stand-in typesetter of
// tests/fake_typst as its node.exe: the arguments, the standard handles, the
// exit status and the end of everything with the program.
#include <gtest/gtest.h>
#include <windows.h>
// After windows.h, which it needs.
#include <tlhelp32.h>

#include <string>
#include <thread>
#include <vector>

#include "tests/test_util.h"

namespace codebook {
namespace {

using namespace std::string_literals;

class LauncherTest : public testing::Test {
 protected:
  LauncherTest() {
    for (const std::string& dir : {zip_, zip_ + "\\typst-node", rec_, work_}) {
      testutil::makeDir(dir);
    }
    testutil::copyFile(testutil::binaryDir() + "\\typst-launcher\\typst.exe",
                       launcher_);
    testutil::copyFile(testutil::binaryDir() + "\\fake_typst.exe", node_);
    testutil::writeFile(script_, "// stands for the typst script\n");
  }

  // The launcher itself, or with `program` the program, which finds it on
  // PATH; in work_, the stand-in doing `mode` (always as node.exe does).
  testutil::ProcessResult run(const std::vector<std::string>& args,
                              const std::string& mode,
                              bool program = false) const {
    std::vector<std::string> argv = args;
    argv.insert(argv.begin(), program ? testutil::codebookPath() : launcher_);
    const std::string fullMode = mode.empty() ? "script" : "script," + mode;
    return testutil::runProcess(argv, work_,
                                {{"PATH", zip_},
                                 {"PATHEXT", std::nullopt},
                                 {"CODEBOOK_FAKE_RECORD", rec_},
                                 {"CODEBOOK_FAKE_MODE", fullMode}});
  }

  // What the stand-in got: its arguments after argument zero, each ended
  // by a NUL byte, the script's path first.
  std::string recordedArgs() const {
    return testutil::readFile(rec_ + "\\args");
  }
  std::string argsWithScript(const std::vector<std::string>& args) const {
    std::string out = script_ + '\0';
    for (const std::string& arg : args) out += arg + '\0';
    return out;
  }

  testutil::TempDir tmp_;
  const std::string zip_ = tmp_ / "codebook 1.0 книга";
  const std::string launcher_ = zip_ + "\\typst.exe";
  const std::string node_ = zip_ + "\\typst-node\\node.exe";
  const std::string script_ = zip_ + "\\typst-node\\typst";
  const std::string rec_ = tmp_ / "rec";
  const std::string work_ = tmp_ / "рабочая папка";
};

// Every argument comes back as it went, whatever the C runtime's quoting
// rules make of quotes and backslashes.
TEST_F(LauncherTest, ArgumentsArriveWhole) {
  const std::vector<std::string> args = {"compile",
                                         "-",
                                         "книга Ани.pdf",
                                         "",
                                         "a \"quoted\" word",
                                         "trailing\\",
                                         "two\\\\\"quotes\"",
                                         "--font-path",
                                         "C:\\Шрифты и знаки\\",
                                         "\t"};
  const testutil::ProcessResult result = run(args, "nopdf");
  EXPECT_EQ(result.exitStatus, 0);
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(recordedArgs(), argsWithScript(args));
}

TEST_F(LauncherTest, ExitStatusAndErrorsPassThrough) {
  const struct {
    std::string mode;
    long long status;
    std::string err;
  } cases[] = {
      {"exit=3", 3, ""},
      // An access violation's status: above what an int holds.
      {"exit=3221225477", 3221225477LL, ""},
      {"unknown", 125, "fake_typst: unknown mode \"unknown\""},
  };
  for (const auto& c : cases) {
    const testutil::ProcessResult result = run({"compile", "x.typ"}, c.mode);
    EXPECT_EQ(result.exitStatus, c.status) << c.mode;
    // The stand-in's C++ runtime ends its line as Windows does.
    EXPECT_EQ(result.err.rfind(c.err, 0), 0u) << c.mode << ": " << result.err;
    EXPECT_EQ(result.err.empty(), c.err.empty()) << c.mode;
  }
}

TEST_F(LauncherTest, MissingNodeIsReported) {
  testutil::removeFile(node_);
  const testutil::ProcessResult result = run({"--version"}, "");
  EXPECT_EQ(result.exitStatus, 1);
  EXPECT_EQ(result.err.rfind("fork/exec " + node_ + ": ", 0), 0u) << result.err;
}

// The program finds typst.exe on PATH and feeds the document through it;
// the source mode and a font folder with spaces come through as well.
TEST_F(LauncherTest, TheProgramTypesetsThroughIt) {
  testutil::writeFile(work_ + "\\шаблон.typ", testutil::kNamedTemplate);
  const std::string fonts = tmp_ / "мои шрифты";
  const struct {
    std::vector<std::string> options;
    std::vector<std::string> args;
    std::string pdf;
    std::string input;  // how the document begins; empty from NUL
  } cases[] = {
      {{},
       {"compile", "-", "out.pdf"},
       "out.pdf",
       "/* columns */ #columns(4)\n"},
      {{"-source", "-font-path", fonts},
       {"compile", "out_1.typ", "--font-path", fonts},
       "out_1.pdf",
       ""},
  };
  for (const auto& c : cases) {
    // Forty codes: twenty lines, too many for the caution about few lines.
    std::vector<std::string> options = {"-doc", "шаблон.typ", "-count",
                                        "40",   "-name",      "Аня Борисова"};
    options.insert(options.end(), c.options.begin(), c.options.end());
    const testutil::ProcessResult result = run(options, "", true);
    EXPECT_EQ(result.exitStatus, 0) << result.err;
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.out, "Файл сохранен под именем " + c.pdf + "\n");
    EXPECT_EQ(recordedArgs(), argsWithScript(c.args));
    EXPECT_TRUE(testutil::isReadOnly(work_ + "\\" + c.pdf));
    const std::string input = testutil::readFile(rec_ + "\\stdin");
    EXPECT_EQ(input.substr(0, c.input.size()), c.input);
    EXPECT_EQ(input.empty(), c.input.empty());
  }
}

DWORD parentOf(DWORD pid) {
  const HANDLE snapshot = ::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return 0;
  PROCESSENTRY32W entry{};
  entry.dwSize = sizeof entry;
  DWORD parent = 0;
  for (BOOL more = ::Process32FirstW(snapshot, &entry); more && parent == 0;
       more = ::Process32NextW(snapshot, &entry)) {
    if (entry.th32ProcessID == pid) parent = entry.th32ParentProcessID;
  }
  ::CloseHandle(snapshot);
  return parent;
}

// node.exe ends with the launcher, and both with the program, however they
// end: here by TerminateProcess, which nothing can catch. The stand-in
// would sleep for two minutes; the bounds below only end a test that fails.
TEST_F(LauncherTest, EverythingEndsWithTheProgram) {
  testutil::writeFile(work_ + "\\шаблон.typ", testutil::kSmallTemplate);
  for (const bool killProgram : {true, false}) {
    testutil::removeFile(rec_ + "\\ids");
    testutil::ProcessResult result;
    std::thread t([&] {
      result = run({"-count", "3", "-doc", "шаблон.typ"}, "sleep=120000", true);
    });
    std::string ids;
    for (int i = 0; i < 6000 && ids.empty(); ++i) {
      if (testutil::exists(rec_ + "\\ids")) {
        ids = testutil::readFile(rec_ + "\\ids");
      }
      ::Sleep(10);
    }
    if (ids.empty()) t.join();
    ASSERT_FALSE(ids.empty()) << result.err;
    const DWORD node = static_cast<DWORD>(std::stoul(ids));
    const DWORD launcher =
        static_cast<DWORD>(std::stoul(ids.substr(ids.find('\n') + 1)));
    const DWORD program = parentOf(launcher);
    const HANDLE nodeProcess = ::OpenProcess(SYNCHRONIZE, FALSE, node);
    const HANDLE launcherProcess =
        ::OpenProcess(SYNCHRONIZE | PROCESS_TERMINATE, FALSE, launcher);
    const HANDLE programProcess =
        ::OpenProcess(PROCESS_TERMINATE, FALSE, program);
    ASSERT_NE(nodeProcess, nullptr);
    ASSERT_NE(launcherProcess, nullptr);
    ASSERT_NE(programProcess, nullptr);
    ::TerminateProcess(killProgram ? programProcess : launcherProcess, 9);
    t.join();
    if (killProgram) {
      EXPECT_EQ(result.exitStatus, 9);
    } else {
      EXPECT_EQ(result.exitStatus, 1);
      EXPECT_EQ(result.err, "exit status 9\n");
    }
    EXPECT_EQ(::WaitForSingleObject(launcherProcess, 60000), WAIT_OBJECT_0);
    EXPECT_EQ(::WaitForSingleObject(nodeProcess, 60000), WAIT_OBJECT_0);
    for (const HANDLE h : {nodeProcess, launcherProcess, programProcess}) {
      ::CloseHandle(h);
    }
  }
}

}  // namespace
}  // namespace codebook
