/*
 * Tells Windows error codes for a missing path from other failures, and words any code through
 * win32::systemMessage.
 */
#include <windows.h>

#include "src/platform/system_error.h"
#include "src/platform/win32.h"

namespace codebook::platform {

bool meansNothingThere(unsigned long code) {
  switch (code) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
      return true;
  }
  // Any other code, such as ERROR_ACCESS_DENIED, does not prove the path empty.
  return false;
}

Error errorFromCode(std::string_view op, std::string_view subject,
                    unsigned long code) {
  return formatSystemError(op, subject, win32::systemMessage(code));
}

}  // namespace codebook::platform
