// errno values as the program reports them: strerror's words.
#include "src/platform/system_error.h"

#include <cerrno>
#include <cstring>

namespace codebook::platform {

bool meansNothingThere(unsigned long code) {
  return code == ENOENT || code == ENOTDIR;
}

Error errorFromCode(std::string_view op, std::string_view subject,
                    unsigned long code) {
  return formatSystemError(op, subject, std::strerror(static_cast<int>(code)));
}

}  // namespace codebook::platform
