// UniqueFd: owns one POSIX file descriptor. Only POSIX builds use it.
#ifndef CODEBOOK_PLATFORM_UNIQUE_FD_H_
#define CODEBOOK_PLATFORM_UNIQUE_FD_H_

#include <unistd.h>

#include "src/platform/unique_handle.h"

namespace codebook::platform {

struct FdTraits {
  using Value = int;
  static int invalid() { return -1; }
  static bool valid(int fd) { return fd >= 0; }
  static int close(int fd) { return ::close(fd); }
};

using UniqueFd = UniqueHandle<FdTraits>;

}  // namespace codebook::platform

#endif  // CODEBOOK_PLATFORM_UNIQUE_FD_H_
