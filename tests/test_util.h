// Helpers the tests of both systems share: a scratch directory, whole-file
// access with UTF-8 names, scoped changes of the working directory and the
// environment, the stand-in typesetter, running a program with its output
// captured, and checks on Result values. The portable part is in
// test_util.cc, what each system does its own way in test_util-posix.cc and
// test_util-win32.cc.
#ifndef CODEBOOK_TESTS_TEST_UTIL_H_
#define CODEBOOK_TESTS_TEST_UTIL_H_

#include <gtest/gtest.h>

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/alphabet.h"
#include "base/result.h"

namespace codebook::testutil {

// A fresh directory under the system's temporary directory, removed with
// everything in it (read-only files included) at the end of the scope.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  // The path of name inside, joined with the system's separator.
  std::string operator/(std::string_view name) const;

 private:
  std::string path_;
};

// The directory holding the built program and the stand-in typesetter.
std::string binaryDir();
// The program under test.
std::string codebookPath();

// Puts a copy of the stand-in typesetter (tests/fake_typst) into dir under
// the name the program looks for. Its environment variables
// CODEBOOK_FAKE_RECORD and CODEBOOK_FAKE_MODE say what it does.
void installFakeTypst(const std::string& dir);

void makeDir(const std::string& path);
// Creates or replaces the file with exactly these bytes and, where files
// have them, these permission bits.
void writeFile(const std::string& path, std::string_view data,
               unsigned mode = 0644);
// The whole file; an empty text and a test failure when it cannot be read.
std::string readFile(const std::string& path);
bool exists(const std::string& path);  // without following a last link
void copyFile(const std::string& from, const std::string& to);
// Removes a file if it is there, read-only or not.
void removeFile(const std::string& path);
unsigned permissionBits(const std::string& path);  // POSIX only
bool isReadOnly(const std::string& path);          // Windows only

// Runs in the given directory for the rest of the scope.
class ScopedCwd {
 public:
  explicit ScopedCwd(const std::string& dir);
  ~ScopedCwd();
  ScopedCwd(const ScopedCwd&) = delete;
  ScopedCwd& operator=(const ScopedCwd&) = delete;

 private:
  std::string old_;
};

// The smallest template the program fills: every marker it needs and
// nothing else.
inline constexpr char kSmallTemplate[] =
    "/* columns */ #columns(1)\n"
    "/* codes */ #let codes = ()\n"
    "/* alphabet */\n"
    "#codes.join()\n";

// The same with the two name markers, for runs that pass -name.
inline constexpr char kNamedTemplate[] =
    "/* columns */ #columns(1)\n"
    "/* name */ #let name = \"\"\n"
    "/* codes */ #let codes = ()\n"
    "#align(center)[/* name */ #text(weight: \"bold\")[#name]]\n"
    "/* alphabet */\n"
    "#codes.join()\n";

// The full name of that program as the program itself finds the typesetter
// along PATH (platform::findProgram); empty when it finds none.
std::string findOnPath(const std::string& program);
bool onPath(const std::string& program);

// Why a test cannot run here: the first of these programs that is not on
// PATH, or nullopt when all are. For tests that need the real typesetter,
// poppler or Node.js:
//   if (auto why = testutil::missing({"typst", "pdftotext"}))
//     GTEST_SKIP() << *why;
// Where the tools are promised (kToolsPromised set, as `make test` and CI
// set it, having installed them) the absence is also a failure, so that the
// test cannot pass by skipping; elsewhere it is only a skip. Optional extras
// that nothing installs (the Noto CJK fonts) skip with GTEST_SKIP alone.
std::optional<std::string> missing(
    std::initializer_list<std::string_view> programs);

// The environment variable that promises the tools.
inline constexpr char kToolsPromised[] = "CODEBOOK_REQUIRE_TOOLS";

// A test that runs in a fresh scratch directory of its own.
class InScratchDir : public testing::Test {
 protected:
  TempDir tmp_;
  ScopedCwd cwd_{tmp_.path()};
};

// One environment variable of this process (UTF-8); nullopt when unset.
std::optional<std::string> variable(const std::string& name);
void setVariable(const std::string& name,
                 const std::optional<std::string>& value);

// Sets (or, with nullopt, removes) one environment variable for the scope.
class ScopedEnv {
 public:
  ScopedEnv(std::string name, const std::optional<std::string>& value);
  ~ScopedEnv();
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  std::string name_;
  std::optional<std::string> old_;
};

struct ProcessResult {
  long long exitStatus = -1;  // -1 when a signal ended it
  int signal = 0;
  std::string out;
  std::string err;
};

// Variables changed on top of this process's environment; nullopt removes
// one.
using EnvChanges =
    std::vector<std::pair<std::string, std::optional<std::string>>>;

// Runs argv[0] (a path, no search) with standard input from the null device
// in `cwd`, with `env` applied to this process's environment.
ProcessResult runProcess(const std::vector<std::string>& argv,
                         const std::string& cwd = ".",
                         const EnvChanges& env = {});

// A scratch directory laid out for runs of the built program with the
// stand-in typesetter (tests/fake_typst):
//   bin/   the stand-in, under the name the program looks for; the search
//          path of every run unless a run says otherwise
//   work/  the working directory of every run (under another name when
//          one is given)
//   rec/   what the stand-in records
class ProgramRuns {
 public:
  explicit ProgramRuns(std::string workName = "work");

  // name inside the scratch directory, bin/, work/ or rec/.
  std::string operator/(std::string_view name) const { return tmp_ / name; }
  std::string bin(std::string_view name) const;
  std::string work(std::string_view name) const;
  std::string rec(std::string_view name) const;

  // The stand-in's mode (fake_typst.h) for the runs that follow.
  std::string mode;

  // Runs argv (a path first, e.g. codebookPath()) in work/ with bin/ as
  // PATH and the stand-in's settings, then `env` on top.
  ProcessResult run(const std::vector<std::string>& argv,
                    const EnvChanges& env = {}) const;
  // The same for the program with these arguments.
  ProcessResult runProgram(std::vector<std::string> args,
                           const EnvChanges& env = {}) const;

  // A record of the stand-in, and whether it is there.
  std::string record(std::string_view name) const;
  bool recorded(std::string_view name) const;

 private:
  TempDir tmp_;
  std::string workName_;
};

// Whether this build runs under AddressSanitizer, whose allocator reserves
// far more address space than any limit a test sets, and replaces malloc.
constexpr bool sanitized() {
#if defined(__SANITIZE_ADDRESS__)
  return true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
  return true;
#endif
#endif
  return false;
}

// An alphabet of these characters, made the one way there is: as the
// -alphabet text. They must be distinct and at most kMaxAlphabet.
Alphabet alphabetOf(std::u32string_view characters);

// A success, or a failure that shows the error's message.
template <class T>
testing::AssertionResult isOk(const Result<T>& result) {
  if (result.ok()) return testing::AssertionSuccess();
  return testing::AssertionFailure() << "error: " << result.error().message;
}

}  // namespace codebook::testutil

#define ASSERT_OK(expr) ASSERT_TRUE(::codebook::testutil::isOk(expr))
#define EXPECT_OK(expr) EXPECT_TRUE(::codebook::testutil::isOk(expr))

#endif  // CODEBOOK_TESTS_TEST_UTIL_H_
