// The process's own edges on POSIX systems: the signals a run starts with,
// arguments as given (already UTF-8), and standard output and error
// written whole.
#include "src/platform/console.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>

#include "src/platform/posix_calls.h"
#include "src/platform/system_error.h"

namespace codebook::platform {

void prepareProcess() {
  for (const int sig : posix::kProgramSignals) {
    std::signal(sig, sig == SIGCHLD ? SIG_DFL : SIG_IGN);
  }
  sigset_t none;
  sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);
}

void forbidMemoryDumps() { posix::forbidDumps(); }

std::vector<std::string> arguments(int argc, char** argv) {
  if (argc < 1) return {};
  return std::vector<std::string>(argv + 1, argv + argc);
}

std::string programName(int argc, char** argv) {
  return argc > 0 ? argv[0] : "codebook";
}

namespace {

bool writeAll(std::FILE* stream, std::string_view text) {
  const bool written =
      std::fwrite(text.data(), 1, text.size(), stream) == text.size();
  return std::fflush(stream) == 0 && written;
}

}  // namespace

Status writeStdout(std::string_view text) {
  errno = 0;
  if (writeAll(stdout, text)) return Ok{};
  // A closed descriptor may fail before any call sets errno.
  const int err = errno != 0 ? errno : EBADF;
  std::clearerr(stdout);
  return errorFromCode("write", "stdout", static_cast<unsigned long>(err));
}

void writeStderr(std::string_view text) { writeAll(stderr, text); }

bool stderrIsTerminal() { return ::isatty(STDERR_FILENO) == 1; }

}  // namespace codebook::platform
