// The secure random source of the WebAssembly build: WASI's random_get,
// which the page answers from the browser's crypto.getRandomValues alone.
#include "src/platform/random.h"

#include <unistd.h>

#include <cerrno>

#include "src/platform/system_error.h"

namespace codebook::platform {

Status secureRandom2(std::uint8_t out[2]) {
  if (getentropy(out, 2) != 0) return errorFromCode("getentropy", "", errno);
  return Ok{};
}

}  // namespace codebook::platform
