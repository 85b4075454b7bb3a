// Where the executable lies on a system that has no call to tell (OpenBSD,
// and Linux built with the portable calls only): argument zero, read the way
// the shell and execvp used it, with links resolved. The caller chooses
// argument zero, so this is only the caller's word. It is enough here: the
// answer only says where the default template is looked for when the working
// directory has none, so a false one does no more than -doc lets any caller
// do. A program started with a bare name that is not on PATH (execv with a
// made-up argument zero) finds no installed template.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "src/platform/executable.h"

namespace codebook::platform::posix {
namespace {

// The first runnable file named name along PATH, as execvp finds it; an
// empty entry is the current directory.
std::string alongSearchPath(std::string_view name) {
  const char* searchPath = std::getenv("PATH");
  std::string_view rest = searchPath ? searchPath : "";
  while (searchPath != nullptr) {
    const std::size_t end = rest.find(':');
    const std::string_view dir = rest.substr(0, end);
    std::string path = dir.empty() ? "." : std::string(dir);
    path.append("/").append(name);
    struct stat st;
    if (::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
        ::access(path.c_str(), X_OK) == 0) {
      return path;
    }
    if (end == std::string_view::npos) break;
    rest.remove_prefix(end + 1);
  }
  return {};
}

}  // namespace

Result<std::string> executablePath(std::string_view argumentZero) {
  std::string path(argumentZero);
  if (!path.empty() && path.find('/') == std::string::npos) {
    path = alongSearchPath(path);
  }
  if (path.empty()) {
    return Error{"путь к программе неизвестен: нулевой аргумент " +
                 std::string(argumentZero) + " не найден"};
  }
  return resolvedPath(path);
}

}  // namespace codebook::platform::posix
