// Linux's own calls behind posix_calls.h: getrandom needs no open device,
// pipe2 sets close-on-exec in the same call, a parent-death signal ties the
// child's life to the program's, and a pidfd lets one poll wait for the
// child's end and for room in its input together.
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/random.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <iterator>

#include "src/platform/posix_calls.h"

namespace codebook::platform::posix {

const char* const kRandomCall = "getrandom";

ssize_t randomBytes(void* buffer, std::size_t size) {
  return ::getrandom(buffer, size, 0);
}

int closeOnExecPipe(int fds[2]) { return ::pipe2(fds, O_CLOEXEC); }

namespace {

// Between fork and exec only calls that are safe in a signal handler run:
// the parent may have other threads whose locks the child inherits held.
[[noreturn]] void becomeChild(const ChildStart& start, pid_t parent,
                              int report) {
  // SIGKILL when the parent goes, even by SIGKILL, so that no booklet is
  // written after the program that would protect and report it is gone.
  // Set after the fork, it may come too late: a parent already gone has
  // left this process to another one, which getppid then names.
  int err = 0;
  if (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0) err = errno;
  if (err == 0 && ::getppid() != parent) ::_exit(127);
  // A group of its own, which the parent signals and clears as a whole. The
  // parent sets it too, so that it holds whichever of the two runs first.
  if (err == 0 && ::setpgid(0, 0) != 0) err = errno;
  for (int sig = 1; err == 0 && sig < NSIG; ++sig) {
    struct sigaction action;
    if (::sigaction(sig, nullptr, &action) != 0 ||
        action.sa_handler == SIG_DFL) {
      continue;
    }
    if (action.sa_handler == SIG_IGN &&
        std::find(std::begin(kProgramSignals), std::end(kProgramSignals),
                  sig) == std::end(kProgramSignals)) {
      continue;
    }
    struct sigaction byDefault {};
    byDefault.sa_handler = SIG_DFL;
    ::sigaction(sig, &byDefault, nullptr);
  }
  if (err == 0 && ::dup2(start.input, STDIN_FILENO) < 0) err = errno;
  if (err == 0) {
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    ::execve(start.program, start.argv, start.envp);
    err = errno;
  }
  while (::write(report, &err, sizeof err) < 0 && errno == EINTR) {
  }
  ::_exit(127);
}

}  // namespace

// posix_spawn has no way to ask for a parent-death signal, so the child is
// started by hand, the way posix_spawn does it, with that one step added.
int spawnChild(const ChildStart& start, pid_t* pid) {
  int report[2];
  if (::pipe2(report, O_CLOEXEC) != 0) return errno;
  const UniqueFd reader(report[0]);
  UniqueFd writer(report[1]);
  // No handler of this program may run in the child before its defaults
  // are back; what comes meanwhile waits, and reaches the parent here.
  sigset_t all;
  sigset_t old;
  sigfillset(&all);
  ::pthread_sigmask(SIG_SETMASK, &all, &old);
  const pid_t parent = ::getpid();
  const pid_t child = ::fork();
  if (child == 0) becomeChild(start, parent, writer.get());
  const int forkError = errno;
  if (child > 0) ::setpgid(child, child);
  ::pthread_sigmask(SIG_SETMASK, &old, nullptr);
  if (child < 0) return forkError;
  writer.reset();
  // Nothing to read once the exec closed the pipe; an error number if the
  // child could not get that far.
  int err = 0;
  ssize_t n;
  do {
    n = ::read(reader.get(), &err, sizeof err);
  } while (n < 0 && errno == EINTR);
  if (n == sizeof err) {
    while (::waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
    }
    return err;
  }
  *pid = child;
  return 0;
}

void forbidDumps() {
  ::prctl(PR_SET_DUMPABLE, 0);
  // Where the system dumps even such a process (suid_dumpable 2), the size
  // limit still keeps the file from being written.
  const rlimit none{0, 0};
  ::setrlimit(RLIMIT_CORE, &none);
}

UniqueFd childEndDescriptor(pid_t pid) {
  // Before Linux 5.3, or where a filter refuses it, there is none.
#ifdef SYS_pidfd_open
  return UniqueFd(static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)));
#else
  (void)pid;
  return UniqueFd();
#endif
}

}  // namespace codebook::platform::posix
