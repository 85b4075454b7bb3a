// The process's own edges: its arguments as UTF-8, its standard output and
// standard error, and the signal set-up the run relies on.
#ifndef CODEBOOK_PLATFORM_CONSOLE_H_
#define CODEBOOK_PLATFORM_CONSOLE_H_

#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"

namespace codebook::platform {

// Called once at start. A typesetter that stops reading must not kill us
// mid-write, and an exhausted file-size limit must surface as a write error.
// Signal settings inherited from the caller that would hide the typesetter's
// end (an ignored SIGCHLD) or keep a termination signal out are undone.
void prepareProcess();

// Called before the codes are drawn: from here on no core file, crash dump
// or debugger of the same user sees the process's memory, where the system
// allows that to be said (Linux: not dumpable; other POSIX systems: no core
// files; Windows: nothing to do for an unprivileged process).
void forbidMemoryDumps();

// The arguments after argument zero, and argument zero itself, as UTF-8.
std::vector<std::string> arguments(int argc, char** argv);
std::string programName(int argc, char** argv);

// Writes UTF-8 text whole and flushes it. Errors read
// "write stdout: <system message>".
Status writeStdout(std::string_view text);
void writeStderr(std::string_view text);

// Whether standard error is a terminal a person watches, where a line that
// is rewritten in place makes sense.
bool stderrIsTerminal();

}  // namespace codebook::platform

#endif  // CODEBOOK_PLATFORM_CONSOLE_H_
