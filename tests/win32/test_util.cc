/*
 * Wraps the wide Win32 calls for the tests: names come in as UTF-8 and are widened on the way to
 * the system. The working directory and the environment are changed for this whole process and put
 * back by destructors. runProcess builds on that: it sets the variables, starts the child, which
 * inherits them, and restores them before it waits. Since all threads share this state, calls that
 * change it must not overlap.
 */
#include "test_util.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "platform/win32.h"

namespace testutil {
namespace {

namespace fs = std::filesystem;
using platform::win32::narrow;
using platform::win32::widen;

fs::path pathOf(const std::string& utf8) { return fs::path(widen(utf8)); }

// The first call gives the size with the closing NUL, the second the length without it: for "abc"
// 4, then 3. A variable set to nothing gives 1 at first, so it stays distinct from an unset one.
std::optional<std::wstring> variable(const std::wstring& name) {
  const DWORD n = GetEnvironmentVariableW(name.c_str(), nullptr, 0);
  if (n == 0) return std::nullopt;
  std::wstring value(n, L'\0');
  value.resize(GetEnvironmentVariableW(name.c_str(), value.data(), n));
  return value;
}

// Windows won't delete a read-only file, so this must run before remove_all. Errors go to ec,
// since a destructor calls this and must not throw.
void clearReadOnly(const fs::path& root) {
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(root, ec);
       it != fs::recursive_directory_iterator(); it.increment(ec)) {
    SetFileAttributesW(it->path().c_str(), FILE_ATTRIBUTE_NORMAL);
  }
}

}  // namespace

TempDir::TempDir() {
  const fs::path base = fs::temp_directory_path();
  // CreateDirectoryW fails on an existing folder, so success means that this call made it; a taken
  // name moves on to n + 1. Other errors would likely repeat for each n, so they end the loop.
  for (unsigned n = GetTickCount() ^ GetCurrentProcessId();; ++n) {
    const fs::path candidate = base / ("codebook-test-" + std::to_string(n));
    if (CreateDirectoryW(candidate.c_str(), nullptr)) {
      path_ = narrow(candidate.wstring());
      return;
    }
    if (GetLastError() != ERROR_ALREADY_EXISTS) {
      ADD_FAILURE() << "cannot create a scratch folder";
      return;
    }
  }
}

TempDir::~TempDir() {
  clearReadOnly(pathOf(path_));
  std::error_code ignored;
  fs::remove_all(pathOf(path_), ignored);
}

std::string TempDir::operator/(std::string_view name) const {
  return path_ + "\\" + std::string(name);
}

std::string binaryDir() {
  wchar_t buffer[MAX_PATH];
  const DWORD n = GetModuleFileNameW(nullptr, buffer, MAX_PATH);
  return narrow(fs::path(std::wstring(buffer, n)).parent_path().wstring());
}

void makeDir(const std::string& path) { fs::create_directories(pathOf(path)); }

void writeFile(const std::string& path, std::string_view data) {
  std::ofstream(pathOf(path), std::ios::binary | std::ios::trunc)
      .write(data.data(), static_cast<std::streamsize>(data.size()));
}

std::string readFile(const std::string& path) {
  std::ifstream in(pathOf(path), std::ios::binary);
  if (!in) {
    ADD_FAILURE() << "cannot read " << path;
    return {};
  }
  std::ostringstream data;
  data << in.rdbuf();
  return data.str();
}

bool exists(const std::string& path) {
  return GetFileAttributesW(widen(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool isReadOnly(const std::string& path) {
  const DWORD attributes = GetFileAttributesW(widen(path).c_str());
  EXPECT_NE(attributes, INVALID_FILE_ATTRIBUTES) << path;
  // INVALID_FILE_ATTRIBUTES has all bits set, so without the first test a missing file would pass
  // as read-only.
  return attributes != INVALID_FILE_ATTRIBUTES &&
         (attributes & FILE_ATTRIBUTE_READONLY) != 0;
}

void copyFile(const std::string& from, const std::string& to) {
  if (!CopyFileW(widen(from).c_str(), widen(to).c_str(), FALSE)) {
    ADD_FAILURE() << "CopyFile " << from << " " << to << ": " << GetLastError();
  }
}

void removeFile(const std::string& path) {
  const std::wstring wide = widen(path);
  SetFileAttributesW(wide.c_str(), FILE_ATTRIBUTE_NORMAL);
  DeleteFileW(wide.c_str());
}

ScopedCwd::ScopedCwd(const std::string& dir)
    : old_(fs::current_path().wstring()) {
  if (!SetCurrentDirectoryW(widen(dir).c_str())) {
    ADD_FAILURE() << "cannot enter " << dir;
  }
}

ScopedCwd::~ScopedCwd() { SetCurrentDirectoryW(old_.c_str()); }

// old_ is read through name_, so name_ must be declared before it; both are set before the
// variable changes.
ScopedEnv::ScopedEnv(std::string name, const std::optional<std::string>& value)
    : name_(widen(name)), old_(variable(name_)) {
  SetEnvironmentVariableW(name_.c_str(),
                          value ? widen(*value).c_str() : nullptr);
}

ScopedEnv::~ScopedEnv() {
  SetEnvironmentVariableW(name_.c_str(), old_ ? old_->c_str() : nullptr);
}

ProcessResult runProcess(const std::vector<std::string>& argv,
                         const std::string& cwd, const EnvChanges& env) {
  // Output goes to files rather than pipes: nothing to drain while waiting.
  TempDir capture;
  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  const auto open = [&](const std::string& path, bool write) {
    return CreateFileW(widen(path).c_str(),
                       write ? GENERIC_WRITE : GENERIC_READ,
                       FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                       write ? CREATE_ALWAYS : OPEN_EXISTING, 0, nullptr);
  };
  const HANDLE in = open("NUL", false);
  const HANDLE out = open(capture / "out", true);
  const HANDLE err = open(capture / "err", true);

  std::vector<std::unique_ptr<ScopedEnv>> changed;
  for (const auto& [name, value] : env) {
    changed.push_back(std::make_unique<ScopedEnv>(name, value));
  }
  std::vector<std::wstring> args;
  for (const std::string& arg : argv) args.push_back(widen(arg));
  // CreateProcessW may write into this buffer, so it is a mutable string with its own closing NUL.
  std::wstring line = platform::win32::commandLine(args);
  line.push_back(L'\0');

  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = in;
  startup.hStdOutput = out;
  startup.hStdError = err;
  PROCESS_INFORMATION process{};
  // The null environment pointer hands on this process's environment, so the changes above must be
  // in force at this call. Afterwards the child has its own copy.
  const BOOL started =
      CreateProcessW(args[0].c_str(), line.data(), nullptr, nullptr, TRUE,
                     CREATE_UNICODE_ENVIRONMENT, nullptr, widen(cwd).c_str(),
                     &startup, &process);
  // Saved at once: the clean-up below makes system calls that can overwrite the last error.
  const DWORD startError = GetLastError();
  changed.clear();
  CloseHandle(in);
  CloseHandle(out);
  CloseHandle(err);

  ProcessResult result;
  // A failed start leaves exitStatus at 0, so only the recorded failure tells it from a good run.
  if (!started) {
    ADD_FAILURE() << "CreateProcess " << argv[0] << ": "
                  << platform::win32::systemMessage(startError);
    return result;
  }
  WaitForSingleObject(process.hProcess, INFINITE);
  GetExitCodeProcess(process.hProcess, &result.exitStatus);
  CloseHandle(process.hProcess);
  CloseHandle(process.hThread);
  result.out = readFile(capture / "out");
  result.err = readFile(capture / "err");
  return result;
}

}  // namespace testutil
