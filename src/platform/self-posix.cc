// The executable's location on POSIX systems, read from /proc/self/exe: the
// kernel's own record, unlike argument zero, which the caller chooses.
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

#include "platform/self.h"

namespace platform {

Result<std::string> installedDataDir() {
  std::string exe(256, '\0');
  for (;;) {
    const ssize_t n = ::readlink("/proc/self/exe", exe.data(), exe.size());
    if (n < 0) {
      return Error{std::string("readlink /proc/self/exe: ") +
                   std::strerror(errno)};
    }
    // readlink truncates silently: a full buffer may be a cut path.
    if (static_cast<std::size_t>(n) < exe.size()) {
      exe.resize(static_cast<std::size_t>(n));
      break;
    }
    exe.resize(exe.size() * 2);
  }
  // <prefix>/bin/codebook -> <prefix>/share/codebook
  const std::filesystem::path prefix =
      std::filesystem::path(exe).parent_path().parent_path();
  return (prefix / "share" / "codebook").string();
}

}  // namespace platform
