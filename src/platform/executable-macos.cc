// Where the executable lies on macOS: the path dyld loaded it from, with
// links (Homebrew's bin entries) resolved.
#include <mach-o/dyld.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "src/platform/posix_calls.h"
#include "src/platform/system_error.h"

namespace codebook::platform::posix {

Result<std::string> executablePath(std::string_view) {
  std::uint32_t size = 0;
  ::_NSGetExecutablePath(nullptr, &size);  // only says how much room it needs
  std::string path(size, '\0');
  if (::_NSGetExecutablePath(path.data(), &size) != 0) {
    return Error{"_NSGetExecutablePath: путь не поместился"};
  }
  path.resize(std::strlen(path.c_str()));
  char* real = ::realpath(path.c_str(), nullptr);
  if (real == nullptr) {
    return errorFromCode("realpath", path, static_cast<unsigned long>(errno));
  }
  std::string resolved(real);
  std::free(real);
  return resolved;
}

}  // namespace codebook::platform::posix
