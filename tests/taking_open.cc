// Preloaded into the program to stand for a neighbour that takes a name
// between the program's query and its own creation of the file: the
// exclusive open of the path named by CODEBOOK_TAKE finds a file there that
// was created a moment before.
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdlib>
#include <cstring>

namespace {

using OpenFn = int (*)(const char*, int, ...);

int openTaking(const char* name, const char* path, int flags, mode_t mode) {
  static const OpenFn real = reinterpret_cast<OpenFn>(dlsym(RTLD_NEXT, name));
  const char* take = std::getenv("CODEBOOK_TAKE");
  if (take != nullptr && (flags & O_EXCL) != 0 &&
      std::strcmp(path, take) == 0) {
    const int fd = real(path, O_WRONLY | O_CREAT | O_EXCL, 0644);
    if (fd >= 0) {
      (void)!::write(fd, "taken", 5);
      ::close(fd);
    }
  }
  return real(path, flags, mode);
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
  return openTaking("open", path, flags, mode);
}

extern "C" int open64(const char* path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  const mode_t mode = modeArgument(flags, args);
  va_end(args);
  return openTaking("open64", path, flags, mode);
}
