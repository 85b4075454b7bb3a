// Preloaded into the program to stand for what happens around its files at
// the worst moment:
// - CODEBOOK_TAKE: a neighbour takes that path between the program's query
//   and its own exclusive open, which then finds a file made a moment before;
// - CODEBOOK_TERM_AT_OPEN: SIGTERM right after the exclusive open of that
//   path;
// - CODEBOOK_TERM_AT_PROTECT: SIGTERM right before a file is made read-only;
// - CODEBOOK_FAIL_PROTECT: making a file read-only fails, as on a file
//   system that keeps no modes;
// - CODEBOOK_FAIL_FILE_CALL_AT=k: the k-th call of the program on a file
//   (an open, a query, a read, a write, a close, a change of mode, a removal;
//   on descriptors past the standard three) fails with EIO, and only that
//   one (tests/fault_countdown.h); CODEBOOK_FAIL_FILE_CALL_COUNT names a
//   file that gets the number of such calls, written at exit.
#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdlib>
#include <cstring>

#include "tests/fault_countdown.h"

namespace {

using OpenFn = int (*)(const char*, int, ...);
using FchmodFn = int (*)(int, mode_t);

__attribute__((constructor)) void startCountdown() {
  fault_countdown::Countdown::instance().start("CODEBOOK_FAIL_FILE_CALL_AT",
                                               "CODEBOOK_FAIL_FILE_CALL_COUNT");
}

// Whether this call is the one to fail; errno is set when it is.
bool failsNow() {
  if (!fault_countdown::Countdown::instance().fails()) return false;
  errno = EIO;
  return true;
}

// The standard three are the console's, not files of the program.
bool failsOn(int fd) { return fd > 2 && failsNow(); }

template <class Fn>
Fn next(const char* name) {
  return reinterpret_cast<Fn>(dlsym(RTLD_NEXT, name));
}

bool named(const char* variable, const char* path) {
  const char* value = std::getenv(variable);
  return value != nullptr && std::strcmp(path, value) == 0;
}

int openInterposed(const char* name, const char* path, int flags, mode_t mode) {
  static const OpenFn real = reinterpret_cast<OpenFn>(dlsym(RTLD_NEXT, name));
  if (failsNow()) return -1;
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
  if (failsOn(fd)) return -1;
  if (mode == 0400 && std::getenv("CODEBOOK_TERM_AT_PROTECT") != nullptr) {
    ::raise(SIGTERM);
  }
  if (mode == 0400 && std::getenv("CODEBOOK_FAIL_PROTECT") != nullptr) {
    errno = EPERM;
    return -1;
  }
  return real(fd, mode);
}

// The calls on descriptors. A failed close still frees the descriptor, as
// Linux's does.
#define CODEBOOK_ON_FD(ret, name, params, args)          \
  extern "C" ret name params {                           \
    static const auto real = next<ret(*) params>(#name); \
    if (failsOn(fd)) return -1;                          \
    return real args;                                    \
  }
CODEBOOK_ON_FD(ssize_t, read, (int fd, void* data, size_t size),
               (fd, data, size))
CODEBOOK_ON_FD(ssize_t, write, (int fd, const void* data, size_t size),
               (fd, data, size))
CODEBOOK_ON_FD(ssize_t, pread, (int fd, void* data, size_t size, off_t at),
               (fd, data, size, at))
CODEBOOK_ON_FD(ssize_t, pread64, (int fd, void* data, size_t size, off64_t at),
               (fd, data, size, at))
// The checking forms a fortified build calls.
CODEBOOK_ON_FD(ssize_t, __read_chk,
               (int fd, void* data, size_t size, size_t room),
               (fd, data, size, room))
CODEBOOK_ON_FD(ssize_t, __pread64_chk,
               (int fd, void* data, size_t size, off64_t at, size_t room),
               (fd, data, size, at, room))
CODEBOOK_ON_FD(int, fstat, (int fd, struct stat* info), (fd, info))
CODEBOOK_ON_FD(int, fstat64, (int fd, struct stat64* info), (fd, info))

extern "C" int close(int fd) {
  static const auto real = next<int (*)(int)>("close");
  if (failsOn(fd)) {
    real(fd);
    errno = EIO;
    return -1;
  }
  return real(fd);
}

// The calls on paths.
#define CODEBOOK_ON_PATH(ret, name, params, args)        \
  extern "C" ret name params {                           \
    static const auto real = next<ret(*) params>(#name); \
    if (failsNow()) return -1;                           \
    return real args;                                    \
  }
CODEBOOK_ON_PATH(int, stat, (const char* path, struct stat* info), (path, info))
CODEBOOK_ON_PATH(int, stat64, (const char* path, struct stat64* info),
                 (path, info))
CODEBOOK_ON_PATH(int, lstat, (const char* path, struct stat* info),
                 (path, info))
CODEBOOK_ON_PATH(int, lstat64, (const char* path, struct stat64* info),
                 (path, info))
CODEBOOK_ON_PATH(int, unlink, (const char* path), (path))
CODEBOOK_ON_PATH(ssize_t, readlink,
                 (const char* path, char* target, size_t size),
                 (path, target, size))
CODEBOOK_ON_PATH(ssize_t, __readlink_chk,
                 (const char* path, char* target, size_t size, size_t room),
                 (path, target, size, room))
CODEBOOK_ON_PATH(int, faccessat,
                 (int dir, const char* path, int mode, int flags),
                 (dir, path, mode, flags))
