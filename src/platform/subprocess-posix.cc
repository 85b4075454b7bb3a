#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "src/platform/posix_calls.h"
#include "src/platform/subprocess-system.h"
#include "src/platform/subprocess.h"
#include "src/platform/system_error.h"
#include "src/platform/unique_fd.h"

// The environment this program started with, to pass on in part.
extern char** environ;

namespace codebook::platform {
namespace {

std::string systemMessage(int err) { return std::strerror(err); }

// The signals sent to end a program, whose default action ends it: a kill,
// Ctrl-C or Ctrl-Backslash, a closed terminal, a timer or CPU limit, a signal
// of the user's own. Not among them: kProgramSignals; the faults (SIGSEGV,
// SIGABRT, ...), which are the program's own bugs and no request to end;
// SIGKILL and SIGSTOP, which cannot be caught. Whatever they mean, the child
// gets the one request to end that every program understands: a signal of
// its own meaning might do something else there (Node.js opens a debugger on
// SIGUSR1).
struct Ending {
  int number;
  const char* name;
};
constexpr Ending kEnding[] = {
    {SIGTERM, "SIGTERM"}, {SIGINT, "SIGINT"},       {SIGHUP, "SIGHUP"},
    {SIGQUIT, "SIGQUIT"}, {SIGUSR1, "SIGUSR1"},     {SIGUSR2, "SIGUSR2"},
    {SIGALRM, "SIGALRM"}, {SIGVTALRM, "SIGVTALRM"}, {SIGPROF, "SIGPROF"},
    {SIGXCPU, "SIGXCPU"},
};

// Shared with the handler: the running child's group (0 when none), the
// first ending signal and how many came (counted up to 2).
volatile sig_atomic_t childGroup = 0;
volatile sig_atomic_t receivedSignal = 0;
volatile sig_atomic_t signalCount = 0;

// SIGCONT lets a stopped group see the SIGTERM; SIGKILL needs no help.
void askToEnd(pid_t group, bool outright) {
  if (outright) {
    ::kill(-group, SIGKILL);
    return;
  }
  ::kill(-group, SIGTERM);
  ::kill(-group, SIGCONT);
}

// The handler runs with every ending signal blocked, so one at a time.
void onEndingSignal(int sig) {
  // The signal may land between a call and the read of its errno.
  const int savedErrno = errno;
  if (receivedSignal == 0) receivedSignal = sig;
  if (signalCount < 2) signalCount = signalCount + 1;
  const pid_t group = childGroup;
  if (group > 0) askToEnd(group, signalCount > 1);
  errno = savedErrno;
}

const char* signalName(int sig) {
  for (const Ending& e : kEnding) {
    if (e.number == sig) return e.name;
  }
  return "?";
}

// The handlers a scope replaced, put back when the outermost one ends; only
// the run's one thread holds scopes.
int scopeDepth = 0;
struct sigaction savedActions[std::size(kEnding)];
bool installed[std::size(kEnding)] = {};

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

using Clock = std::chrono::steady_clock;

// Sleeps for ms milliseconds or until a signal comes.
void pause(int ms) {
  const timespec span{ms / 1000, (ms % 1000) * 1000000L};
  ::nanosleep(&span, nullptr);
}

// How often a system without a descriptor for the child's end, or a poll
// that fails, looks for it.
constexpr int kLookEveryMs = 50;

// A started child, the leader of its own group: its process id, the ending
// signals held for it and the pipe to its standard input.
class PosixChild : public system::Child {
 public:
  PosixChild(pid_t pid, UniqueFd input, std::unique_ptr<EndingSignals> held)
      : pid_(pid), input_(std::move(input)), held_(std::move(held)) {
    childGroup = pid;
    // One that came while it started goes now.
    if (receivedSignal != 0) askToEnd(pid, signalCount > 1);
  }

  Result<system::Exit> finish(std::string_view data) override {
    Feeder feeder(std::move(input_), data);
    const Result<bool> waited = awaitEnd(feeder);
    feeder.stop();

    // Until it is reaped the ended child keeps its process id, and with it
    // its group's: what it left behind in the group goes now, and nothing
    // sent meanwhile can reach a process that took the id.
    childGroup = 0;
    ::kill(-pid_, SIGKILL);
    if (!waited) return waited.error();
    int status = 0;
    while (::waitpid(pid_, &status, 0) < 0) {
      if (errno != EINTR) return Error{systemMessage(errno)};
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
  // Feeds the input and waits until the child has ended, leaving it to be
  // reaped; kills its group once the grace after an ending signal is over.
  // The ending is looked for before every wait, so a signal that lands
  // between the look and the wait costs at most one wait's length.
  Result<bool> awaitEnd(Feeder& feeder) {
    const UniqueFd ended = posix::childEndDescriptor(pid_);
    bool canPoll = true;
    std::optional<Clock::time_point> killAt;
    bool killed = false;
    for (;;) {
      const int state = hasEnded(pid_, WNOHANG);
      if (state == 1) return true;
      if (state < 0 && errno != EINTR) return Error{systemMessage(errno)};

      int timeout = ended.valid() && canPoll ? -1 : kLookEveryMs;
      if (receivedSignal != 0 && !killed) {
        if (!killAt)
          killAt = Clock::now() + std::chrono::seconds(kGraceSeconds);
        const auto left =
            std::chrono::ceil<std::chrono::milliseconds>(*killAt - Clock::now())
                .count();
        if (left <= 0) {
          askToEnd(pid_, true);
          killed = true;
        } else if (timeout < 0 || left < timeout) {
          timeout = static_cast<int>(left);
        }
      }
      if (!canPoll) {
        pause(timeout);
        continue;
      }

      pollfd fds[2];
      nfds_t count = 0;
      if (ended.valid()) fds[count++] = {ended.get(), POLLIN, 0};
      const nfds_t feedAt = count;
      if (feeder.feeding()) fds[count++] = {feeder.fd(), POLLOUT, 0};
      const int n = ::poll(fds, count, timeout);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        // The input stops here; the end is still looked for now and then.
        if (feeder.feeding()) feeder.fail("poll: " + systemMessage(errno));
        canPoll = false;
        continue;
      }
      if (feedAt < count && fds[feedAt].revents != 0) feeder.write();
    }
  }

  pid_t pid_;
  UniqueFd input_;
  std::unique_ptr<EndingSignals> held_;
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

  std::vector<std::string> here;
  for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry)
    here.emplace_back(*entry);
  const std::vector<std::string> environment = childEnvironment(here, ':');
  std::vector<char*> envp;
  for (const std::string& entry : environment) {
    envp.push_back(const_cast<char*>(entry.c_str()));
  }
  envp.push_back(nullptr);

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

  // Held before the start, so that a signal meanwhile is kept for the
  // child rather than ending this program.
  auto held = std::make_unique<EndingSignals>();
  // The typesetter creates the PDF's pages and any file of its own readable
  // by its owner only: they hold the codes. The umask is the only way to say
  // so, and no other thread of this program creates files meanwhile.
  const mode_t oldMask = ::umask(077);
  pid_t pid = -1;
  const int rc =
      posix::spawnChild(posix::ChildStart{run.program.c_str(), argv.data(),
                                          envp.data(), readEnd.get()},
                        &pid);
  ::umask(oldMask);
  if (rc != 0) return failure(rc);
  return std::unique_ptr<Child>(
      std::make_unique<PosixChild>(pid, std::move(writeEnd), std::move(held)));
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

EndingSignals::EndingSignals() {
  if (scopeDepth++ > 0) return;
  struct sigaction note {};
  note.sa_handler = onEndingSignal;
  sigemptyset(&note.sa_mask);
  for (const Ending& e : kEnding) sigaddset(&note.sa_mask, e.number);
  // A signal this program was started with ignored (nohup, a background
  // job) stays ignored, as its caller meant.
  for (std::size_t i = 0; i < std::size(kEnding); ++i) {
    const int sig = kEnding[i].number;
    installed[i] = ::sigaction(sig, nullptr, &savedActions[i]) == 0 &&
                   savedActions[i].sa_handler != SIG_IGN &&
                   ::sigaction(sig, &note, nullptr) == 0;
  }
}

EndingSignals::~EndingSignals() {
  if (--scopeDepth > 0) return;
  for (std::size_t i = 0; i < std::size(kEnding); ++i) {
    if (installed[i]) ::sigaction(kEnding[i].number, &savedActions[i], nullptr);
    installed[i] = false;
  }
}

std::optional<std::string> endingSignal() {
  const int sig = receivedSignal;
  if (sig == 0) return std::nullopt;
  return signalName(sig);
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
