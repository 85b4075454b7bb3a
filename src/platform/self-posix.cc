// The directory installed with the program on POSIX systems, found from the
// executable's own path (posix_calls.h says how each system tells it).
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "src/platform/posix_calls.h"
#include "src/platform/self.h"
#include "src/platform/system_error.h"

namespace codebook::platform {

Result<std::string> posix::resolvedPath(const std::string& path) {
  char* real = ::realpath(path.c_str(), nullptr);
  if (real == nullptr) {
    return errorFromCode("realpath", path, static_cast<unsigned long>(errno));
  }
  std::string resolved(real);
  std::free(real);
  return resolved;
}

Result<std::string> installedDataDir(std::string_view argumentZero) {
  TRY_ASSIGN(exe, posix::executablePath(argumentZero));
  // <prefix>/bin/codebook -> <prefix>/share/codebook
  const std::filesystem::path prefix =
      std::filesystem::path(exe).parent_path().parent_path();
  return (prefix / "share" / "codebook").string();
}

}  // namespace codebook::platform
