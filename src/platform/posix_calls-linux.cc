// Linux's own calls behind posix_calls.h: getrandom needs no open device,
// pipe2 sets close-on-exec in the same call, and a pidfd lets one poll wait
// for the child's end and for room in its input together.
#include <fcntl.h>
#include <sys/random.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "src/platform/posix_calls.h"

namespace codebook::platform::posix {

const char* const kRandomCall = "getrandom";

ssize_t randomBytes(void* buffer, std::size_t size) {
  return ::getrandom(buffer, size, 0);
}

int closeOnExecPipe(int fds[2]) { return ::pipe2(fds, O_CLOEXEC); }

UniqueFd childEndDescriptor(pid_t pid) {
  // Before Linux 5.3, or where a filter refuses it, there is none.
#ifdef SYS_pidfd_open
  return UniqueFd(static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)));
#else
  (void)pid;
  return UniqueFd();
#endif
}

}  // namespace codebook::platform::posix
