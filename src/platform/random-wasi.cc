// The secure random source of the WebAssembly build: WASI's random_get
// (through getentropy), which the page answers from the browser's
// crypto.getRandomValues alone.
#include "src/platform/random.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>

#include "src/platform/system_error.h"

namespace codebook::platform {

namespace {

// getentropy's limit per request.
constexpr std::size_t kMostPerRequest = 256;

}  // namespace

Status secureRandomFill(std::span<std::uint8_t> out) {
  for (std::size_t got = 0; got < out.size();) {
    const std::size_t want = std::min(kMostPerRequest, out.size() - got);
    if (getentropy(out.data() + got, want) != 0) {
      return errorFromCode("getentropy", "", static_cast<unsigned long>(errno));
    }
    got += want;
  }
  return Ok{};
}

void wipe(std::span<std::uint8_t> out) {
  volatile std::uint8_t* p = out.data();
  for (std::size_t i = 0; i < out.size(); ++i) p[i] = 0;
}

}  // namespace codebook::platform
