// The secure random source on POSIX systems: getrandom or getentropy
// (posix_calls.h), two bytes per request.
#include "src/platform/random.h"

#include <cerrno>

#include "src/platform/posix_calls.h"
#include "src/platform/system_error.h"

namespace codebook::platform {

Status secureRandom2(std::uint8_t out[2]) {
  std::size_t got = 0;
  while (got < 2) {
    const ssize_t n = posix::randomBytes(out + got, 2 - got);
    if (n > 0) {
      got += static_cast<std::size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      const int err = n < 0 ? errno : EIO;
      return errorFromCode(posix::kRandomCall, "",
                           static_cast<unsigned long>(err));
    }
  }
  return Ok{};
}

}  // namespace codebook::platform
