// The program under hostile conditions: other users and other runs beside
// it, signals, odd inherited settings, endless or huge templates, a
// typesetter that leaves a process behind, standard output that fails, and
// names that a typesetter would misread.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "tests/fake_typst/fake_typst.h"
#include "tests/golden.h"
#include "tests/pdf_util.h"
#include "tests/test_util.h"

namespace codebook {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;
using Clock = std::chrono::steady_clock;

// Writes the PDF the way a typesetter does: into the file at the path.
const char kWritePdf[] =
    "if [ \"$2\" = - ]; then cat > /dev/null; pdf=$3;\n"
    "else pdf=${2%.typ}.pdf; fi\n"
    "printf '%%PDF-1.7\\nxref\\n0 1\\n0000000000 65535 f \\ntrailer\\n"
    "<< /Size 1 >>\\nstartxref\\n9\\n%%%%EOF\\n' > \"$pdf\"\n";

class HostileTest : public testing::Test {
 protected:
  HostileTest() {
    testutil::writeFile(runs_.work("t.typ"), testutil::kNamedTemplate);
  }

  // The stand-in typesetter (tests/fake_typst) in the given mode.
  void setFake(std::string mode) { runs_.mode = std::move(mode); }

  // A shell script as the typesetter, for what only a shell can do; REC in
  // body is the directory of its records.
  void setScript(std::string body) const {
    for (std::size_t at; (at = body.find("REC")) != std::string::npos;) {
      body.replace(at, 3, runs_.rec(""));
    }
    testutil::writeFile(runs_.bin("typst"),
                        "#!/bin/sh\nPATH=/usr/bin:/bin\n" + body, 0755);
  }

  // Runs the program with the template, behind `wrapper` (a command and its
  // arguments, e.g. env or prlimit) when given.
  testutil::ProcessResult run(std::vector<std::string> args,
                              std::vector<std::string> wrapper = {},
                              const testutil::EnvChanges& env = {}) const {
    args.insert(args.begin(), {CODEBOOK_BIN, "-doc", "t.typ"});
    args.insert(args.begin(), wrapper.begin(), wrapper.end());
    return runs_.run(args, env);
  }

  // Through /bin/sh, for redirections; "$@" is the program and args.
  testutil::ProcessResult runShell(const std::string& script,
                                   std::vector<std::string> args) const {
    args.insert(args.begin(),
                {"/bin/sh", "-c", script, "sh", CODEBOOK_BIN, "-doc", "t.typ"});
    return runs_.run(args, {{"PATH", runs_.bin("") + ":/usr/bin:/bin"}});
  }

  std::string record(const std::string& name) const {
    return runs_.record(name);
  }

  // The record once it appears (whole, see fake_typst.h); empty when it
  // has not within a minute, far beyond any start-up on a loaded machine.
  std::string awaitRecord(const std::string& name) const {
    const auto start = Clock::now();
    while (!runs_.recorded(name)) {
      if (Clock::now() - start > std::chrono::seconds(60)) return "";
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return record(name);
  }

  // Files the run left in its directory, apart from the template.
  std::set<std::string> outputs() const {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(runs_.work(""))) {
      const std::string name = entry.path().filename();
      if (name != "t.typ") names.insert(name);
    }
    return names;
  }

  testutil::ProgramRuns runs_;
};

// Another user may open a file while the typesetter writes it and keep
// reading afterwards: both files are owner-only from their creation on,
// whatever the umask, and what the typesetter creates itself is too.
TEST_F(HostileTest, FilesAreOwnerOnlyDuringAndAfterTheRun) {
  // Run as root, the stand-in also tries to read both files as another user
  // once the PDF holds its pages; the directory itself lets that user in.
  const bool otherUser = ::geteuid() == 0 && fs::exists("/usr/bin/setpriv");
  fs::permissions(runs_ / "", fs::perms(0755));
  fs::permissions(runs_.work(""), fs::perms(0755));
  // A script: the stand-in cannot look at the files as another user.
  setScript(
      "umask > REC/umask\n"
      "stat -c %a out.pdf > REC/pdf\n"
      "stat -c %a out.typ > REC/typ 2>/dev/null\n" +
      std::string(kWritePdf) + "printf x > REC/own\n" +
      (otherUser ? "for f in out.pdf out.typ; do [ -e $f ] || continue\n"
                   "  if setpriv --reuid=65534 --regid=65534 --clear-groups "
                   "cat $f > /dev/null 2>&1\n"
                   "  then echo \"$f read\"; else echo \"$f denied\"; fi\n"
                   "done > REC/other\n"
                 : ""));
  for (const char* mask : {"022", "0777", "0"}) {
    for (const bool source : {false, true}) {
      SCOPED_TRACE(std::string("umask ") + mask + (source ? " -source" : ""));
      std::vector<std::string> args = {"-count", "3"};
      if (source) args.push_back("-source");
      const auto r = runShell("umask "s + mask + "; exec \"$@\"", args);
      ASSERT_EQ(r.exitStatus, 0) << r.err;
      EXPECT_EQ(r.out, savedAs("out.pdf"));
      EXPECT_EQ(record("umask"), "0077\n");
      EXPECT_EQ(record("pdf"), "600\n");
      EXPECT_EQ(testutil::permissionBits(runs_.rec("own")), 0600u);
      EXPECT_EQ(testutil::permissionBits(runs_.work("out.pdf")), 0400u);
      if (source) {
        EXPECT_EQ(record("typ"), "600\n");
        EXPECT_EQ(testutil::permissionBits(runs_.work("out.typ")), 0600u);
      }
      if (otherUser) {
        EXPECT_EQ(record("other"), source ? "out.pdf denied\nout.typ denied\n"
                                          : "out.pdf denied\n");
      }
      for (const std::string& f : outputs()) fs::remove(runs_.work(f));
      fs::remove(runs_.rec("own"));
    }
  }
}

// Runs started together each get a pair of their own and say which. The
// three typesetters wait for one another (meet=3), so the runs hold their
// names at the same time, whatever the machine's load.
TEST_F(HostileTest, ConcurrentRunsKeepEveryBooklet) {
  setFake("meet=3");
  for (const bool source : {false, true}) {
    SCOPED_TRACE(source ? "-source" : "default");
    std::vector<std::string> args = {"-count", "40"};
    if (source) args.push_back("-source");
    testutil::ProcessResult results[3];
    std::vector<std::thread> runs;
    for (auto& result : results) {
      runs.emplace_back([&] { result = run(args); });
    }
    for (std::thread& t : runs) t.join();
    std::set<std::string> reported;
    for (const auto& r : results) {
      EXPECT_EQ(r.exitStatus, 0) << r.err;
      EXPECT_EQ(r.err, "");
      reported.insert(r.out);
    }
    EXPECT_EQ(reported,
              (std::set<std::string>{savedAs("out.pdf"), savedAs("out_1.pdf"),
                                     savedAs("out_2.pdf")}));
    std::set<std::string> expected = {"out.pdf", "out_1.pdf", "out_2.pdf"};
    if (source) expected.insert({"out.typ", "out_1.typ", "out_2.typ"});
    EXPECT_EQ(outputs(), expected);
    for (const char* pdf : {"out.pdf", "out_1.pdf", "out_2.pdf"}) {
      EXPECT_EQ(testutil::readFile(runs_.work(pdf)), fake_typst::pdfStub());
      EXPECT_EQ(testutil::permissionBits(runs_.work(pdf)), 0400u);
    }
    for (const std::string& f : outputs()) fs::remove(runs_.work(f));
    for (const auto& entry : fs::directory_iterator(runs_.rec(""))) {
      if (entry.path().filename().string().starts_with("arrived-")) {
        fs::remove(entry.path());
      }
    }
  }
}

// A name taken by someone else between the query and the creation moves
// the run on to the next pair; the placeholder it had made for the PDF goes
// again, and what the other one made stays.
TEST_F(HostileTest, NameTakenAtTheLastMoment) {
  setFake("");
  const struct {
    std::string taken;
    bool source;
    std::set<std::string> files;
  } cases[] = {
      {"out.pdf", false, {"out.pdf", "out_1.pdf"}},
      {"out.pdf", true, {"out.pdf", "out_1.pdf", "out_1.typ"}},
      {"out.typ", true, {"out.typ", "out_1.pdf", "out_1.typ"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.taken + (c.source ? " -source" : ""));
    std::vector<std::string> args = {"-count", "3"};
    if (c.source) args.push_back("-source");
    const auto r = run(args, {},
                       {{"LD_PRELOAD", FILE_CALLS},
                        {"ASAN_OPTIONS", "verify_asan_link_order=0"},
                        {"CODEBOOK_TAKE", c.taken}});
    EXPECT_EQ(r.exitStatus, 0) << r.err;
    EXPECT_EQ(r.out, savedAs("out_1.pdf"));
    EXPECT_EQ(outputs(), c.files);
    EXPECT_EQ(testutil::readFile(runs_.work(c.taken)), "taken");
    for (const std::string& f : outputs()) fs::remove(runs_.work(f));
  }
}

// A failed run takes back the placeholder it made while nothing was written
// into it, and nothing else.
TEST_F(HostileTest, FailedRunsRemoveOnlyTheEmptyPlaceholder) {
  const struct {
    std::string body;
    bool source;
    std::string err;
    std::set<std::string> files;
  } cases[] = {
      {"exit=3", false, "exit status 3\n", {}},
      {"exit=3", true, "exit status 3\n", {"out.typ"}},
      {"nopdf",
       false,
       "typst завершился успешно, но файл out.pdf не создан\n",
       {}},
      {"rmpdf",
       true,
       "typst завершился успешно, но файл out.pdf не создан\n",
       {"out.typ"}},
      {"pdfdata=part,fail=1", false, "exit status 1\n", {"out.pdf"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body + (c.source ? " -source" : ""));
    setFake(c.body);
    std::vector<std::string> args = {"-count", "3"};
    if (c.source) args.push_back("-source");
    const auto r = run(args);
    EXPECT_EQ(r.exitStatus, 1);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(outputs(), c.files);
    if (c.files.contains("out.pdf")) {
      EXPECT_EQ(testutil::readFile(runs_.work("out.pdf")), "part");
      EXPECT_EQ(testutil::permissionBits(runs_.work("out.pdf")), 0600u);
    }
    for (const std::string& f : outputs()) fs::remove(runs_.work(f));
  }
}

// The stand-in sleeps for two minutes, then reads its input and writes the
// PDF: only a signal ends it sooner. Whatever signal asks the program to end,
// the typesetter is asked with SIGTERM, the one request every program reads
// as such (Node.js would open a debugger on SIGUSR1); the program ends by the
// signal it got and names what it leaves. Core files are allowed, and none
// is written: the program holds the codes.
TEST_F(HostileTest, TerminationSignalsGoToTheTypesetter) {
  setFake("trap,sleep=120000");
  const struct {
    int number;
    std::string name;
    bool source;
  } cases[] = {
      {SIGTERM, "SIGTERM", false},     {SIGTERM, "SIGTERM", true},
      {SIGINT, "SIGINT", false},       {SIGHUP, "SIGHUP", true},
      {SIGQUIT, "SIGQUIT", false},     {SIGUSR1, "SIGUSR1", false},
      {SIGUSR2, "SIGUSR2", false},     {SIGALRM, "SIGALRM", false},
      {SIGVTALRM, "SIGVTALRM", false}, {SIGPROF, "SIGPROF", false},
      {SIGXCPU, "SIGXCPU", true},
  };
  std::string names;
  for (const auto& c : cases) {
    if (!names.empty()) names += ',';
    names += c.name.substr(3);
  }
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name + (c.source ? " -source" : ""));
    fs::remove(runs_.rec("ids"));
    fs::remove(runs_.rec("caught"));
    std::vector<std::string> args = {"-count", "3"};
    if (c.source) args.push_back("-source");
    testutil::ProcessResult r;
    // Started with the signals at their defaults and blocked, as a careless
    // caller might leave them.
    std::thread t([&] {
      r = run(args, {"/usr/bin/prlimit", "--core=unlimited", "/usr/bin/env",
                     "--default-signal=" + names, "--block-signal=" + names});
    });
    const std::string ids = awaitRecord("ids");
    ASSERT_FALSE(ids.empty());
    const int child = std::stoi(ids);
    ::kill(std::stoi(ids.substr(ids.find('\n') + 1)), c.number);
    t.join();
    EXPECT_EQ(r.signal, c.number);
    EXPECT_EQ(r.exitStatus, -1);
    EXPECT_EQ(r.err, "прервано сигналом " + c.name +
                         (c.source ? "; оставлен файл out.typ\n" : "\n"));
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(record("caught"), std::to_string(SIGTERM));
    // The typesetter is gone before it read anything, and so is the empty
    // placeholder.
    errno = 0;
    EXPECT_NE(::kill(child, 0), 0);
    EXPECT_EQ(errno, ESRCH);
    EXPECT_FALSE(testutil::exists(runs_.rec("stdin")));
    std::set<std::string> left;
    if (c.source) left.insert("out.typ");
    EXPECT_EQ(outputs(), left);
    for (const std::string& f : outputs()) {
      EXPECT_EQ(testutil::permissionBits(runs_.work(f)), 0600u);
      fs::remove(runs_.work(f));
    }
  }
}

// The process's state letter in /proc ('S', 'T', 'Z', ...); 0 when gone.
char processState(int pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return 0;
  const std::size_t close = line.rfind(')');
  return close == std::string::npos || close + 2 >= line.size()
             ? 0
             : line[close + 2];
}

// Polls with a bound that only ends a test that fails.
template <class Done>
bool eventually(Done done) {
  const auto start = Clock::now();
  while (!done()) {
    if (Clock::now() - start > std::chrono::seconds(60)) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

// A typesetter that does not end when asked keeps nobody waiting: a second
// signal, or the grace after the first, kills it. One that was stopped is
// continued so that it sees the request.
TEST_F(HostileTest, TypesetterThatWillNotEnd) {
  // Two signals of different numbers, which do not merge while pending;
  // the lower one comes first either way.
  const struct {
    std::string mode;
    std::vector<int> signals;
    bool caught;  // it saw SIGTERM rather than only the kill
  } cases[] = {
      {"ignoreterm,sleep=120000", {SIGTERM}, false},
      {"ignoreterm,sleep=120000", {SIGINT, SIGTERM}, false},
      {"trap,stop,sleep=120000", {SIGTERM}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode + " " + std::to_string(c.signals.size()));
    setFake(c.mode);
    fs::remove(runs_.rec("ids"));
    fs::remove(runs_.rec("caught"));
    testutil::ProcessResult r;
    std::thread t([&] { r = run({"-count", "3"}); });
    const std::string ids = awaitRecord("ids");
    ASSERT_FALSE(ids.empty());
    const int child = std::stoi(ids);
    const int program = std::stoi(ids.substr(ids.find('\n') + 1));
    if (c.mode.find("stop") != std::string::npos) {
      EXPECT_TRUE(eventually([&] { return processState(child) == 'T'; }));
    }
    for (const int sig : c.signals) ::kill(program, sig);
    t.join();
    EXPECT_EQ(r.signal, c.signals[0]);
    EXPECT_EQ(r.err, std::string("прервано сигналом ") +
                         (c.signals[0] == SIGINT ? "SIGINT" : "SIGTERM") +
                         "\n");
    EXPECT_EQ(testutil::exists(runs_.rec("caught")), c.caught);
    errno = 0;
    EXPECT_NE(::kill(child, 0), 0);
    EXPECT_EQ(outputs(), std::set<std::string>{});
  }
}

// A typesetter that starts the real work as a process of its own: whether it
// waits for it, leaves it behind or is asked to end, that process goes when
// the typesetter has ended, before it could write a booklet nobody reports.
TEST_F(HostileTest, WhatTheTypesetterStartedGoesWithIt) {
  const struct {
    std::string mode;
    bool signal;
    int status;
    std::string err;
  } cases[] = {
      {"grandchild=3000,trap,sleep=120000", true, -1,
       "прервано сигналом SIGTERM\n"},
      {"grandchild=3000,nopdf", false, 1,
       "typst завершился успешно, но файл out.pdf не создан\n"},
      {"grandchild=3000", false, 0, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    setFake(c.mode);
    for (const char* name : {"ids", "grandchild", "late"}) {
      fs::remove(runs_.rec(name));
    }
    testutil::ProcessResult r;
    std::thread t([&] { r = run({"-count", "40"}); });
    const std::string ids = awaitRecord("ids");
    ASSERT_FALSE(ids.empty());
    if (c.signal) {
      ASSERT_FALSE(awaitRecord("grandchild").empty());
      ::kill(std::stoi(ids.substr(ids.find('\n') + 1)), SIGTERM);
    }
    t.join();
    EXPECT_EQ(r.exitStatus, c.status);
    EXPECT_EQ(r.err, c.err);
    const int grandchild = std::stoi(record("grandchild"));
    // Left alone it would write the PDF and then record that it did.
    EXPECT_TRUE(eventually([&] {
      const char state = processState(grandchild);
      return state == 0 || state == 'Z' || state == 'X';
    }));
    EXPECT_FALSE(testutil::exists(runs_.rec("late")));
    for (const std::string& f : outputs()) fs::remove(runs_.work(f));
  }
}

// An ending signal outside the typesetter's run: while the names are taken,
// or once the booklet is whole. No empty placeholder stays, a finished
// booklet is protected, and the message names what stays.
TEST_F(HostileTest, SignalsBeforeAndAfterTheTypesetter) {
  const struct {
    std::string mode;
    testutil::EnvChanges env;
    bool source;
    std::string err;
    std::set<std::string> files;
  } cases[] = {
      {"",
       {{"CODEBOOK_TERM_AT_OPEN", "out.pdf"}},
       false,
       "прервано сигналом SIGTERM\n",
       {}},
      {"",
       {{"CODEBOOK_TERM_AT_OPEN", "out.typ"}},
       true,
       "прервано сигналом SIGTERM; оставлен файл out.typ\n",
       {"out.typ"}},
      {"killparent=15",
       {},
       false,
       "прервано сигналом SIGTERM; оставлен файл out.pdf\n",
       {"out.pdf"}},
      {"",
       {{"CODEBOOK_TERM_AT_PROTECT", "1"}},
       false,
       "прервано сигналом SIGTERM; оставлен файл out.pdf\n",
       {"out.pdf"}},
      {"",
       {{"CODEBOOK_TERM_AT_PROTECT", "1"}},
       true,
       "прервано сигналом SIGTERM; оставлены файлы out.pdf, out.typ\n",
       {"out.pdf", "out.typ"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode + (c.source ? " -source" : "") +
                 (c.env.empty() ? "" : " " + c.env.begin()->first));
    setFake(c.mode);
    fs::remove(runs_.rec("stdin"));
    testutil::EnvChanges env = c.env;
    env.emplace_back("LD_PRELOAD", FILE_CALLS);
    env.emplace_back("ASAN_OPTIONS", "verify_asan_link_order=0");
    std::vector<std::string> args = {"-count", "3"};
    if (c.source) args.push_back("-source");
    const auto r = run(args, {}, env);
    EXPECT_EQ(r.signal, SIGTERM);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(outputs(), c.files);
    if (c.files.contains("out.pdf")) {
      EXPECT_EQ(testutil::readFile(runs_.work("out.pdf")),
                fake_typst::pdfStub());
      EXPECT_EQ(testutil::permissionBits(runs_.work("out.pdf")), 0400u);
    }
    for (const std::string& f : outputs()) fs::remove(runs_.work(f));
  }
}

// Success is told only for the file the run reserved, typeset from the
// document it wrote. Another file put in place of either is an error that
// names it, and stays as it is.
TEST_F(HostileTest, SwappedFilesAreNoResult) {
  const bool root = ::geteuid() == 0;
  const struct {
    std::string script;
    bool source;
    std::string err;
  } cases[] = {
      {std::string(kWritePdf) + "cp \"$pdf\" new; mv new \"$pdf\"\n", false,
       "файл out.pdf подменен: это не файл, который создала программа; он "
       "оставлен как есть\n"},
      {"printf '#let codes = (\"0000\",)' > new; mv new \"$2\"\n" +
           std::string(kWritePdf),
       true,
       "файл out.typ подменен: это не документ, который составила "
       "программа; файл out.pdf оставлен как есть\n"},
      {"printf x >> \"$2\"\n" + std::string(kWritePdf), true,
       "файл out.typ подменен: это не документ, который составила "
       "программа; файл out.pdf оставлен как есть\n"},
      {root ? std::string(kWritePdf) + "chown 65534 \"$pdf\"\n" : "", false,
       "файл out.pdf подменен: это не файл, который создала программа; он "
       "оставлен как есть\n"},
  };
  for (const auto& c : cases) {
    if (c.script.empty()) continue;
    SCOPED_TRACE(c.script);
    setScript(c.script);
    std::vector<std::string> args = {"-count", "3"};
    if (c.source) args.push_back("-source");
    const auto r = run(args);
    EXPECT_EQ(r.exitStatus, 1);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(testutil::permissionBits(runs_.work("out.pdf")), 0400u);
    for (const std::string& f : outputs()) fs::remove(runs_.work(f));
  }
}

// The run's own booklet that cannot be made read-only is still its result:
// one line says so, and the final message follows.
TEST_F(HostileTest, OwnBookletThatCannotBeProtected) {
  setFake("");
  const auto r = run({"-count", "40"}, {},
                     {{"LD_PRELOAD", FILE_CALLS},
                      {"ASAN_OPTIONS", "verify_asan_link_order=0"},
                      {"CODEBOOK_FAIL_PROTECT", "1"}});
  EXPECT_EQ(r.exitStatus, 0);
  EXPECT_EQ(r.err, "chmod out.pdf: Operation not permitted\n");
  EXPECT_EQ(r.out, kSaved + "out.pdf\n"s);
}

// Where another user may write without the sticky bit, or owns the
// directory, nothing there could be proven the program's own: the run ends
// before a code is drawn (the failing random source is never asked).
TEST_F(HostileTest, DirectoryOthersCanWriteIsRefused) {
  const bool root = ::geteuid() == 0;
  setFake("");
  const std::string dir = runs_.work("shared");
  const std::string below = dir + "/mine";
  const struct {
    unsigned mode;
    bool foreign;  // owned by another user
    std::string output;
    std::string refused;  // the directory named; empty when the run goes on
  } cases[] = {
      {0777, false, "shared/x", dir},
      {0775, false, "shared/x", dir},
      {01777, false, "shared/x", ""},
      {0755, false, "shared/x", ""},
      {0777, false, "shared/mine/x", dir},
      {0755, true, "shared/x", root ? dir : ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.output + " " + std::to_string(c.mode) +
                 (c.foreign ? " foreign" : ""));
    fs::create_directories(below);
    fs::permissions(dir, fs::perms(c.mode));
    if (root) {
      ASSERT_EQ(::chown(dir.c_str(), c.foreign ? 65534 : 0, 0), 0);
    }
    for (const bool failingRandom : {true, false}) {
      if (failingRandom && c.refused.empty()) continue;
      testutil::EnvChanges env;
      if (failingRandom) {
        env = {{"LD_PRELOAD", FAILING_GETRANDOM},
               {"ASAN_OPTIONS", "verify_asan_link_order=0"}};
      }
      const auto r = run({"-count", "3", "-output", c.output}, {}, env);
      if (c.refused.empty()) {
        EXPECT_EQ(r.exitStatus, 0) << r.err;
        continue;
      }
      EXPECT_EQ(r.exitStatus, 1);
      EXPECT_EQ(r.err, "в каталог " + fs::canonical(c.refused).string() +
                           " могут писать другие пользователи, и результат "
                           "там могут подменить; укажите в -output другой "
                           "каталог\n");
    }
    fs::permissions(dir, fs::perms(0755));
    fs::remove_all(dir);
  }
}

// Whether the process is gone or only waits to be reaped by whoever
// inherited it.
bool ended(int pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return true;
  const std::size_t close = line.rfind(')');
  return close == std::string::npos || close + 2 >= line.size() ||
         line[close + 2] == 'Z' || line[close + 2] == 'X';
}

// SIGKILL reaches no handler to forward it; on Linux the typesetter gets a
// SIGKILL of its own once the program is gone.
TEST_F(HostileTest, TypesetterDiesWithTheProgram) {
  if (std::string_view(POSIX_CALLS) != "linux") {
    GTEST_SKIP() << "only Linux has a parent-death signal";
  }
  setFake("sleep=120000");
  testutil::ProcessResult r;
  std::thread t([&] { r = run({"-count", "3"}); });
  const std::string ids = awaitRecord("ids");
  ASSERT_FALSE(ids.empty());
  const int child = std::stoi(ids);
  ::kill(std::stoi(ids.substr(ids.find('\n') + 1)), SIGKILL);
  t.join();
  EXPECT_EQ(r.signal, SIGKILL);
  // The bound only ends a test that fails; the typesetter's sleep is twice
  // as long.
  const auto start = Clock::now();
  while (!ended(child) && Clock::now() - start < std::chrono::seconds(60)) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_TRUE(ended(child));
  EXPECT_FALSE(testutil::exists(runs_.rec("stdin")));
  if (!ended(child)) ::kill(child, SIGKILL);
}

// An inherited setting must not cost the run: ignored SIGCHLD would let the
// system reap the typesetter before its status is read.
TEST_F(HostileTest, InheritedSignalSettings) {
  setFake("");
  const std::vector<std::string> wrappers[] = {
      {"/usr/bin/env", "--ignore-signal=CHLD"},
      {"/usr/bin/env", "--block-signal=CHLD"},
  };
  for (const auto& wrapper : wrappers) {
    SCOPED_TRACE(wrapper[1]);
    const auto r = run({"-count", "3"}, wrapper);
    EXPECT_EQ(r.exitStatus, 0) << r.err;
    EXPECT_EQ(r.out, savedAs("out.pdf"));
    EXPECT_EQ(testutil::permissionBits(runs_.work("out.pdf")), 0400u);
    fs::remove(runs_.work("out.pdf"));
  }
}

TEST_F(HostileTest, TemplatesThatCannotBeHeld) {
  setFake("");
  { std::ofstream sparse(runs_.work("huge.typ")); }
  fs::resize_file(runs_.work("huge.typ"), std::uintmax_t{100} << 30);
  fs::create_directory(runs_.work("dir.typ"));
  // Memory the program would need past its own size if it read any of
  // these whole; sanitizers reserve far more address space than that.
  std::vector<std::string> limit;
  if (!testutil::sanitized()) limit = {"/usr/bin/prlimit", "--as=268435456"};
  const struct {
    std::string doc;
    std::string err;
  } cases[] = {
      {"/dev/zero",
       "шаблон /dev/zero не является обычным файлом или каналом\n"},
      {"dir.typ", "шаблон dir.typ не является обычным файлом или каналом\n"},
      {"huge.typ", "шаблон huge.typ больше предела в 16 МиБ\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.doc);
    const auto r = run({"-doc", c.doc, "-count", "3"}, limit);
    EXPECT_EQ(r.exitStatus, 1);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(outputs(), (std::set<std::string>{"dir.typ", "huge.typ"}));
  }
  // A pipe is read up to the limit and no further.
  const auto endless =
      runShell("cat /dev/zero | \"$@\"", {"-doc", "/dev/stdin", "-count", "3"});
  EXPECT_EQ(endless.exitStatus, 1);
  EXPECT_EQ(endless.err, "шаблон /dev/stdin больше предела в 16 МиБ\n");
  const auto piped =
      runShell("cat t.typ | \"$@\"", {"-doc", "/dev/stdin", "-count", "3"});
  EXPECT_EQ(piped.exitStatus, 0) << piped.err;
  EXPECT_EQ(piped.out, savedAs("out.pdf"));
}

// The typesetter ends but a process it started keeps its input open and
// reads nothing: the run ends with the typesetter all the same. The document
// is larger than a pipe holds, so a program that fed on until the input
// closed would wait for that process; it is still there when the run is
// over. (Its minute only bounds a run that waits wrongly.)
TEST_F(HostileTest, BackgroundChildHoldingTheInput) {
  setFake("hold=60,closein");
  const auto r = run({"-count", "20000", "-len", "8"});
  const int holder = std::stoi(record("holder"));
  errno = 0;
  EXPECT_EQ(::kill(holder, 0), 0) << "the run waited for the background child";
  ::kill(holder, SIGKILL);
  EXPECT_EQ(r.exitStatus, 0) << r.err;
  EXPECT_EQ(r.out, savedAs("out.pdf"));
}

// Nobody learns the name from a final message that cannot be written: that
// is an error, and the PDF stays.
TEST_F(HostileTest, FinalMessageThatCannotBeWritten) {
  setFake("");
  const struct {
    std::string redirect;
    std::string cause;
  } cases[] = {
      {">/dev/full", "No space left on device"},
      {">&-", "Bad file descriptor"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.redirect);
    const auto r = runShell("exec \"$@\" " + c.redirect, {"-count", "3"});
    EXPECT_EQ(r.exitStatus, 1);
    EXPECT_EQ(r.err,
              "файл out.pdf сохранен, но сообщить об этом не удалось: "
              "write stdout: " +
                  c.cause + "\n");
    EXPECT_EQ(testutil::permissionBits(runs_.work("out.pdf")), 0400u);
    fs::remove(runs_.work("out.pdf"));
  }
}

TEST_F(HostileTest, OutputNames) {
  setFake("");
  fs::create_directory(runs_.work("sub"));
  const struct {
    std::vector<std::string> args;
    int status;
    std::string out;
    std::string err;
    std::string typesetterArgs;  // empty when it must not run
    std::set<std::string> files;
  } cases[] = {
      {{"-output", ""},
       1,
       "",
       "имя результата \"\" не оканчивается именем файла\n",
       "",
       {}},
      {{"-output", "", "-source"},
       1,
       "",
       "имя результата \"\" не оканчивается именем файла\n",
       "",
       {}},
      {{"-output", "sub/", "-source"},
       1,
       "",
       "имя результата \"sub/\" не оканчивается именем файла\n",
       "",
       {}},
      {{"-output", "-x"},
       0,
       savedAs("-x.pdf"),
       "",
       "compile\0-\0./-x.pdf\0"s,
       {"-x.pdf"}},
      {{"-output", "-x", "-source"},
       0,
       savedAs("-x_1.pdf"),
       "",
       "compile\0./-x_1.typ\0"s,
       {"-x.pdf", "-x_1.pdf", "-x_1.typ"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args[1] + (c.args.size() > 2 ? " -source" : ""));
    fs::remove(runs_.rec("args"));
    const auto r = run(c.args);
    EXPECT_EQ(r.exitStatus, c.status);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(testutil::exists(runs_.rec("args")), !c.typesetterArgs.empty());
    if (!c.typesetterArgs.empty()) {
      EXPECT_EQ(record("args"), c.typesetterArgs);
    }
    std::set<std::string> files = c.files;
    files.insert("sub");
    EXPECT_EQ(outputs(), files);
    EXPECT_TRUE(fs::is_empty(runs_.work("sub")));
  }
}

// The same name reaches the typesetter as the user typed it, once each
// invalid byte has become U+FFFD, so that the document stays UTF-8.
TEST_F(HostileTest, NameBytesThatAreNoUtf8) {
  setFake("");
  const auto r = run({"-count", "1", "-name", "\xcf\xe5\xf2\xff,Ан\xd0"});
  ASSERT_EQ(r.exitStatus, 0) << r.err;
  const std::string doc = record("stdin");
  EXPECT_NE(doc.find("#let name1 = \"\uFFFD\uFFFD\uFFFD\uFFFD\"\n"),
            std::string::npos)
      << doc;
  EXPECT_NE(doc.find("#let name2 = \"Ан\uFFFD\"\n"), std::string::npos) << doc;
}

// With the real typesetter, when there is one: the booklet is made and its
// heading shows a replacement character for each broken byte.
TEST(HostileTypstRun, NameBytesThatAreNoUtf8) {
  if (auto why = testutil::missing({"typst", "pdftotext"}))
    GTEST_SKIP() << *why;
  testutil::TempDir dir;
  fs::copy_file(fs::path(CODEBOOK_SOURCE_DIR) / "dravelinA7.typ",
                dir / "dravelinA7.typ");
  const auto r = testutil::runProcess(
      {CODEBOOK_BIN, "-count", "3", "-name", "\xcf\xe5\xf2\xff,Ан"},
      dir.path());
  ASSERT_EQ(r.exitStatus, 0) << r.err;
  EXPECT_EQ(r.out, savedAs("out.pdf"));
  const std::string text = pdf::tool(dir.path(), {"pdftotext", "out.pdf", "-"});
  // The default template lists the names apart, as "one, two".
  EXPECT_NE(text.find("\uFFFD\uFFFD\uFFFD\uFFFD, Ан"), std::string::npos)
      << text;
}

// A short draw shows no progress, on a terminal or not; how a long one
// shows it is a matter of the clock (progress_test.cc).
TEST_F(HostileTest, ShortDrawPrintsNoProgress) {
  const std::string command = CODEBOOK_BIN + " -doc absent.typ -count 1000"s;
  const auto terminal = testutil::runProcess(
      {"/usr/bin/script", "-qec", command, "/dev/null"}, runs_.work(""));
  EXPECT_EQ(terminal.out, "open absent.typ: No such file or directory\r\n");
  const auto file = run({"-doc", "absent.typ", "-count", "1000"});
  EXPECT_EQ(file.err, "open absent.typ: No such file or directory\n");
}

}  // namespace
}  // namespace codebook
