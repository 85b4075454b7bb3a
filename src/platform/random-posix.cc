#include "platform/random.h"

#include <sys/random.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace platform {

Status secureRandom2(std::uint8_t out[2]) {
  std::size_t got = 0;
  while (got < 2) {
    const ssize_t n = ::getrandom(out + got, 2 - got, 0);
    if (n > 0) {
      got += static_cast<std::size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      const int err = n < 0 ? errno : EIO;
      return Error{std::string("getrandom: ") + std::strerror(err)};
    }
  }
  return Ok{};
}

}  // namespace platform
