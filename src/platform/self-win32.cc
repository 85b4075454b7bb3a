// The executable's location on Windows, from GetModuleFileNameW, which gives
// the full path of the running program whatever the caller passed.
#include <windows.h>

#include <string>

#include "src/platform/self.h"
#include "src/platform/system_error.h"
#include "src/platform/win32.h"

namespace codebook::platform {

Result<std::string> installedDataDir(std::string_view) {
  std::wstring exe(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = ::GetModuleFileNameW(nullptr, exe.data(),
                                         static_cast<DWORD>(exe.size()));
    if (n == 0) {
      return errorFromCode("GetModuleFileNameW", "", ::GetLastError());
    }
    // A path that fills the buffer may have been cut short.
    if (n < exe.size()) {
      exe.resize(n);
      break;
    }
    exe.resize(exe.size() * 2);
  }
  const std::size_t slash = exe.find_last_of(L"\\/");
  exe.resize(slash == std::wstring::npos ? 0 : slash);
  return win32::narrow(exe);
}

}  // namespace codebook::platform
