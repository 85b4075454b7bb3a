#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <system_error>
#include <thread>

#include "platform/subprocess.h"

extern char** environ;

namespace platform {
namespace {

std::string systemMessage(int err) { return std::strerror(err); }

// Reports the file's identity when it is a regular file the user may run.
std::optional<struct stat> runnableFile(const std::string& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
    return std::nullopt;
  }
  if (::faccessat(AT_FDCWD, path.c_str(), X_OK, AT_EACCESS) != 0) {
    return std::nullopt;
  }
  return st;
}

// Writes the whole input and closes the pipe. Runs on its own thread with
// SIGPIPE held back there, so a child that stops reading makes the write
// fail with EPIPE instead of ending the program; that case is no error.
std::optional<Error> feedInput(int fd, std::string_view data,
                               const std::string& name) {
  sigset_t pipeSignal;
  sigemptyset(&pipeSignal);
  sigaddset(&pipeSignal, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &pipeSignal, nullptr);

  std::optional<Error> failure;
  while (!data.empty()) {
    const ssize_t n = ::write(fd, data.data(), data.size());
    if (n >= 0) {
      data.remove_prefix(static_cast<std::size_t>(n));
    } else if (errno != EINTR) {
      if (errno != EPIPE) {
        failure = Error{"write |" + name + ": " + systemMessage(errno)};
      }
      break;
    }
  }
  ::close(fd);

  sigset_t pending;
  if (sigpending(&pending) == 0 && sigismember(&pending, SIGPIPE)) {
    const timespec now{};
    while (sigtimedwait(&pipeSignal, nullptr, &now) < 0 && errno == EINTR) {
    }
  }
  return failure;
}

std::string signalDescription(int sig, bool coreDumped) {
  const char* text = ::strsignal(sig);
  std::string out = text ? text : "signal " + std::to_string(sig);
  for (char& c : out) {
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  if (coreDumped) out += " (core dumped)";
  return out;
}

// Owns the spawn settings so that every exit path releases them.
struct SpawnSetup {
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attr;
  bool haveActions = false;
  bool haveAttr = false;
  int failure = 0;  // the first failing call's error number

  SpawnSetup() {
    note(posix_spawn_file_actions_init(&actions));
    haveActions = failure == 0;
    if (haveActions) note(posix_spawnattr_init(&attr));
    haveAttr = haveActions && failure == 0;
    if (!haveAttr) return;
    // The child starts with no signal blocked, and with SIGPIPE and SIGXFSZ
    // at their defaults even if this program chose to ignore them.
    sigset_t none;
    sigemptyset(&none);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    sigaddset(&defaults, SIGXFSZ);
    note(posix_spawnattr_setsigmask(&attr, &none));
    note(posix_spawnattr_setsigdefault(&attr, &defaults));
    note(posix_spawnattr_setflags(
        &attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF));
  }
  ~SpawnSetup() {
    if (haveAttr) posix_spawnattr_destroy(&attr);
    if (haveActions) posix_spawn_file_actions_destroy(&actions);
  }
  SpawnSetup(const SpawnSetup&) = delete;
  SpawnSetup& operator=(const SpawnSetup&) = delete;

  void note(int rc) {
    if (failure == 0) failure = rc;
  }
};

}  // namespace

Result<std::string> findProgramOn(const std::string& name,
                                  const std::string& searchPath) {
  std::optional<std::string> relativeMatch;
  struct stat relativeId {};
  std::size_t start = 0;
  // No search path at all finds nothing, while an empty entry inside one
  // stands for the current directory.
  while (!searchPath.empty() && start <= searchPath.size()) {
    std::size_t end = searchPath.find(':', start);
    if (end == std::string::npos) end = searchPath.size();
    std::string dir = searchPath.substr(start, end - start);
    start = end + 1;
    if (dir.empty()) dir = ".";
    const bool absolute = dir.front() == '/';
    if (relativeMatch && !absolute) continue;

    const std::string path = dir.back() == '/' ? dir + name : dir + "/" + name;
    const std::optional<struct stat> id = runnableFile(path);
    if (!id) continue;
    if (!relativeMatch) {
      if (absolute) return path;
      relativeMatch = path;
      relativeId = *id;
      continue;
    }
    if (id->st_dev == relativeId.st_dev && id->st_ino == relativeId.st_ino) {
      return path;
    }
    break;
  }
  const std::string prefix = "exec: \"" + name + "\": ";
  if (relativeMatch) {
    return Error{prefix +
                 "cannot run executable found relative to current directory"};
  }
  return Error{prefix + "executable file not found in %PATH%"};
}

Result<std::string> findProgram(const std::string& name) {
  const char* searchPath = std::getenv("PATH");
  return findProgramOn(name, searchPath ? searchPath : "");
}

Result<ChildEnd> runChild(const ChildRun& run) {
  const auto startFailure = [&](int err) {
    return Error{"fork/exec " + run.program + ": " + systemMessage(err)};
  };

  std::vector<char*> argv;
  for (const std::string& arg : run.args) {
    argv.push_back(const_cast<char*>(arg.c_str()));
  }
  argv.push_back(nullptr);

  SpawnSetup setup;
  if (setup.failure != 0) return startFailure(setup.failure);

  // Both ends close on exec, so the child holds only the copy on its
  // standard input and sees the end of input once the writer closes.
  int readEnd = -1;
  int writeEnd = -1;
  if (run.input) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return startFailure(errno);
    readEnd = fds[0];
    writeEnd = fds[1];
    // Duplicating a descriptor onto itself would keep its close-on-exec
    // flag, so keep the read end clear of the standard descriptors.
    if (readEnd <= STDERR_FILENO) {
      const int moved = ::fcntl(readEnd, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
      const int err = errno;
      ::close(readEnd);
      if (moved < 0) {
        ::close(writeEnd);
        return startFailure(err);
      }
      readEnd = moved;
    }
    setup.note(posix_spawn_file_actions_adddup2(&setup.actions, readEnd,
                                                STDIN_FILENO));
  } else {
    setup.note(posix_spawn_file_actions_addopen(&setup.actions, STDIN_FILENO,
                                                "/dev/null", O_RDONLY, 0));
  }

  pid_t pid = -1;
  int rc = setup.failure;
  if (rc == 0) {
    rc = posix_spawn(&pid, run.program.c_str(), &setup.actions, &setup.attr,
                     argv.data(), environ);
  }
  if (readEnd >= 0) ::close(readEnd);
  if (rc != 0) {
    if (writeEnd >= 0) ::close(writeEnd);
    return startFailure(rc);
  }

  ChildEnd end;
  std::thread writer;
  if (run.input) {
    const std::string& name = run.args.empty() ? run.program : run.args[0];
    try {
      writer = std::thread([&end, writeEnd, input = *run.input, &name] {
        end.inputError = feedInput(writeEnd, input, name);
      });
    } catch (const std::system_error& e) {
      // The child still gets an end of input and is waited for; the missing
      // input then counts like any other failure to feed it.
      ::close(writeEnd);
      end.inputError = Error{"write |" + name + ": " + e.what()};
    }
  }

  int status = 0;
  int waitError = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) {
      waitError = errno;
      break;
    }
  }
  if (writer.joinable()) writer.join();
  if (waitError != 0) return Error{"wait: " + systemMessage(waitError)};

  if (WIFEXITED(status)) {
    end.exitStatus = static_cast<std::uint32_t>(WEXITSTATUS(status));
  } else if (WIFSIGNALED(status)) {
    end.signal = signalDescription(WTERMSIG(status), WCOREDUMP(status));
  } else {
    end.signal = "unknown wait status " + std::to_string(status);
  }
  return end;
}

}  // namespace platform
