/*
 * Lets tests run programs as real child processes on POSIX and inspect what they leave behind. The
 * central routine spawns a child with its own directory, environment and signal defaults, waits
 * for it, and returns its output and its exit status or signal. Smaller helpers locate the built
 * binary, install the fake typesetter, read mode bits and change this process's variables. A
 * failed system call that is checked is recorded as a test failure and the helper still returns,
 * so callers go on with a default result.
 */
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>

#include "src/platform/posix_calls.h"
#include "tests/test_util.h"

extern char** environ;

namespace codebook::testutil {

std::string binaryDir() {
  return std::filesystem::path(CODEBOOK_BIN).parent_path().string();
}

std::string codebookPath() { return CODEBOOK_BIN; }

void installFakeTypst(const std::string& dir) {
  // Replaced rather than overwritten: a copy still running cannot be.
  removeFile(dir + "/typst");
  copyFile(FAKE_TYPST, dir + "/typst");
  // Set explicitly so that the copy is executable whatever mode the copying left.
  if (::chmod((dir + "/typst").c_str(), 0755) != 0) {
    ADD_FAILURE() << "chmod " << dir << "/typst: " << std::strerror(errno);
  }
}

unsigned permissionBits(const std::string& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) {
    ADD_FAILURE() << "stat " << path << ": " << std::strerror(errno);
    return 0;
  }
  // Drops the file type and keeps the permission, set-id and sticky bits: 0100400 becomes 0400.
  return st.st_mode & 07777;
}

// Keeps unset (nullopt) apart from set but empty, so a saved value can be handed back to
// setVariable to restore either state.
std::optional<std::string> variable(const std::string& name) {
  const char* value = std::getenv(name.c_str());
  if (value == nullptr) return std::nullopt;
  return value;
}

void setVariable(const std::string& name,
                 const std::optional<std::string>& value) {
  if (value) {
    ::setenv(name.c_str(), value->c_str(), 1);
  } else {
    ::unsetenv(name.c_str());
  }
}

ProcessResult runProcess(const std::vector<std::string>& argv,
                         const std::string& cwd, const EnvChanges& env) {
  // Output goes to files rather than pipes: nothing to drain while waiting.
  TempDir capture;
  const std::string outPath = capture / "out";
  const std::string errPath = capture / "err";

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0600);
  // File actions run in the child in the order added, so the output paths are opened before the
  // directory changes, and this process's own directory stays as it is.
  posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
  // The test binary sets these signals as the program does; what it starts
  // begins with the defaults, as from a shell.
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t defaults;
  sigemptyset(&defaults);
  for (int sig : platform::posix::kProgramSignals) sigaddset(&defaults, sig);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  // Without this flag the signal set above would be ignored.
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF);

  std::vector<char*> args;
  for (const std::string& arg : argv)
    args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);

  // Built apart from this process's own environment, which other threads
  // may be reading.
  std::map<std::string, std::string> variables;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string text = *entry;
    const std::size_t eq = text.find('=');
    // Splits at the first "=", so "A=b=c" gives A the value "b=c".
    variables[text.substr(0, eq)] =
        eq == std::string::npos ? "" : text.substr(eq + 1);
  }
  for (const auto& [name, value] : env) {
    if (value) {
      variables[name] = *value;
    } else {
      variables.erase(name);
    }
  }
  std::vector<std::string> entries;
  for (const auto& [name, value] : variables) {
    entries.push_back(name + "=" + value);
  }
  std::vector<char*> envp;
  // Pointers are taken only once entries is complete, since growing it could move the strings they
  // point into.
  for (std::string& entry : entries) envp.push_back(entry.data());
  envp.push_back(nullptr);

  ProcessResult result;
  pid_t pid;
  // No PATH search is done, so argv must be non-empty and start with a path. The error comes back
  // as the return value, not in errno.
  const int rc =
      posix_spawn(&pid, args[0], &actions, &attr, args.data(), envp.data());
  posix_spawnattr_destroy(&attr);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) {
    ADD_FAILURE() << "posix_spawn " << argv[0] << ": " << std::strerror(rc);
    return result;
  }
  int status;
  // A signal handled here can interrupt the wait, which is then simply repeated.
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  // Only one of the two applies: a child killed by a signal leaves exitStatus at its initial
  // value.
  if (WIFEXITED(status)) result.exitStatus = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
  result.out = readFile(outPath);
  result.err = readFile(errPath);
  return result;
}

}  // namespace codebook::testutil
