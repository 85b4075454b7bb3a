// The calls every POSIX system has behind posix_calls.h: macOS, the BSDs,
// and Linux when built to test them (CODEBOOK_PORTABLE_POSIX).
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <unistd.h>
#if __has_include(<sys/random.h>)
#include <sys/random.h>  // getentropy on macOS; elsewhere it is in unistd.h
#endif

#include <cerrno>

#include "src/platform/posix_calls.h"

namespace codebook::platform::posix {

const char* const kRandomCall = "getentropy";

ssize_t randomBytes(void* buffer, std::size_t size) {
  // All or nothing, for up to 256 bytes.
  if (::getentropy(buffer, size) != 0) return -1;
  return static_cast<ssize_t>(size);
}

int closeOnExecPipe(int fds[2]) {
  if (::pipe(fds) != 0) return -1;
  // This program starts its child from one thread only, so nothing can
  // start another program between the pipe and the flags.
  for (int i = 0; i < 2; ++i) {
    if (::fcntl(fds[i], F_SETFD, FD_CLOEXEC) != 0) {
      const int err = errno;
      ::close(fds[0]);
      ::close(fds[1]);
      errno = err;
      return -1;
    }
  }
  return 0;
}

namespace {

// Owns the spawn settings so that every exit path releases them.
struct SpawnSetup {
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attr;
  bool haveActions = false;
  bool haveAttr = false;
  int failure = 0;  // the first failing call's error number

  explicit SpawnSetup(int input) {
    note(posix_spawn_file_actions_init(&actions));
    haveActions = failure == 0;
    if (haveActions) note(posix_spawnattr_init(&attr));
    haveAttr = haveActions && failure == 0;
    if (!haveAttr) return;
    sigset_t none;
    sigemptyset(&none);
    sigset_t defaults;
    sigemptyset(&defaults);
    for (const int sig : kProgramSignals) sigaddset(&defaults, sig);
    note(posix_spawnattr_setsigmask(&attr, &none));
    note(posix_spawnattr_setsigdefault(&attr, &defaults));
    // Group 0: a new group led by the child.
    note(posix_spawnattr_setpgroup(&attr, 0));
    note(posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK |
                                             POSIX_SPAWN_SETSIGDEF |
                                             POSIX_SPAWN_SETPGROUP));
    note(posix_spawn_file_actions_adddup2(&actions, input, STDIN_FILENO));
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

// No parent-death signal here: FreeBSD's procctl and the like would need
// code between fork and exec, as on Linux. The typesetter's group is asked
// to end by the ending signals the program catches; after a SIGKILL of the
// program, which nothing can catch, it runs to its end, and its PDF stays
// the owner-only placeholder the program made, with no message.
int spawnChild(const ChildStart& start, pid_t* pid) {
  SpawnSetup setup(start.input);
  if (setup.failure != 0) return setup.failure;
  // Caught signals return to their defaults in the child by themselves.
  return posix_spawn(pid, start.program, &setup.actions, &setup.attr,
                     start.argv, start.envp);
}

void forbidDumps() {
  const rlimit none{0, 0};
  ::setrlimit(RLIMIT_CORE, &none);
}

UniqueFd childEndDescriptor(pid_t) { return UniqueFd(); }

}  // namespace codebook::platform::posix
