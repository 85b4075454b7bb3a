// Helpers the tests share: a scratch directory, whole-file access, scoped
// changes of the working directory and the environment, and running a
// program with its output captured.
#ifndef CODEBOOK_TESTS_TEST_UTIL_H_
#define CODEBOOK_TESTS_TEST_UTIL_H_

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace testutil {

// A fresh directory under the system's temporary directory, removed with
// everything in it at the end of the scope.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  std::string operator/(std::string_view name) const;

 private:
  std::string path_;
};

// Creates or replaces the file with exactly these bytes and permission bits.
void writeFile(const std::string& path, std::string_view data,
               unsigned mode = 0644);
// The whole file; an empty text and a test failure when it cannot be read.
std::string readFile(const std::string& path);
bool exists(const std::string& path);  // without following a last link
unsigned permissionBits(const std::string& path);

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
  int exitStatus = -1;  // -1 when a signal ended it
  int signal = 0;
  std::string out;
  std::string err;
};

// Runs argv[0] (a path, no search) with standard input from /dev/null in
// `cwd`. The environment is `env` ("NAME=value" entries) when given, else
// this process's own.
ProcessResult runProcess(
    const std::vector<std::string>& argv, const std::string& cwd = ".",
    const std::optional<std::vector<std::string>>& env = std::nullopt);

}  // namespace testutil

#endif  // CODEBOOK_TESTS_TEST_UTIL_H_
