// Pieces the Windows halves of the platform layer share, and that their tests
// reach directly: the owner of a handle, UTF-8/UTF-16 conversion, the
// environment, system messages, a kill-on-close job, the typesetter lookup
// with an explicit extension list, and the command lines handed to
// CreateProcessW. Only the Windows build compiles this.
#ifndef CODEBOOK_PLATFORM_WIN32_H_
#define CODEBOOK_PLATFORM_WIN32_H_

#include <windows.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/result.h"
#include "src/platform/unique_handle.h"

namespace codebook::platform::win32 {

// Owns one handle and closes it when it goes. A null handle, which some
// calls return on failure, is as invalid as INVALID_HANDLE_VALUE.
struct HandleTraits {
  using Value = HANDLE;
  static HANDLE invalid() { return INVALID_HANDLE_VALUE; }
  static bool valid(HANDLE h) {
    return h != INVALID_HANDLE_VALUE && h != nullptr;
  }
  static BOOL close(HANDLE h) { return ::CloseHandle(h); }
};
using Handle = UniqueHandle<HandleTraits>;

// Owns memory the system allocated for the caller with LocalAlloc (a
// message, a security identifier's text, a split command line, a security
// descriptor) and frees it on every way out.
struct LocalFreeDeleter {
  void operator()(void* memory) const { ::LocalFree(memory); }
};
template <class T>
using LocalPtr = std::unique_ptr<T, LocalFreeDeleter>;

// A security descriptor the system allocated.
using SecurityDescriptor = LocalPtr<void>;

// The security identifier of the user this process runs as, in its string
// form ("S-1-5-21-...").
Result<std::wstring> currentUserSid();

// A descriptor for a new file whose one entry gives the current user full
// access and nobody else any: protected, so that nothing is inherited from
// the folder. The owner stays the system's default, the user.
Result<SecurityDescriptor> currentUserOnly();

// A job that ends every process in it when its last handle closes, so that
// what its holder starts ends with the holder however it ends. Invalid
// when the system refuses one.
Handle killOnCloseJob();

// Invalid input becomes U+FFFD rather than an error: these texts are names
// and messages that must still be shown.
std::wstring widen(std::string_view utf8);
std::string narrow(std::wstring_view utf16);
// How many of text's first `most` UTF-16 units to pass in one call so that
// a surrogate pair is never split between two: `most`, or one less.
std::size_t wholeUnits(std::wstring_view text, std::size_t most);

// One variable of this process's environment; nullopt when it is not set.
std::optional<std::string> environmentVariable(std::string_view name);

// The text for code in the message table of module (the system's own when
// null), without the trailing line end; nullopt when it has none.
std::optional<std::string> moduleMessage(unsigned long code, HMODULE module);

// The system's text for a Windows error code, without the trailing line end.
std::string systemMessage(unsigned long code);

// Writes all of data in pieces WriteFile takes; 0, or the error code of the
// write that failed (ERROR_WRITE_FAULT for one that took nothing, which
// would otherwise repeat for ever).
DWORD writeAll(HANDLE handle, std::string_view data);

// The lookup of findProgramOn with the list of executable extensions given
// (PATHEXT syntax: ".COM;.EXE;.BAT;.CMD"; empty means that default).
Result<std::string> findProgramWith(const std::string& name,
                                    const std::string& searchPath,
                                    const std::string& pathExt);

// A command line that the C runtime of the started program (and
// CommandLineToArgvW) splits back into exactly these arguments. Argument
// zero follows its own rules: it is only put in quotes, so it must not hold
// a double quote.
std::wstring commandLine(const std::vector<std::wstring>& args);

// Whether the program must run through cmd.exe: a .bat or .cmd file.
bool isBatchFile(std::string_view path);

// The command line for `cmd.exe` running script with args (argument zero
// left out): every argument is quoted where cmd.exe would otherwise act on
// it, so it reaches the script's %* as one argument that the C runtime splits
// back exactly. Text cmd.exe would change even inside quotes (", %, !,
// control characters) is refused with an error saying which argument.
Result<std::wstring> batchCommandLine(std::wstring_view script,
                                      const std::vector<std::wstring>& args);

}  // namespace codebook::platform::win32

#endif  // CODEBOOK_PLATFORM_WIN32_H_
