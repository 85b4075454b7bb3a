// The process's own edges on Windows: arguments read as UTF-16 and handed on
// as UTF-8, and output that a console shows as the text it is.
#include <windows.h>
// shellapi.h needs the types of windows.h first.
#include <shellapi.h>

#include <algorithm>

#include "src/platform/console.h"
#include "src/platform/system_error.h"
#include "src/platform/win32.h"

namespace codebook::platform {
namespace {

// The narrow argv the C runtime builds is in the ANSI code page, which
// cannot hold every name; the wide command line can.
std::vector<std::string> wideArguments() {
  int count = 0;
  const win32::LocalPtr<wchar_t*> wide(
      ::CommandLineToArgvW(::GetCommandLineW(), &count));
  if (wide == nullptr) return {};
  std::vector<std::string> out;
  out.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) out.push_back(win32::narrow(wide.get()[i]));
  return out;
}

// Each writer returns 0 on success, else the system's error code.
DWORD writeConsole(HANDLE handle, std::string_view text) {
  const std::wstring wide = win32::widen(text);
  std::wstring_view left = wide;
  while (!left.empty()) {
    const std::size_t chunk = win32::wholeUnits(left, 8192);
    DWORD written = 0;
    if (!::WriteConsoleW(handle, left.data(), static_cast<DWORD>(chunk),
                         &written, nullptr)) {
      return ::GetLastError();
    }
    if (written == 0) return ERROR_WRITE_FAULT;
    left.remove_prefix(written);
  }
  return 0;
}

DWORD writeBytes(HANDLE handle, std::string_view text) {
  if (const DWORD err = win32::writeAll(handle, text)) return err;
  // A file may hold the text only in the cache yet: a full disk or a lost
  // network share shows at the flush. Pipes and devices have nothing to
  // flush and may refuse.
  if (::GetFileType(handle) == FILE_TYPE_DISK && !::FlushFileBuffers(handle)) {
    return ::GetLastError();
  }
  return 0;
}

// A console takes UTF-16, so Cyrillic shows whatever its code page is;
// anything else (a file, a pipe) gets the UTF-8 bytes unchanged.
DWORD writeTo(DWORD which, std::string_view text) {
  const HANDLE handle = ::GetStdHandle(which);
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE) {
    return ERROR_INVALID_HANDLE;
  }
  DWORD mode = 0;
  if (::GetConsoleMode(handle, &mode)) return writeConsole(handle, text);
  return writeBytes(handle, text);
}

}  // namespace

void prepareProcess() {
  // A query of a drive without a medium must fail, not wait for a click.
  ::SetErrorMode(::GetErrorMode() | SEM_FAILCRITICALERRORS);
}

// A process of another user cannot open this one, and crash dumps are
// written only where an administrator asked for them (Windows Error
// Reporting's LocalDumps); a process has no say in either.
void forbidMemoryDumps() {}

std::vector<std::string> arguments(int, char**) {
  std::vector<std::string> all = wideArguments();
  if (all.empty()) return {};
  all.erase(all.begin());
  return all;
}

std::string programName(int, char**) {
  std::vector<std::string> all = wideArguments();
  return all.empty() ? "codebook" : all.front();
}

Status writeStdout(std::string_view text) {
  const DWORD err = writeTo(STD_OUTPUT_HANDLE, text);
  if (err == 0) return Ok{};
  return errorFromCode("write", "stdout", err);
}

void writeStderr(std::string_view text) { writeTo(STD_ERROR_HANDLE, text); }

bool stderrIsTerminal() {
  DWORD mode = 0;
  return ::GetConsoleMode(::GetStdHandle(STD_ERROR_HANDLE), &mode) != 0;
}

}  // namespace codebook::platform
