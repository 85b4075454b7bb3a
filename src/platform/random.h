// The operating system's cryptographically secure random source.
#ifndef CODEBOOK_PLATFORM_RANDOM_H_
#define CODEBOOK_PLATFORM_RANDOM_H_

#include <cstdint>
#include <span>

#include "base/result.h"

namespace codebook::platform {

// Fills all of out from the system source, in one or more requests (the
// system takes at most 256 bytes a request on some platforms). On failure
// out holds nothing to be used.
Status secureRandomFill(std::span<std::uint8_t> out);

// Overwrites out with zeros in a way the compiler may not leave out, for
// random bytes that are no longer needed.
void wipe(std::span<std::uint8_t> out);

}  // namespace codebook::platform

#endif  // CODEBOOK_PLATFORM_RANDOM_H_
