// Where the executable lies on a system that has no call to tell (OpenBSD,
// and Linux built with the portable calls only): argument zero, read the way
// the shell and execvp used it, with links resolved. The caller chooses
// argument zero, so this is only the caller's word. It is enough here: the
// answer only says where the default template is looked for when the working
// directory has none, so a false one does no more than -doc lets any caller
// do. A program started with a bare name that is not on PATH (execv with a
// made-up argument zero) finds no installed template.
#include "src/platform/executable.h"
#include "src/platform/subprocess.h"

namespace codebook::platform::posix {

Result<std::string> executablePath(std::string_view argumentZero) {
  std::string path(argumentZero);
  // A bare name was looked up along PATH, as for the typesetter; a match
  // through a relative entry is refused the same way, and the installed
  // template then goes unfound.
  if (!path.empty() && path.find('/') == std::string::npos) {
    const Result<std::string> found = findProgram(path);
    path = found ? *found : "";
  }
  if (path.empty()) {
    return Error{"путь к программе неизвестен: нулевой аргумент " +
                 std::string(argumentZero) + " не найден"};
  }
  return resolvedPath(path);
}

}  // namespace codebook::platform::posix
