// Where the program itself lies, so that it can find the files installed
// with it when the working directory has none.
#ifndef CODEBOOK_PLATFORM_SELF_H_
#define CODEBOOK_PLATFORM_SELF_H_

#include <string>

#include "result.h"

namespace platform {

// The directory that holds the templates installed with the program: the
// share/codebook directory beside the executable's bin directory on POSIX
// systems, the executable's own directory on Windows (the zip keeps them
// side by side). An error when the system cannot say where the executable is.
Result<std::string> installedDataDir();

}  // namespace platform

#endif  // CODEBOOK_PLATFORM_SELF_H_
