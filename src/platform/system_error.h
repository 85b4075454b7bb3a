// The error of a failed system call, "op subject: system message", and what
// the system's codes mean where the program acts on them. Each half of the
// platform layer implements it for its own codes.
#ifndef CODEBOOK_PLATFORM_SYSTEM_ERROR_H_
#define CODEBOOK_PLATFORM_SYSTEM_ERROR_H_

#include <string_view>

#include "base/result.h"

namespace codebook::platform {

// code is an errno value on POSIX, a GetLastError() value on Windows.
Error errorFromCode(std::string_view op, std::string_view subject,
                    unsigned long code);

// Whether a failed look at a path says that nothing is there: no such
// entry, or a directory on the way missing (or, on POSIX, a file where a
// directory should be; on Windows, a missing network path).
bool meansNothingThere(unsigned long code);

// The same for an errno value, which is never negative.
inline Error errorFromCode(std::string_view op, std::string_view subject,
                           int code) {
  return errorFromCode(op, subject, static_cast<unsigned long>(code));
}
inline bool meansNothingThere(int code) {
  return meansNothingThere(static_cast<unsigned long>(code));
}

}  // namespace codebook::platform

#endif  // CODEBOOK_PLATFORM_SYSTEM_ERROR_H_
