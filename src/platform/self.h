// Where the program itself lies, so that it can find the files installed
// with it when the working directory has none.
#ifndef CODEBOOK_PLATFORM_SELF_H_
#define CODEBOOK_PLATFORM_SELF_H_

#include <string>
#include <string_view>

#include "base/result.h"

namespace codebook::platform {

// The directory that holds the templates installed with the program: the
// share/codebook directory beside the executable's bin directory on POSIX
// systems, the executable's own directory on Windows (the zip keeps them
// side by side). argumentZero is the program's argument zero, the last resort
// of systems that cannot say where the executable is; an error when it does
// not tell either.
Result<std::string> installedDataDir(std::string_view argumentZero);

}  // namespace codebook::platform

#endif  // CODEBOOK_PLATFORM_SELF_H_
