#include <windows.h>
// After windows.h, which it needs.
#include <tlhelp32.h>

#include "src/platform/win32.h"
#include "tests/fake_typst/fake_typst.h"

namespace codebook::fake_typst {

using platform::win32::narrow;
using platform::win32::widen;

std::optional<std::string> variable(const char* name) {
  return platform::win32::environmentVariable(name);
}

std::string readInput() {
  const HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
  std::string data;
  char buffer[65536];
  DWORD n = 0;
  while (ReadFile(in, buffer, sizeof buffer, &n, nullptr) && n > 0) {
    data.append(buffer, n);
  }
  return data;
}

void closeInput() { CloseHandle(GetStdHandle(STD_INPUT_HANDLE)); }

void dieBySignal(int) { ExitProcess(3); }

// Another copy of this program that only sleeps, started with the
// inheritable standard input of this one.
std::string holdInputInBackground(unsigned seconds) {
  wchar_t self[MAX_PATH];
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  SetEnvironmentVariableW(L"CODEBOOK_FAKE_RECORD", nullptr);
  SetEnvironmentVariableW(
      L"CODEBOOK_FAKE_MODE",
      widen("sleep=" + std::to_string(seconds * 1000) + ",exit=0").c_str());
  std::wstring line = L"typst";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
  startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(self, line.data(), nullptr, nullptr, TRUE, 0, nullptr,
                      nullptr, &startup, &process)) {
    return {};
  }
  CloseHandle(process.hProcess);
  CloseHandle(process.hThread);
  return std::to_string(process.dwProcessId);
}

std::string commandLine() { return narrow(GetCommandLineW()); }

std::string environment() {
  std::string out;
  if (wchar_t* block = GetEnvironmentStringsW()) {
    for (const wchar_t* at = block; *at != L'\0'; at += wcslen(at) + 1)
      out += narrow(at) + '\0';
    FreeEnvironmentStringsW(block);
  }
  return out;
}

std::string ignoredSignals() { return {}; }

// The parent's id from a snapshot of the processes: Windows keeps no other
// record of it.
std::string processIds() {
  const DWORD self = GetCurrentProcessId();
  DWORD parent = 0;
  const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return {};
  PROCESSENTRY32W entry{};
  entry.dwSize = sizeof entry;
  for (BOOL more = Process32FirstW(snapshot, &entry); more;
       more = Process32NextW(snapshot, &entry)) {
    if (entry.th32ProcessID == self) {
      parent = entry.th32ParentProcessID;
      break;
    }
  }
  CloseHandle(snapshot);
  if (parent == 0) return {};
  return std::to_string(self) + "\n" + std::to_string(parent) + "\n";
}

// Windows has no signals to trap, ignore or stop with, nor a parent to send
// them to; a process the stand-in starts is in its job anyway.
void trapEndingSignals(const std::string&) {}
void ignoreTerm() {}
void stopSelf() {}
std::string startGrandchild(unsigned, const std::function<void()>&) {
  return {};
}
void signalParent(int) {}

}  // namespace codebook::fake_typst

int wmain(int argc, wchar_t** argv) {
  std::vector<std::string> args;
  for (int i = 0; i < argc; ++i) {
    args.push_back(codebook::platform::win32::narrow(argv[i]));
  }
  return codebook::fake_typst::run(args);
}
