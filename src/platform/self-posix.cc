// The directory installed with the program on POSIX systems, found from the
// executable's own path (posix_calls.h says how each system tells it).
#include <filesystem>
#include <string>

#include "src/platform/posix_calls.h"
#include "src/platform/self.h"

namespace codebook::platform {

Result<std::string> installedDataDir(std::string_view argumentZero) {
  TRY_ASSIGN(exe, posix::executablePath(argumentZero));
  // <prefix>/bin/codebook -> <prefix>/share/codebook
  const std::filesystem::path prefix =
      std::filesystem::path(exe).parent_path().parent_path();
  return (prefix / "share" / "codebook").string();
}

}  // namespace codebook::platform
