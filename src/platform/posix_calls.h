// The few things the POSIX half asks of the system where Linux has calls of
// its own that POSIX lacks. posix_calls-linux.cc answers with those, and
// posix_calls-portable.cc with calls every POSIX system has; where the
// executable lies has one answer per system family (executable-*.cc). The
// build picks one of each.
#ifndef CODEBOOK_PLATFORM_POSIX_CALLS_H_
#define CODEBOOK_PLATFORM_POSIX_CALLS_H_

#include <sys/types.h>

#include <cstddef>
#include <string>
#include <string_view>

#include "base/result.h"
#include "src/platform/unique_fd.h"

namespace codebook::platform::posix {

// The name of the call behind randomBytes, for its error messages.
extern const char* const kRandomCall;

// One request for size (at most 256) bytes from the system's secure random
// source: how many it gave, or -1 with errno set.
ssize_t randomBytes(void* buffer, std::size_t size);

// A pipe whose ends both close on exec: 0, or -1 with errno set.
int closeOnExecPipe(int fds[2]);

// A descriptor that becomes readable when the child pid ends, or an invalid
// one where the system has none; the caller then looks now and then.
UniqueFd childEndDescriptor(pid_t pid);

// The full path of the running executable, links resolved. argumentZero is
// what the program was started with, for systems that cannot tell.
Result<std::string> executablePath(std::string_view argumentZero);

// path with every link and "." or ".." resolved (realpath), for the
// executable-*.cc that learn a path which may go through links.
Result<std::string> resolvedPath(const std::string& path);

}  // namespace codebook::platform::posix

#endif  // CODEBOOK_PLATFORM_POSIX_CALLS_H_
