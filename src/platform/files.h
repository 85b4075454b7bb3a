// File-system access the program needs, behind one small interface so that
// the logic never sees the operating system's calls.
#ifndef CODEBOOK_PLATFORM_FILES_H_
#define CODEBOOK_PLATFORM_FILES_H_

#include <string>

#include "result.h"

namespace platform {

// Reads a whole file. Errors read "open <path>: <system message>" (or "read").
Result<std::string> readFile(const std::string& path);

}  // namespace platform

#endif  // CODEBOOK_PLATFORM_FILES_H_
