#include <cerrno>
#include <cstring>

#include "src/platform/system_error.h"

namespace platform {

Error errorFromCode(std::string_view op, std::string_view subject,
                    unsigned long code) {
  const int err = static_cast<int>(code);
  const ErrorKind kind = err == ENOENT   ? ErrorKind::kNotFound
                         : err == ENOMEM ? ErrorKind::kOutOfMemory
                                         : ErrorKind::kIo;
  return formatSystemError(op, subject, std::strerror(err), kind);
}

}  // namespace platform
