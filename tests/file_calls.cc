// Preloaded into the program to stand for what happens around its files at
// the worst moment:
// - CODEBOOK_TAKE: a neighbour takes that path between the program's query
//   and its own exclusive open, which then finds a file made a moment before;
// - CODEBOOK_TERM_AT_OPEN: SIGTERM right after the exclusive open of that
//   path;
// - CODEBOOK_TERM_AT_PROTECT: SIGTERM right before a file is made read-only;
// - CODEBOOK_FAIL_PROTECT: making a file read-only fails, as on a file
//   system that keeps no modes.
#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdlib>
#include <cstring>

namespace {

using OpenFn = int (*)(const char*, int, ...);
using FchmodFn = int (*)(int, mode_t);

bool named(const char* variable, const char* path) {
  const char* value = std::getenv(variable);
  return value != nullptr && std::strcmp(path, value) == 0;
}

int openInterposed(const char* name, const char* path, int flags, mode_t mode) {
  static const OpenFn real = reinterpret_cast<OpenFn>(dlsym(RTLD_NEXT, name));
  const bool exclusive = (flags & O_EXCL) != 0;
  if (exclusive && named("CODEBOOK_TAKE", path)) {
    const int taken = real(path, O_WRONLY | O_CREAT | O_EXCL, 0644);
    if (taken >= 0) {
      (void)!::write(taken, "taken", 5);
      ::close(taken);
    }
  }
  const int fd = real(path, flags, mode);
  if (fd >= 0 && exclusive && named("CODEBOOK_TERM_AT_OPEN", path)) {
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
  return openInterposed("open", path, flags, mode);
}

extern "C" int open64(const char* path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  const mode_t mode = modeArgument(flags, args);
  va_end(args);
  return openInterposed("open64", path, flags, mode);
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
