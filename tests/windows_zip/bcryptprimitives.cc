// A stand-in for Windows' bcryptprimitives.dll, which Wine 8 lacks and the
// Typst compiler's Windows module imports for ProcessPrng alone. Built for
// the tests under Wine and placed beside that module only there; the zip
// never carries it.
#include <windows.h>
// After windows.h, which it needs.
#include <bcrypt.h>

// Fills the buffer from the system's preferred random source; FALSE when
// it fails, as the real one never does.
extern "C" __declspec(dllexport) BOOL WINAPI
    ProcessPrng(PBYTE data, SIZE_T size) {
  while (size > 0) {
    const ULONG n = size > 0x40000000 ? 0x40000000 : static_cast<ULONG>(size);
    if (!BCRYPT_SUCCESS(BCryptGenRandom(nullptr, data, n,
                                        BCRYPT_USE_SYSTEM_PREFERRED_RNG))) {
      return FALSE;
    }
    data += n;
    size -= n;
  }
  return TRUE;
}
