// Helpers the Windows tests share: a scratch folder, whole-file access with
// UTF-8 names, scoped changes of the working directory and the environment,
// and running a program with its output captured.
#ifndef CODEBOOK_TESTS_WIN32_TEST_UTIL_H_
#define CODEBOOK_TESTS_WIN32_TEST_UTIL_H_

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace testutil {

// A fresh folder under the temporary folder, removed with everything in it
// (read-only files included) at the end of the scope.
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

// The folder holding this test binary, codebook.exe and fake_typst.exe.
std::string binaryDir();

void makeDir(const std::string& path);
// Creates or replaces the file with exactly these bytes.
void writeFile(const std::string& path, std::string_view data);
// The whole file; an empty text and a test failure when it cannot be read.
std::string readFile(const std::string& path);
bool exists(const std::string& path);
bool isReadOnly(const std::string& path);
void copyFile(const std::string& from, const std::string& to);
// Removes a file if it is there, read-only or not.
void removeFile(const std::string& path);

// Runs in the given folder for the rest of the scope.
class ScopedCwd {
 public:
  explicit ScopedCwd(const std::string& dir);
  ~ScopedCwd();
  ScopedCwd(const ScopedCwd&) = delete;
  ScopedCwd& operator=(const ScopedCwd&) = delete;

 private:
  std::wstring old_;
};

// Sets (or, with nullopt, removes) one environment variable for the scope.
class ScopedEnv {
 public:
  ScopedEnv(std::string name, const std::optional<std::string>& value);
  ~ScopedEnv();
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  std::wstring name_;
  std::optional<std::wstring> old_;
};

struct ProcessResult {
  unsigned long exitStatus = 0;
  std::string out;
  std::string err;
};

// Runs argv[0] (a path, no search) with standard input from NUL in `cwd`,
// with these variables changed (nullopt removes one) on top of this
// process's environment.
using EnvChanges =
    std::vector<std::pair<std::string, std::optional<std::string>>>;
ProcessResult runProcess(const std::vector<std::string>& argv,
                         const std::string& cwd, const EnvChanges& env = {});

}  // namespace testutil

#endif  // CODEBOOK_TESTS_WIN32_TEST_UTIL_H_
