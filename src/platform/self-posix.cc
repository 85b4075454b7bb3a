// The directory installed with the program on POSIX systems, found from the
// executable's own path (executable.h says how each system tells it).
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "src/platform/executable.h"
#include "src/platform/self.h"
#include "src/platform/system_error.h"

namespace codebook::platform {

Result<std::string> posix::resolvedPath(const std::string& path) {
  // realpath allocates the answer with malloc.
  const std::unique_ptr<char, decltype(&std::free)> real(
      ::realpath(path.c_str(), nullptr), &std::free);
  if (real == nullptr) {
    return errorFromCode("realpath", path, static_cast<unsigned long>(errno));
  }
  return std::string(real.get());
}

Result<std::string> installedDataDir(std::string_view argumentZero) {
  TRY_ASSIGN(exe, posix::executablePath(argumentZero));
  // <prefix>/bin/codebook -> <prefix>/share/codebook
  const std::filesystem::path prefix =
      std::filesystem::path(exe).parent_path().parent_path();
  return (prefix / "share" / "codebook").string();
}

}  // namespace codebook::platform
