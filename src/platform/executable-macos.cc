// Where the executable lies on macOS: the path dyld loaded it from, with
// links (Homebrew's bin entries) resolved.
#include <mach-o/dyld.h>

#include <cstdint>
#include <cstring>

#include "src/platform/executable.h"

namespace codebook::platform::posix {

Result<std::string> executablePath(std::string_view) {
  std::uint32_t size = 0;
  ::_NSGetExecutablePath(nullptr, &size);  // only says how much room it needs
  std::string path(size, '\0');
  if (::_NSGetExecutablePath(path.data(), &size) != 0) {
    return Error{"_NSGetExecutablePath: путь не поместился"};
  }
  path.resize(std::strlen(path.c_str()));
  return resolvedPath(path);
}

}  // namespace codebook::platform::posix
