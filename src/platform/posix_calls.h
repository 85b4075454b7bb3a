// The few things the POSIX half asks of the system where Linux has calls of
// its own that POSIX lacks. posix_calls-linux.cc answers with those, and
// posix_calls-portable.cc with calls every POSIX system has; the build picks
// one.
#ifndef CODEBOOK_PLATFORM_POSIX_CALLS_H_
#define CODEBOOK_PLATFORM_POSIX_CALLS_H_

#include <signal.h>
#include <sys/types.h>

#include <cstddef>

#include "src/platform/unique_fd.h"

namespace codebook::platform::posix {

// The name of the call behind randomBytes, for its error messages.
extern const char* const kRandomCall;

// One request for size (at most 256) bytes from the system's secure random
// source: how many it gave, or -1 with errno set.
ssize_t randomBytes(void* buffer, std::size_t size);

// A pipe whose ends both close on exec: 0, or -1 with errno set.
int closeOnExecPipe(int fds[2]);

// What a child starts with besides this program's working directory and
// umask.
struct ChildStart {
  const char* program;
  char* const* argv;  // argument zero first, ended by a null pointer
  char* const* envp;  // NAME=VALUE entries, ended by a null pointer
  int input;          // becomes its standard input; above STDERR_FILENO
};

// The signals whose handling this program sets for itself at start, and
// which every child gets back at their defaults: SIGPIPE and SIGXFSZ are
// ignored so that a failed write is an error and not the program's end, and
// SIGCHLD must not be ignored, or the system reaps the child before its
// status is read.
inline constexpr int kProgramSignals[] = {SIGPIPE, SIGXFSZ, SIGCHLD};

// Starts the child with no signal blocked, and with every signal this
// program catches, and kProgramSignals, at its default (others it was left
// to ignore stay ignored, as its caller meant), as the leader of a process
// group of its own whose id is its process id. On Linux the child is also
// killed when the thread that started it ends, however it ends. Returns 0
// with *pid set, or an error number.
int spawnChild(const ChildStart& start, pid_t* pid);

// Keeps the process's memory out of core files, and on Linux out of reach of
// debuggers of the same user, before it holds anything secret.
void forbidDumps();

// A descriptor that becomes readable when the child pid ends, or an invalid
// one where the system has none; the caller then looks now and then.
UniqueFd childEndDescriptor(pid_t pid);

}  // namespace codebook::platform::posix

#endif  // CODEBOOK_PLATFORM_POSIX_CALLS_H_
