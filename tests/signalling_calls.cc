// Preloaded into the program to send it SIGTERM at a chosen moment outside
// the typesetter's run: right after the exclusive open of the path named by
// CODEBOOK_TERM_AT_OPEN, or right before a file is made read-only when
// CODEBOOK_TERM_AT_PROTECT is set. With CODEBOOK_FAIL_PROTECT set, making a
// file read-only fails instead, as on a file system that keeps no modes.
#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdarg>
#include <cstdlib>
#include <cstring>

namespace {

using OpenFn = int (*)(const char*, int, ...);
using FchmodFn = int (*)(int, mode_t);

int openSignalling(const char* name, const char* path, int flags, mode_t mode) {
  static const OpenFn real = reinterpret_cast<OpenFn>(dlsym(RTLD_NEXT, name));
  const int fd = real(path, flags, mode);
  const char* at = std::getenv("CODEBOOK_TERM_AT_OPEN");
  if (fd >= 0 && at != nullptr && (flags & O_EXCL) != 0 &&
      std::strcmp(path, at) == 0) {
    ::raise(SIGTERM);
  }
  return fd;
}

mode_t modeArgument(int flags, va_list args) {
  return (flags & (O_CREAT | O_TMPFILE)) != 0
             ? static_cast<mode_t>(va_arg(args, int))
             : 0;
}

}  // namespace

extern "C" int open(const char* path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  const mode_t mode = modeArgument(flags, args);
  va_end(args);
  return openSignalling("open", path, flags, mode);
}

extern "C" int open64(const char* path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  const mode_t mode = modeArgument(flags, args);
  va_end(args);
  return openSignalling("open64", path, flags, mode);
}

extern "C" int fchmod(int fd, mode_t mode) {
  static const FchmodFn real =
      reinterpret_cast<FchmodFn>(dlsym(RTLD_NEXT, "fchmod"));
  if (mode == 0400 && std::getenv("CODEBOOK_TERM_AT_PROTECT") != nullptr) {
    ::raise(SIGTERM);
  }
  if (mode == 0400 && std::getenv("CODEBOOK_FAIL_PROTECT") != nullptr) {
    errno = EPERM;
    return -1;
  }
  return real(fd, mode);
}
