// Where the executable lies on FreeBSD, DragonFly and NetBSD: the kernel's
// record of the process, asked through sysctl.
#include <sys/sysctl.h>
#include <sys/types.h>

#include <cerrno>
#include <cstring>

#include "src/platform/executable.h"
#include "src/platform/system_error.h"

namespace codebook::platform::posix {

Result<std::string> executablePath(std::string_view) {
  // The same question under two names: process -1 is this one.
#ifdef __NetBSD__
  int mib[] = {CTL_KERN, KERN_PROC_ARGS, -1, KERN_PROC_PATHNAME};
#else
  int mib[] = {CTL_KERN, KERN_PROC, KERN_PROC_PATHNAME, -1};
#endif
  std::size_t size = 0;
  if (::sysctl(mib, 4, nullptr, &size, nullptr, 0) != 0) {
    return errorFromCode("sysctl", "KERN_PROC_PATHNAME",
                         static_cast<unsigned long>(errno));
  }
  std::string path(size, '\0');
  if (::sysctl(mib, 4, path.data(), &size, nullptr, 0) != 0) {
    return errorFromCode("sysctl", "KERN_PROC_PATHNAME",
                         static_cast<unsigned long>(errno));
  }
  path.resize(std::strlen(path.c_str()));
  return path;
}

}  // namespace codebook::platform::posix
