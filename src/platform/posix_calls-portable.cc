// The calls every POSIX system has behind posix_calls.h: macOS, the BSDs,
// and Linux when built to test them (CODEBOOK_PORTABLE_POSIX).
#include <fcntl.h>
#include <unistd.h>
#if __has_include(<sys/random.h>)
#include <sys/random.h>  // getentropy on macOS; elsewhere it is in unistd.h
#endif

#include <cerrno>

#include "src/platform/posix_calls.h"

namespace codebook::platform::posix {

const char* const kRandomCall = "getentropy";

ssize_t randomBytes(void* buffer, std::size_t size) {
  // All or nothing, for up to 256 bytes.
  if (::getentropy(buffer, size) != 0) return -1;
  return static_cast<ssize_t>(size);
}

int closeOnExecPipe(int fds[2]) {
  if (::pipe(fds) != 0) return -1;
  // This program starts its child from one thread only, so nothing can
  // start another program between the pipe and the flags.
  for (int i = 0; i < 2; ++i) {
    if (::fcntl(fds[i], F_SETFD, FD_CLOEXEC) != 0) {
      const int err = errno;
      ::close(fds[0]);
      ::close(fds[1]);
      errno = err;
      return -1;
    }
  }
  return 0;
}

UniqueFd childEndDescriptor(pid_t) { return UniqueFd(); }

}  // namespace codebook::platform::posix
