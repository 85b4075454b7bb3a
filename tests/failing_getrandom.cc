// Preloaded into the program to stand for a broken random source: every
// request fails the way a faulty device would, through either call the
// program may be built to use.
#include <sys/types.h>

#include <cerrno>
#include <cstddef>

extern "C" ssize_t getrandom(void*, std::size_t, unsigned int) {
  errno = EIO;
  return -1;
}

extern "C" int getentropy(void*, std::size_t) {
  errno = EIO;
  return -1;
}
