// The system-preferred generator of Windows' CNG as the secure random source.
#include <windows.h>
// bcrypt.h needs the types of windows.h first.
#include <bcrypt.h>

#include <cstdio>
#include <string>

#include "platform/random.h"
#include "platform/win32.h"

namespace platform {
namespace {

// An NTSTATUS has its texts in ntdll rather than among the system's errors.
std::string statusMessage(NTSTATUS status) {
  wchar_t* buffer = nullptr;
  const DWORD n = ::FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_HMODULE |
          FORMAT_MESSAGE_IGNORE_INSERTS,
      ::GetModuleHandleW(L"ntdll.dll"), static_cast<DWORD>(status), 0,
      reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  if (n == 0 || buffer == nullptr) {
    char code[32];
    std::snprintf(code, sizeof code, "NTSTATUS 0x%08lx",
                  static_cast<unsigned long>(status));
    return code;
  }
  std::wstring_view text(buffer, n);
  while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r' ||
                           text.back() == L' ')) {
    text.remove_suffix(1);
  }
  std::string out = win32::narrow(text);
  ::LocalFree(buffer);
  return out;
}

}  // namespace

Status secureRandom2(std::uint8_t out[2]) {
  const NTSTATUS status =
      ::BCryptGenRandom(nullptr, out, 2, BCRYPT_USE_SYSTEM_PREFERRED_RNG);
  if (!BCRYPT_SUCCESS(status)) {
    return Error{"BCryptGenRandom: " + statusMessage(status)};
  }
  return Ok{};
}

}  // namespace platform
