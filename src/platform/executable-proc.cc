// Where the executable lies on Linux: /proc/self/exe, the kernel's own
// record, unlike argument zero, which the caller chooses.
#include <unistd.h>

#include <cerrno>

#include "src/platform/executable.h"
#include "src/platform/system_error.h"

namespace codebook::platform::posix {

Result<std::string> executablePath(std::string_view) {
  std::string exe(256, '\0');
  for (;;) {
    const ssize_t n = ::readlink("/proc/self/exe", exe.data(), exe.size());
    if (n < 0) {
      return errorFromCode("readlink", "/proc/self/exe",
                           static_cast<unsigned long>(errno));
    }
    // readlink truncates silently: a full buffer may be a cut path.
    if (static_cast<std::size_t>(n) < exe.size()) {
      exe.resize(static_cast<std::size_t>(n));
      return exe;
    }
    exe.resize(exe.size() * 2);
  }
}

}  // namespace codebook::platform::posix
