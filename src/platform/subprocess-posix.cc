#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iterator>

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

// Holds SIGPIPE back on this thread while the input is written, so that a
// child that stops reading makes the write fail with EPIPE instead of ending
// the program (which ignores it anyway, but tests of this layer may not).
class PipeSignalHeld {
 public:
  PipeSignalHeld() {
    sigemptyset(&set_);
    sigaddset(&set_, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &set_, &old_);
  }
  ~PipeSignalHeld() {
    if (sigismember(&old_, SIGPIPE)) return;
    sigset_t pending;
    if (sigpending(&pending) == 0 && sigismember(&pending, SIGPIPE)) {
      const timespec now{};
      while (sigtimedwait(&set_, nullptr, &now) < 0 && errno == EINTR) {
      }
    }
    pthread_sigmask(SIG_SETMASK, &old_, nullptr);
  }
  PipeSignalHeld(const PipeSignalHeld&) = delete;
  PipeSignalHeld& operator=(const PipeSignalHeld&) = delete;

 private:
  sigset_t set_;
  sigset_t old_;
};

// The signals that end a run from outside: a kill, Ctrl-C, a closed
// terminal. While the typesetter runs they go on to it, so that it does not
// outlive the program and write a PDF nobody protects.
constexpr int kForwarded[] = {SIGTERM, SIGINT, SIGHUP};

// The child being waited for (0 when none) and the last forwarded signal,
// shared with the handler.
volatile sig_atomic_t childPid = 0;
volatile sig_atomic_t receivedSignal = 0;

void forwardSignal(int sig) {
  receivedSignal = sig;
  const pid_t child = childPid;
  if (child > 0) ::kill(child, sig);
}

const char* signalName(int sig) {
  switch (sig) {
    case SIGTERM:
      return "SIGTERM";
    case SIGINT:
      return "SIGINT";
    case SIGHUP:
      return "SIGHUP";
  }
  return "?";
}

// Forwarding for the time one child runs. A signal this program was started
// with ignored (nohup, a background job) stays ignored, as its caller meant.
class ForwardedSignals {
 public:
  ForwardedSignals() {
    struct sigaction forward {};
    forward.sa_handler = forwardSignal;
    sigemptyset(&forward.sa_mask);
    for (const int sig : kForwarded) sigaddset(&forward.sa_mask, sig);
    for (std::size_t i = 0; i < std::size(kForwarded); ++i) {
      installed_[i] = ::sigaction(kForwarded[i], nullptr, &old_[i]) == 0 &&
                      old_[i].sa_handler != SIG_IGN &&
                      ::sigaction(kForwarded[i], &forward, nullptr) == 0;
    }
  }
  ~ForwardedSignals() {
    childPid = 0;
    for (std::size_t i = 0; i < std::size(kForwarded); ++i) {
      if (installed_[i]) ::sigaction(kForwarded[i], &old_[i], nullptr);
    }
  }
  ForwardedSignals(const ForwardedSignals&) = delete;
  ForwardedSignals& operator=(const ForwardedSignals&) = delete;

  // From here on signals go to the child; one that came while it started
  // goes now.
  void forwardTo(pid_t pid) {
    childPid = pid;
    if (const int sig = receivedSignal; sig != 0) ::kill(pid, sig);
  }

 private:
  struct sigaction old_[std::size(kForwarded)];
  bool installed_[std::size(kForwarded)] = {};
};

// Feeds the input while waiting for the child, on this one thread. The child
// ending stops the feeding even when the pipe is still open elsewhere (a
// background process the child left behind), and anything not yet written
// is then dropped like input a child closed early.
class Feeder {
 public:
  Feeder(int fd, std::string_view data, const std::string& name)
      : fd_(fd), data_(data), name_(name) {
    if (fd_ >= 0 && data_.empty()) stop();
  }
  ~Feeder() { stop(); }
  Feeder(const Feeder&) = delete;
  Feeder& operator=(const Feeder&) = delete;

  bool feeding() const { return fd_ >= 0; }
  int fd() const { return fd_; }

  // Writes what the pipe takes now without waiting.
  void write() {
    PipeSignalHeld held;
    while (fd_ >= 0) {
      const ssize_t n = ::write(fd_, data_.data(), data_.size());
      if (n >= 0) {
        data_.remove_prefix(static_cast<std::size_t>(n));
        if (data_.empty()) stop();
      } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
        return;
      } else if (errno != EINTR) {
        if (errno != EPIPE) {
          failure_ = Error{"write |" + name_ + ": " + systemMessage(errno)};
        }
        stop();
      }
    }
  }

  // Closing the pipe is the child's end of input.
  void stop() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

  std::optional<Error> failure() const { return failure_; }

 private:
  int fd_;
  std::string_view data_;
  const std::string& name_;
  std::optional<Error> failure_;
};

// Whether the child has ended, leaving it to be reaped: 1 or 0, or -1 with
// errno set.
int hasEnded(pid_t pid, int options) {
  siginfo_t info{};
  if (::waitid(P_PID, static_cast<id_t>(pid), &info,
               WEXITED | WNOWAIT | options) != 0) {
    return -1;
  }
  return info.si_pid == pid ? 1 : 0;
}

// A descriptor that becomes readable when the child ends, or -1 where the
// system has none (before Linux 5.3, or filtered away).
int childEndDescriptor(pid_t pid) {
#ifdef SYS_pidfd_open
  return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
#else
  (void)pid;
  return -1;
#endif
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
    // The child starts with no signal blocked, and with SIGPIPE, SIGXFSZ and
    // SIGCHLD at their defaults even if this program or its caller chose to
    // ignore them.
    sigset_t none;
    sigemptyset(&none);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    sigaddset(&defaults, SIGXFSZ);
    sigaddset(&defaults, SIGCHLD);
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
    // Only this end waits on nothing; the child reads as usual.
    ::fcntl(writeEnd, F_SETFL, ::fcntl(writeEnd, F_GETFL) | O_NONBLOCK);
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

  const std::string& name = run.args.empty() ? run.program : run.args[0];
  Feeder feeder(writeEnd, run.input.value_or(std::string_view()), name);
  ForwardedSignals forwarded;

  pid_t pid = -1;
  int rc = setup.failure;
  if (rc == 0) {
    // The typesetter creates the PDF's pages and any file of its own readable
    // by its owner only: they hold the codes. The umask is the only way to
    // say so, and no other thread of this program creates files meanwhile.
    const mode_t oldMask = ::umask(077);
    rc = posix_spawn(&pid, run.program.c_str(), &setup.actions, &setup.attr,
                     argv.data(), environ);
    ::umask(oldMask);
  }
  if (readEnd >= 0) ::close(readEnd);
  if (rc != 0) return startFailure(rc);
  forwarded.forwardTo(pid);

  const int ended = childEndDescriptor(pid);
  while (feeder.feeding()) {
    pollfd fds[2] = {{feeder.fd(), POLLOUT, 0}, {ended, POLLIN, 0}};
    // Without a descriptor for the child's end, look for it now and then.
    const int n = ::poll(fds, ended >= 0 ? 2 : 1, ended >= 0 ? -1 : 50);
    if (n < 0 && errno != EINTR) {
      feeder.stop();
      break;
    }
    if (ended >= 0 && fds[1].revents != 0) break;
    if (ended < 0 && hasEnded(pid, WNOHANG) == 1) break;
    if (fds[0].revents != 0) feeder.write();
  }
  feeder.stop();
  if (ended >= 0) ::close(ended);

  // Until it is reaped the ended child keeps its process id, so a signal
  // forwarded meanwhile cannot reach another process that took the id.
  int waitError = 0;
  while (hasEnded(pid, 0) < 0) {
    if (errno != EINTR) {
      waitError = errno;
      break;
    }
  }
  childPid = 0;
  int status = 0;
  while (waitError == 0 && ::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) waitError = errno;
  }
  if (waitError != 0) return Error{"wait: " + systemMessage(waitError)};

  ChildEnd end;
  end.inputError = feeder.failure();
  if (receivedSignal != 0) end.interruptedBy = signalName(receivedSignal);
  if (WIFEXITED(status)) {
    end.exitStatus = static_cast<std::uint32_t>(WEXITSTATUS(status));
  } else if (WIFSIGNALED(status)) {
    end.signal = signalDescription(WTERMSIG(status), WCOREDUMP(status));
  } else {
    end.signal = "unknown wait status " + std::to_string(status);
  }
  return end;
}

void endAsInterrupted() {
  const int sig = receivedSignal;
  if (sig == 0) return;
  // Ended by the same signal, the caller (a shell, a loop in a script) sees
  // an interruption and not just a failed run.
  ::signal(sig, SIG_DFL);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, sig);
  ::pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
  ::raise(sig);
  std::_Exit(128 + sig);
}

}  // namespace platform
