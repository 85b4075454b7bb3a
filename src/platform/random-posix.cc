// The secure random source on POSIX systems: getrandom or getentropy
// (posix_calls.h), at most 256 bytes per request.
#include <algorithm>
#include <cerrno>
#include <cstddef>

#include "src/platform/posix_calls.h"
#include "src/platform/random.h"
#include "src/platform/system_error.h"

namespace codebook::platform {

namespace {

// getentropy's limit, and the most getrandom gives without a signal being
// able to cut a request short.
constexpr std::size_t kMostPerRequest = 256;

}  // namespace

Status secureRandomFill(std::span<std::uint8_t> out) {
  std::size_t got = 0;
  while (got < out.size()) {
    const std::size_t want = std::min(kMostPerRequest, out.size() - got);
    const ssize_t n = posix::randomBytes(out.data() + got, want);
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

void wipe(std::span<std::uint8_t> out) {
  volatile std::uint8_t* p = out.data();
  for (std::size_t i = 0; i < out.size(); ++i) p[i] = 0;
}

}  // namespace codebook::platform
