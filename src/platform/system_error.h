// The error of a failed system call, its kind taken from the system's code
// (ENOENT or ERROR_FILE_NOT_FOUND is kNotFound, the rest kOther) and its
// message "op subject: system message". Each half of the platform layer
// implements it for its own codes.
#ifndef CODEBOOK_PLATFORM_SYSTEM_ERROR_H_
#define CODEBOOK_PLATFORM_SYSTEM_ERROR_H_

#include <string_view>

#include "base/result.h"

namespace codebook::platform {

// code is an errno value on POSIX, a GetLastError() value on Windows.
ErrorKind kindOfCode(unsigned long code);

Error errorFromCode(std::string_view op, std::string_view subject,
                    unsigned long code);

// The same for an errno value, which is never negative.
inline ErrorKind kindOfCode(int code) {
  return kindOfCode(static_cast<unsigned long>(code));
}
inline Error errorFromCode(std::string_view op, std::string_view subject,
                           int code) {
  return errorFromCode(op, subject, static_cast<unsigned long>(code));
}

}  // namespace codebook::platform

#endif  // CODEBOOK_PLATFORM_SYSTEM_ERROR_H_
