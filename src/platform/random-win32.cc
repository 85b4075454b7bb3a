// The system-preferred generator of Windows' CNG as the secure random source.
#include <windows.h>
// bcrypt.h needs the types of windows.h first.
#include <bcrypt.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <optional>
#include <string>
#include <utility>

#include "src/platform/random.h"
#include "src/platform/win32.h"

namespace codebook::platform {
namespace {

// An NTSTATUS has its texts in ntdll rather than among the system's errors.
std::string statusMessage(NTSTATUS status) {
  const unsigned long code = static_cast<unsigned long>(status);
  if (std::optional<std::string> text =
          win32::moduleMessage(code, ::GetModuleHandleW(L"ntdll.dll"))) {
    return std::move(*text);
  }
  char hex[32];
  std::snprintf(hex, sizeof hex, "NTSTATUS 0x%08lx", code);
  return hex;
}

}  // namespace

Status secureRandomFill(std::span<std::uint8_t> out) {
  // BCryptGenRandom takes a ULONG count; larger spans go in pieces.
  constexpr std::size_t kMostPerRequest = 1u << 30;
  for (std::size_t at = 0; at < out.size();) {
    const std::size_t n = std::min(kMostPerRequest, out.size() - at);
    const NTSTATUS status =
        ::BCryptGenRandom(nullptr, out.data() + at, static_cast<ULONG>(n),
                          BCRYPT_USE_SYSTEM_PREFERRED_RNG);
    if (!BCRYPT_SUCCESS(status)) {
      return Error{"BCryptGenRandom: " + statusMessage(status)};
    }
    at += n;
  }
  return Ok{};
}

void wipe(std::span<std::uint8_t> out) {
  ::SecureZeroMemory(out.data(), out.size());
}

}  // namespace codebook::platform
