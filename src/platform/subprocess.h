// Finding a program on the executable search path and running it as a child
// process, behind one small interface so that the logic never sees the
// operating system's calls.
#ifndef CODEBOOK_PLATFORM_SUBPROCESS_H_
#define CODEBOOK_PLATFORM_SUBPROCESS_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"

namespace codebook::platform {

// Looks the bare name up along the given search path (entries in order, an
// empty entry meaning the current directory). Only a regular file the user
// may run counts. A match through the current directory or a relative entry
// is refused unless it is the very file that the first absolute entry holding
// the name gives, because a program planted in the working directory must
// not run by accident. Errors read
//   exec: "<name>": executable file not found in %PATH%
//   exec: "<name>": cannot run executable found relative to current directory
Result<std::string> findProgramOn(const std::string& name,
                                  const std::string& searchPath);

// The same along the PATH of the environment; no PATH finds nothing.
Result<std::string> findProgram(const std::string& name);

struct ChildRun {
  std::string program;            // a path from findProgram
  std::vector<std::string> args;  // argument zero first
  // Fed to the child's standard input while it runs and then closed; without
  // it the standard input is the null device. Standard output and standard
  // error are always the program's own.
  std::optional<std::string_view> input;
};

struct ChildEnd {
  // Set when the child ended by itself; otherwise a signal stopped it.
  std::optional<std::uint32_t> exitStatus;
  // How a signal stopped it, e.g. "killed" or "segmentation fault".
  std::string signal;
  // Set when an ending signal ("SIGTERM", "SIGINT", "SIGUSR1", ...) reached
  // the program before the child ended; the child was asked to end.
  std::optional<std::string> interruptedBy;
};

// Starts the child with the program's environment and working directory,
// owner-only file creation and default signal handling, in a process group
// of its own (on Windows a job object) that goes with it: once the child has
// ended, whatever it started and left behind in that group is killed. It is
// tied to this program so that it never outlives it (on Linux a parent-death
// signal, on Windows the job; elsewhere the ending signals alone). It waits
// for the child to end, feeding its input meanwhile. Input the child has not
// taken when it ends is dropped.
//
// An ending signal that reaches this program while the child runs (see
// EndingSignals) goes to the child's group as the request to end, SIGTERM
// with SIGCONT so that a stopped child sees it; a second one, or the child
// still running kGraceSeconds after the first, ends the group with SIGKILL.
//
// Fails when it cannot start ("fork/exec <program>: <system message>"), when
// the wait fails ("wait: <system message>"), or when a child that ended with
// status 0 and no interruption was not fed all its input for another reason
// than closing it ("write |<argument zero>: <system message>", or "... poll:
// <system message>" when waiting to write failed).
Result<ChildEnd> runChild(const ChildRun& run);

// How long a child asked to end may take before it is killed.
inline constexpr int kGraceSeconds = 5;

// Holds the signals that end a run while it lives: a kill, Ctrl-C or
// Ctrl-Backslash, a closed terminal, a timer or CPU limit, a signal of the
// user's own. Instead of ending the program they are noted, and passed on
// to a running child as runChild says, so that the caller can take back or
// name what it has made before it ends the way the signal would have. Scopes
// nest; runChild holds one of its own. Windows has no such signals: Ctrl-C
// reaches every process of the console, and the scope does nothing.
class EndingSignals {
 public:
  EndingSignals();
  ~EndingSignals();
  EndingSignals(const EndingSignals&) = delete;
  EndingSignals& operator=(const EndingSignals&) = delete;
};

// The first ending signal that came while a scope was held ("SIGTERM",
// "SIGINT", ...), if any.
std::optional<std::string> endingSignal();

// After an interrupted run has been reported: ends the program the way the
// ending signal would have. Returns when no such signal came.
void endAsInterrupted();

}  // namespace codebook::platform

#endif  // CODEBOOK_PLATFORM_SUBPROCESS_H_
