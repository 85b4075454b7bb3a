#include <windows.h>

#include "src/platform/system_error.h"
#include "src/platform/win32.h"

namespace platform {

Error errorFromCode(std::string_view op, std::string_view subject,
                    unsigned long code) {
  ErrorKind kind = ErrorKind::kIo;
  switch (code) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
      kind = ErrorKind::kNotFound;
      break;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
      kind = ErrorKind::kOutOfMemory;
      break;
  }
  return formatSystemError(op, subject, win32::systemMessage(code), kind);
}

}  // namespace platform
