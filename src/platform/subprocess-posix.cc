#include <fcntl.h>
#include <poll.h>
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
#include <iterator>
#include <memory>

#include "src/platform/posix_calls.h"
#include "src/platform/subprocess-system.h"
#include "src/platform/subprocess.h"
#include "src/platform/system_error.h"
#include "src/platform/unique_fd.h"

extern char** environ;

namespace codebook::platform {
namespace {

std::string systemMessage(int err) { return std::strerror(err); }

// The signals that end a run from outside: a kill, Ctrl-C, a closed
// terminal. While the typesetter runs they go on to it, so that it does not
// outlive the program and write a PDF nobody protects.
constexpr int kForwarded[] = {SIGTERM, SIGINT, SIGHUP};

// The child being waited for (0 when none) and the last forwarded signal,
// shared with the handler.
volatile sig_atomic_t childPid = 0;
volatile sig_atomic_t receivedSignal = 0;

void forwardSignal(int sig) {
  // The signal may land between a call and the read of its errno.
  const int savedErrno = errno;
  receivedSignal = sig;
  const pid_t child = childPid;
  if (child > 0) ::kill(child, sig);
  errno = savedErrno;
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
  Feeder(UniqueFd fd, std::string_view data) : fd_(std::move(fd)), data_(data) {
    if (data_.empty()) stop();
  }

  bool feeding() const { return fd_.valid(); }
  int fd() const { return fd_.get(); }

  // Writes what the pipe takes now without waiting. A child that stops
  // reading makes the write fail with EPIPE: prepareProcess ignores SIGPIPE
  // for the whole process.
  void write() {
    while (fd_.valid()) {
      const ssize_t n = ::write(fd_.get(), data_.data(), data_.size());
      if (n >= 0) {
        data_.remove_prefix(static_cast<std::size_t>(n));
        if (data_.empty()) stop();
      } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
        return;
      } else if (errno != EINTR) {
        if (errno == EPIPE) {
          stop();
        } else {
          fail(systemMessage(errno));
        }
      }
    }
  }

  // Closing the pipe is the child's end of input.
  void stop() { fd_.reset(); }

  // Stops feeding for a failure other than the child's closing its input:
  // the child got only part of it.
  void fail(std::string message) {
    failure_ = std::move(message);
    stop();
  }

  const std::optional<std::string>& failure() const { return failure_; }

 private:
  UniqueFd fd_;
  std::string_view data_;
  std::optional<std::string> failure_;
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

// A started child: its process id, the signals forwarded to it and the
// pipe to its standard input.
class PosixChild : public system::Child {
 public:
  PosixChild(pid_t pid, UniqueFd input,
             std::unique_ptr<ForwardedSignals> forwarded)
      : pid_(pid), input_(std::move(input)), forwarded_(std::move(forwarded)) {
    forwarded_->forwardTo(pid);
  }

  Result<system::Exit> finish(std::string_view data) override {
    Feeder feeder(std::move(input_), data);
    const UniqueFd ended = posix::childEndDescriptor(pid_);
    while (feeder.feeding()) {
      pollfd fds[2] = {{feeder.fd(), POLLOUT, 0}, {ended.get(), POLLIN, 0}};
      // Without a descriptor for the child's end, look for it now and then.
      const int n = ::poll(fds, ended.valid() ? 2 : 1, ended.valid() ? -1 : 50);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        feeder.fail("poll: " + systemMessage(errno));
        break;
      }
      if (ended.valid() && fds[1].revents != 0) break;
      if (!ended.valid() && hasEnded(pid_, WNOHANG) == 1) break;
      if (fds[0].revents != 0) feeder.write();
    }
    feeder.stop();

    // Until it is reaped the ended child keeps its process id, so a signal
    // forwarded meanwhile cannot reach another process that took the id.
    int waitError = 0;
    while (hasEnded(pid_, 0) < 0) {
      if (errno != EINTR) {
        waitError = errno;
        break;
      }
    }
    childPid = 0;
    int status = 0;
    while (waitError == 0 && ::waitpid(pid_, &status, 0) < 0) {
      if (errno != EINTR) waitError = errno;
    }
    if (waitError != 0) {
      return Error{systemMessage(waitError), kindOfCode(waitError)};
    }

    system::Exit exit;
    exit.inputFailure = feeder.failure();
    if (receivedSignal != 0) exit.interruptedBy = signalName(receivedSignal);
    if (WIFEXITED(status)) {
      exit.status = static_cast<std::uint32_t>(WEXITSTATUS(status));
    } else if (WIFSIGNALED(status)) {
      exit.signal = signalDescription(WTERMSIG(status), WCOREDUMP(status));
    } else {
      exit.signal = "unknown wait status " + std::to_string(status);
    }
    return exit;
  }

 private:
  pid_t pid_;
  UniqueFd input_;
  std::unique_ptr<ForwardedSignals> forwarded_;
};

}  // namespace

namespace system {

bool isAbsolute(const std::string& dir) { return dir.front() == '/'; }

std::string joinPath(const std::string& dir, const std::string& name) {
  return dir.back() == '/' ? dir + name : dir + "/" + name;
}

std::optional<FileId> runnableFile(const std::string& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
    return std::nullopt;
  }
  if (::faccessat(AT_FDCWD, path.c_str(), X_OK, AT_EACCESS) != 0) {
    return std::nullopt;
  }
  return FileId{static_cast<std::uint64_t>(st.st_dev),
                static_cast<std::uint64_t>(st.st_ino)};
}

Result<std::unique_ptr<Child>> startChild(const ChildRun& run) {
  const auto failure = [](int err) {
    return Error{systemMessage(err), kindOfCode(err)};
  };

  std::vector<char*> argv;
  for (const std::string& arg : run.args) {
    argv.push_back(const_cast<char*>(arg.c_str()));
  }
  argv.push_back(nullptr);

  SpawnSetup setup;
  if (setup.failure != 0) return failure(setup.failure);

  // Both ends close on exec, so the child holds only the copy on its
  // standard input and sees the end of input once the writer closes.
  UniqueFd readEnd;
  UniqueFd writeEnd;
  if (run.input) {
    int fds[2];
    if (posix::closeOnExecPipe(fds) != 0) return failure(errno);
    readEnd.reset(fds[0]);
    writeEnd.reset(fds[1]);
    // Only this end waits on nothing; the child reads as usual.
    ::fcntl(writeEnd.get(), F_SETFL,
            ::fcntl(writeEnd.get(), F_GETFL) | O_NONBLOCK);
    // Duplicating a descriptor onto itself would keep its close-on-exec
    // flag, so keep the read end clear of the standard descriptors.
    if (readEnd.get() <= STDERR_FILENO) {
      readEnd.reset(::fcntl(readEnd.get(), F_DUPFD_CLOEXEC, STDERR_FILENO + 1));
      if (!readEnd.valid()) return failure(errno);
    }
    setup.note(posix_spawn_file_actions_adddup2(&setup.actions, readEnd.get(),
                                                STDIN_FILENO));
  } else {
    setup.note(posix_spawn_file_actions_addopen(&setup.actions, STDIN_FILENO,
                                                "/dev/null", O_RDONLY, 0));
  }

  // Installed before the start, so that a signal meanwhile is kept for the
  // child rather than ending this program.
  auto forwarded = std::make_unique<ForwardedSignals>();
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
  if (rc != 0) return failure(rc);
  return std::unique_ptr<Child>(std::make_unique<PosixChild>(
      pid, std::move(writeEnd), std::move(forwarded)));
}

}  // namespace system

Result<std::string> findProgramOn(const std::string& name,
                                  const std::string& searchPath) {
  // No search path at all finds nothing, while an empty entry inside one
  // stands for the current directory.
  std::vector<std::string> dirs;
  if (!searchPath.empty()) {
    for (std::string& dir : system::splitAt(searchPath, ':')) {
      dirs.push_back(dir.empty() ? "." : std::move(dir));
    }
  }
  return system::findAlong(name, dirs, {""});
}

Result<std::string> findProgram(const std::string& name) {
  const char* searchPath = std::getenv("PATH");
  return findProgramOn(name, searchPath ? searchPath : "");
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

}  // namespace codebook::platform
