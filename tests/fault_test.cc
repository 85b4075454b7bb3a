// Faults injected into real runs of the program: a broken random source, a
// wait that fails while the typesetter is fed, a file-size limit while the
// source is written, a slow typesetter, two runs racing for the same output
// names, too little memory, and every allocation and file call failing in
// turn.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "tests/fake_typst/fake_typst.h"
#include "tests/golden.h"
#include "tests/test_util.h"

namespace codebook {
namespace {

class FaultTest : public testing::Test {
 protected:
  FaultTest() {
    testutil::writeFile(runs_.work("t.typ"), testutil::kSmallTemplate);
  }

  // The stand-in typesetter makes its PDF of the document it got; mode adds
  // to that.
  testutil::ProcessResult run(std::vector<std::string> args,
                              const testutil::EnvChanges& env = {},
                              const std::string& mode = "") const {
    args.insert(args.begin(), {"-doc", "t.typ"});
    testutil::EnvChanges all = {{"CODEBOOK_FAKE_MODE", "echo," + mode}};
    all.insert(all.end(), env.begin(), env.end());
    return runs_.runProgram(args, all);
  }

  testutil::ProgramRuns runs_;
};

TEST_F(FaultTest, FailingRandomSourceEndsTheRunFirst) {
  // The template named does not exist: had it been read, the error would
  // say so instead.
  const auto r = run({"-doc", "absent.typ", "-count", "3"},
                     {{"LD_PRELOAD", FAILING_GETRANDOM},
                      {"ASAN_OPTIONS", "verify_asan_link_order=0"}});
  EXPECT_EQ(r.exitStatus, 1);
  EXPECT_EQ(r.err, RANDOM_CALL ": Input/output error\n");
  EXPECT_EQ(r.out, "");
  EXPECT_FALSE(testutil::exists(runs_.work("out.pdf")));
  EXPECT_FALSE(runs_.recorded("args"));
}

// The program cannot wait to feed the typesetter: the typesetter got only
// part of the document, so its success is no success of the run. Its own
// failure comes first.
TEST_F(FaultTest, FailedWaitWhileFeedingIsAFailure) {
  const struct {
    std::string mode;
    std::string err;
  } cases[] = {
      {"", "write |typst: poll: Cannot allocate memory\n"},
      {"fail=3", "exit status 3\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    const auto r = run({"-count", "3", "-source=false"},
                       {{"LD_PRELOAD", FAILING_POLL},
                        {"ASAN_OPTIONS", "verify_asan_link_order=0"}},
                       c.mode);
    EXPECT_EQ(r.exitStatus, 1);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.out, "");
  }
}

TEST_F(FaultTest, FileSizeLimitWhileWritingTheSource) {
  const auto r = runs_.run({"/usr/bin/prlimit", "--fsize=2048", CODEBOOK_BIN,
                            "-doc", "t.typ", "-count", "1000", "-source"});
  EXPECT_EQ(r.exitStatus, 1);
  EXPECT_EQ(r.err, "write out.typ: File too large\n");
  EXPECT_EQ(r.out, "");
  EXPECT_FALSE(testutil::exists(runs_.work("out.pdf")));
  // Part of the document is no source anyone can use, and holds codes.
  EXPECT_FALSE(testutil::exists(runs_.work("out.typ")));
}

TEST_F(FaultTest, SlowTypesetterGetsTheWholeDocument) {
  // The pipe fills long before the child starts reading.
  const auto r =
      run({"-count", "20000", "-len", "8", "-source=false"}, {}, "sleep=1000");
  ASSERT_EQ(r.exitStatus, 0) << r.err;
  const std::string got = runs_.record("stdin");
  std::size_t codes = 0;
  for (std::size_t at = 0; (at = got.find("\",", at)) != got.npos; ++at) {
    ++codes;
  }
  EXPECT_EQ(codes, 20000u);
  EXPECT_NE(got.find("#codes.join()\n"), got.npos);
}

// The two typesetters wait for each other (meet=2): the runs overlap,
// whatever the machine's load.
TEST_F(FaultTest, RacingRunsNeverShareASourceFile) {
  testutil::ProcessResult a, b;
  std::thread ta([&] { a = run({"-source", "-count", "2000"}, {}, "meet=2"); });
  std::thread tb([&] { b = run({"-source", "-count", "2000"}, {}, "meet=2"); });
  ta.join();
  tb.join();
  // Each run takes a pair of its own, however the two interleave.
  EXPECT_EQ(a.exitStatus, 0) << a.err;
  EXPECT_EQ(b.exitStatus, 0) << b.err;
  EXPECT_NE(a.out, b.out);
  // Every source is one whole document, the one its PDF was made from.
  for (const char* base : {"out", "out_1"}) {
    const std::string typ = runs_.work(std::string(base) + ".typ");
    const std::string source = testutil::readFile(typ);
    EXPECT_EQ(source.find("/* codes */"), source.rfind("/* codes */"));
    EXPECT_EQ(testutil::readFile(runs_.work(std::string(base) + ".pdf")),
              fake_typst::pdfStub(source));
  }
}

// Whether text is one line the program ends a run with: its own Russian
// words, or a system error ("op path: system message").
bool isOneMessage(const std::string& text) {
  if (text.empty() || text.back() != '\n' ||
      text.find('\n') != text.size() - 1) {
    return false;
  }
  const bool russian = text.find("\xD0") != std::string::npos ||
                       text.find("\xD1") != std::string::npos;
  return russian || text.find(": ") != std::string::npos;
}

// The files in dir, by name.
std::vector<std::string> filesIn(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    names.push_back(entry.path().filename().string());
  }
  return names;
}

// The k-th allocation or the k-th file call of the program fails, for
// k = 1, 2, … until the run gets past the last one and succeeds (SQLite's
// sweep). Every failure ends the run with status 1, one message and nothing
// left in the output's directory; a failure the program can live with (a
// booklet that could not be made read-only) ends it with the booklet named.
// The stand-in typesetter stands for Typst, whose own failures other tests
// play: the sweep is about the program's calls, and it takes one run per
// call.
TEST_F(FaultTest, EveryFailingCallInTurn) {
  // A run of these options makes some 250 allocations and 50 file calls; the
  // bound is ten times that, and only ends a sweep that something keeps from
  // ever succeeding (a call that fails every time once counted past).
  constexpr int kMaxCalls = 3000;
  testutil::writeFile(runs_.work("t.typ"), testutil::kNamedTemplate);
  const struct {
    std::string name;
    std::string library;
    std::string variable;  // CODEBOOK_FAIL_{name}_AT and _COUNT
    std::vector<std::string> args;
  } sweeps[] = {
      {"allocation",
       FAILING_MALLOC,
       "CODEBOOK_FAIL_ALLOC",
       {"-count", "3", "-name", "Анна"}},
      {"allocation, source kept",
       FAILING_MALLOC,
       "CODEBOOK_FAIL_ALLOC",
       {"-count", "3", "-source"}},
      {"file call",
       FILE_CALLS,
       "CODEBOOK_FAIL_FILE_CALL",
       {"-count", "3", "-name", "Анна"}},
      {"file call, source kept",
       FILE_CALLS,
       "CODEBOOK_FAIL_FILE_CALL",
       {"-count", "3", "-source"}},
  };
  for (const auto& sweep : sweeps) {
    if (sweep.library == FAILING_MALLOC && testutil::sanitized()) continue;
    SCOPED_TRACE(sweep.name);
    const bool isSource = std::ranges::count(sweep.args, "-source") != 0;
    const std::string countFile = runs_ / "calls";
    int failed = 0, tolerated = 0, k = 1;
    std::map<std::string, int> messages;
    for (;; ++k) {
      ASSERT_LE(k, kMaxCalls) << "no run succeeded";
      SCOPED_TRACE("k = " + std::to_string(k));
      const auto r =
          run(sweep.args, {{"LD_PRELOAD", sweep.library},
                           {sweep.variable + "_AT", std::to_string(k)},
                           {sweep.variable + "_COUNT", countFile},
                           {"ASAN_OPTIONS", "verify_asan_link_order=0"}});
      const std::string count = testutil::readFile(countFile);
      testutil::removeFile(countFile);
      const bool reached = std::stoi(count) >= k;
      if (r.exitStatus == 0) {
        // A name whose query failed is passed over for the next one.
        const std::string saved = kSaved;
        ASSERT_TRUE(r.out.starts_with(saved) && r.out.ends_with(".pdf\n"))
            << r.out;
        const std::string pdf =
            r.out.substr(saved.size(), r.out.size() - saved.size() - 1);
        EXPECT_TRUE(testutil::exists(runs_.work(pdf)));
        for (const std::string& name : filesIn(runs_.work(""))) {
          if (name != "t.typ") testutil::removeFile(runs_.work(name));
        }
        if (!reached) break;
        ++tolerated;
        ++messages[r.err.empty() ? "(none)\n" : r.err];
        continue;
      }
      ++failed;
      ++messages[r.err];
      EXPECT_EQ(r.exitStatus, 1) << r.err;
      EXPECT_TRUE(isOneMessage(r.err)) << r.err;
      EXPECT_EQ(r.out, "");
      // Where the typesetter seems missing (a query on the way failed), the
      // source stays to be typeset later, as without a typesetter.
      std::vector<std::string> left = filesIn(runs_.work(""));
      std::erase(left, "t.typ");
      for (const std::string& name : left) {
        testutil::removeFile(runs_.work(name));
      }
      if (r.err == std::string(kNotFound) + "\n" && isSource) {
        std::erase(left, "out.typ");
      }
      EXPECT_EQ(left, std::vector<std::string>{}) << r.err;
      if (testing::Test::HasFailure()) return;
    }
    std::cout << sweep.name << ": " << k - 1 << " calls, " << failed
              << " runs failed, " << tolerated << " went on\n";
    for (const auto& [message, times] : messages) {
      std::cout << "  " << times << " x " << message;
    }
  }
}

// Every allocation that can be too large for the machine ends the run with
// its own words, before any output file exists. The allocator fails
// allocations from a size on, or the address space is limited.
TEST_F(FaultTest, OutOfMemory) {
  if (testutil::sanitized()) GTEST_SKIP() << "the sanitizers' allocator";
  // A template larger than an allocation may be, though below the limit
  // for templates.
  testutil::writeFile(
      runs_.work("big.typ"),
      testutil::kSmallTemplate + ("// " + std::string(6'000'000, 'x') + "\n"));
  const std::string named =
      testutil::kNamedTemplate + ("// " + std::string(300'000, 'x') + "\n");
  testutil::writeFile(runs_.work("named.typ"), named);
  // The most names -name takes, as long as its bytes allow.
  std::string manyNames = std::string(41, 'x');
  for (int i = 1; i < 24; ++i) manyNames += "," + std::string(41, 'x');
  // Codes and the alphabet line add less than this, the names more.
  const std::string namesFailFrom = std::to_string(named.size() + 1000);
  const struct {
    std::vector<std::string> args;
    std::string failFrom;  // bytes, or "" for the address-space limit
    std::string err;
  } cases[] = {
      {{"-count", "10000000", "-len", "1"},
       "5000000",
       "не хватает памяти для 10000000 символов кодов"},
      // The most codes a run takes, in 256 MiB of address space.
      {{"-count", "268435456", "-len", "1"},
       "",
       "не хватает памяти для 268435456 символов кодов"},
      {{"-doc", "big.typ", "-count", "1"},
       "5000000",
       "не хватает памяти для шаблона big.typ"},
      // Codes of three-byte characters: the document takes half as much
      // again as the codes drawn.
      {{"-alphabet", "中文字", "-count", "20000", "-len", "10"},
       "500000",
       "документ не помещается в память"},
      // The names are written by their filling step, which reports the
      // failure like the others: 24 names of 41 bytes (the most -name
      // holds) add some 1.6 KB to a document that, without them, fits.
      {{"-doc", "named.typ", "-count", "1", "-name", manyNames},
       namesFailFrom,
       "документ не помещается в память"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.err);
    std::vector<std::string> argv = {CODEBOOK_BIN, "-doc", "t.typ"};
    if (c.failFrom.empty()) {
      argv.insert(argv.begin(), {"/usr/bin/prlimit", "--as=268435456"});
    }
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    testutil::EnvChanges env;
    if (!c.failFrom.empty()) {
      env = {{"LD_PRELOAD", FAILING_MALLOC},
             {"CODEBOOK_FAIL_ALLOC_FROM", c.failFrom}};
    }
    const auto r = runs_.run(argv, env);
    EXPECT_EQ(r.exitStatus, 1);
    EXPECT_EQ(r.err, c.err + "\n");
    EXPECT_EQ(r.out, "");
    EXPECT_FALSE(runs_.recorded("args"));
    EXPECT_FALSE(testutil::exists(runs_.work("out.pdf")));
    EXPECT_FALSE(testutil::exists(runs_.work("out.typ")));
  }
}

}  // namespace
}  // namespace codebook
