#include <cerrno>
#include <cstring>

#include "src/platform/system_error.h"

namespace codebook::platform {

ErrorKind kindOfCode(unsigned long code) {
  return code == ENOENT ? ErrorKind::kNotFound : ErrorKind::kOther;
}

Error errorFromCode(std::string_view op, std::string_view subject,
                    unsigned long code) {
  return formatSystemError(op, subject, std::strerror(static_cast<int>(code)),
                           kindOfCode(code));
}

}  // namespace codebook::platform
