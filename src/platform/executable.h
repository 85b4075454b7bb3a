// Where the running executable lies on a POSIX system, for finding what was
// installed beside it. Each system family has its own call for it
// (executable-*.cc, one picked by the build), with argument zero as the
// fallback where there is none.
#ifndef CODEBOOK_PLATFORM_EXECUTABLE_H_
#define CODEBOOK_PLATFORM_EXECUTABLE_H_

#include <string>
#include <string_view>

#include "base/result.h"

namespace codebook::platform::posix {

// The full path of the running executable, links resolved. argumentZero is
// what the program was started with, for systems that cannot tell.
Result<std::string> executablePath(std::string_view argumentZero);

// path with every link and "." or ".." resolved (realpath), for the
// executable-*.cc that learn a path which may go through links.
Result<std::string> resolvedPath(const std::string& path);

}  // namespace codebook::platform::posix

#endif  // CODEBOOK_PLATFORM_EXECUTABLE_H_
