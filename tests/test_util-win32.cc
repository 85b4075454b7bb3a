/*
 * Carries out the system-specific helpers through wide Win32 calls, widening UTF-8 text on the way
 * in and narrowing it on the way out. The main path starts a child with its output redirected to
 * scratch files, waits for it and reads them back. Environment changes are made to this process
 * itself just before the start, because the child inherits them from there.
 */
#include <windows.h>

#include <filesystem>
#include <memory>

#include "src/platform/win32.h"
#include "tests/test_util.h"

namespace codebook::testutil {

using platform::win32::narrow;
using platform::win32::widen;

std::string binaryDir() {
  wchar_t buffer[MAX_PATH];
  const DWORD n = GetModuleFileNameW(nullptr, buffer, MAX_PATH);
  return narrow(
      std::filesystem::path(std::wstring(buffer, n)).parent_path().wstring());
}

std::string codebookPath() { return binaryDir() + "\\codebook.exe"; }

void installFakeTypst(const std::string& dir) {
  // The old copy goes first because removeFile clears the read-only attribute, which would make
  // overwriting fail.
  removeFile(dir + "\\typst.exe");
  copyFile(binaryDir() + "\\fake_typst.exe", dir + "\\typst.exe");
}

bool isReadOnly(const std::string& path) {
  const DWORD attributes = GetFileAttributesW(widen(path).c_str());
  // The expectation does not stop the function, and INVALID_FILE_ATTRIBUTES has every bit set, so
  // without the second check a missing file would count as read-only.
  EXPECT_NE(attributes, INVALID_FILE_ATTRIBUTES) << path;
  return attributes != INVALID_FILE_ATTRIBUTES &&
         (attributes & FILE_ATTRIBUTE_READONLY) != 0;
}

std::optional<std::string> variable(const std::string& name) {
  return platform::win32::environmentVariable(name);
}

void setVariable(const std::string& name,
                 const std::optional<std::string>& value) {
  SetEnvironmentVariableW(widen(name).c_str(),
                          value ? widen(*value).c_str() : nullptr);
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

  // ScopedEnv can be neither copied nor moved, so the vector holds pointers.
  std::vector<std::unique_ptr<ScopedEnv>> changed;
  for (const auto& [name, value] : env) {
    changed.push_back(std::make_unique<ScopedEnv>(name, value));
  }
  std::vector<std::wstring> args;
  for (const std::string& arg : argv) args.push_back(widen(arg));
  // CreateProcessW may write into its command line, so it gets a mutable buffer.
  std::wstring line = platform::win32::commandLine(args);
  line.push_back(L'\0');

  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = in;
  startup.hStdOutput = out;
  startup.hStdError = err;
  PROCESS_INFORMATION process{};
  const BOOL started =
      CreateProcessW(args[0].c_str(), line.data(), nullptr, nullptr, TRUE,
                     CREATE_UNICODE_ENVIRONMENT, nullptr, widen(cwd).c_str(),
                     &startup, &process);
  // Read at once, since restoring variables and closing handles can replace the last error.
  const DWORD startError = GetLastError();
  changed.clear();
  CloseHandle(in);
  CloseHandle(out);
  CloseHandle(err);

  ProcessResult result;
  if (!started) {
    ADD_FAILURE() << "CreateProcess " << argv[0] << ": "
                  << platform::win32::systemMessage(startError);
    return result;
  }
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD status = 0;
  GetExitCodeProcess(process.hProcess, &status);
  // The unsigned DWORD widens without a sign: 0xFFFFFFFF becomes 4294967295, so only a failed
  // start leaves -1 here.
  result.exitStatus = status;
  CloseHandle(process.hProcess);
  CloseHandle(process.hThread);
  result.out = readFile(capture / "out");
  result.err = readFile(capture / "err");
  return result;
}

}  // namespace codebook::testutil
