// The operating system's cryptographically secure random source.
#ifndef CODEBOOK_PLATFORM_RANDOM_H_
#define CODEBOOK_PLATFORM_RANDOM_H_

#include <cstdint>

#include "base/result.h"

namespace codebook::platform {

// Fills out[0] and out[1] with one request to the system source; no
// buffering, so every call is a fresh request.
Status secureRandom2(std::uint8_t out[2]);

}  // namespace codebook::platform

#endif  // CODEBOOK_PLATFORM_RANDOM_H_
