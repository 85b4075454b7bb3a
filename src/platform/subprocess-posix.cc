#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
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

namespace codebook::platform {
namespace {

std::string systemMessage(int err) { return std::strerror(err); }

// The signals sent to end a program, whose default action ends it: a kill,
// Ctrl-C or Ctrl-Backslash, a closed terminal, a timer or CPU limit, a signal
// of the user's own. While the typesetter runs they go on to it, so that it
// does not outlive the program and write a PDF nobody protects or reports.
// Not among them: SIGPIPE and SIGXFSZ, which this program ignores to see a
// failed write as an error; the faults (SIGSEGV, SIGABRT, ...), which are
// its own bugs and no request to end; SIGKILL and SIGSTOP, which cannot be
// caught. On Linux the child's parent-death signal covers what is left.
struct Forwarded {
  int number;
  const char* name;
};
constexpr Forwarded kForwarded[] = {
    {SIGTERM, "SIGTERM"}, {SIGINT, "SIGINT"},       {SIGHUP, "SIGHUP"},
    {SIGQUIT, "SIGQUIT"}, {SIGUSR1, "SIGUSR1"},     {SIGUSR2, "SIGUSR2"},
    {SIGALRM, "SIGALRM"}, {SIGVTALRM, "SIGVTALRM"}, {SIGPROF, "SIGPROF"},
    {SIGXCPU, "SIGXCPU"},
};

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
  for (const Forwarded& f : kForwarded) {
    if (f.number == sig) return f.name;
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
    for (const Forwarded& f : kForwarded) sigaddset(&forward.sa_mask, f.number);
    for (std::size_t i = 0; i < std::size(kForwarded); ++i) {
      const int sig = kForwarded[i].number;
      installed_[i] = ::sigaction(sig, nullptr, &old_[i]) == 0 &&
                      old_[i].sa_handler != SIG_IGN &&
                      ::sigaction(sig, &forward, nullptr) == 0;
    }
  }
  ~ForwardedSignals() {
    childPid = 0;
    for (std::size_t i = 0; i < std::size(kForwarded); ++i) {
      if (installed_[i]) ::sigaction(kForwarded[i].number, &old_[i], nullptr);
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
      return Error{systemMessage(waitError)};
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

Result<std::unique_ptr<Child>> startChild(const ChildRun& run) {
  const auto failure = [](int err) { return Error{systemMessage(err)}; };

  std::vector<char*> argv;
  for (const std::string& arg : run.args) {
    argv.push_back(const_cast<char*>(arg.c_str()));
  }
  argv.push_back(nullptr);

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
  } else {
    readEnd.reset(::open("/dev/null", O_RDONLY | O_CLOEXEC));
    if (!readEnd.valid()) return failure(errno);
  }
  // Duplicating a descriptor onto itself would keep its close-on-exec flag,
  // so keep the child's input clear of the standard descriptors.
  if (readEnd.get() <= STDERR_FILENO) {
    readEnd.reset(::fcntl(readEnd.get(), F_DUPFD_CLOEXEC, STDERR_FILENO + 1));
    if (!readEnd.valid()) return failure(errno);
  }

  // Installed before the start, so that a signal meanwhile is kept for the
  // child rather than ending this program.
  auto forwarded = std::make_unique<ForwardedSignals>();
  // The typesetter creates the PDF's pages and any file of its own readable
  // by its owner only: they hold the codes. The umask is the only way to say
  // so, and no other thread of this program creates files meanwhile.
  const mode_t oldMask = ::umask(077);
  pid_t pid = -1;
  const int rc = posix::spawnChild(
      posix::ChildStart{run.program.c_str(), argv.data(), readEnd.get()}, &pid);
  ::umask(oldMask);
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
