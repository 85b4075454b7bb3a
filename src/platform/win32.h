// Pieces the Windows halves of the platform layer share, and that their tests
// reach directly: UTF-8/UTF-16 conversion, the environment, system messages,
// the typesetter lookup with an explicit extension list, and the command lines
// handed to CreateProcessW. Only the Windows build compiles this.
#ifndef CODEBOOK_PLATFORM_WIN32_H_
#define CODEBOOK_PLATFORM_WIN32_H_

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "result.h"

namespace platform::win32 {

// Invalid input becomes U+FFFD rather than an error: these texts are names
// and messages that must still be shown.
std::wstring widen(std::string_view utf8);
std::string narrow(std::wstring_view utf16);

// One variable of this process's environment; nullopt when it is not set.
std::optional<std::string> environmentVariable(std::string_view name);

// The system's text for a Windows error code, without the trailing line end.
std::string systemMessage(unsigned long code);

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

}  // namespace platform::win32

#endif  // CODEBOOK_PLATFORM_WIN32_H_
