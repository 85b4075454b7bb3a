#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/fake_typst/fake_typst.h"

extern char** environ;

namespace codebook::fake_typst {

std::optional<std::string> variable(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr) return std::nullopt;
  return value;
}

std::string readInput() {
  std::string data;
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(0, buffer, sizeof buffer);
    if (n > 0) {
      data.append(buffer, static_cast<std::size_t>(n));
    } else if (n == 0 || errno != EINTR) {
      // End of file and a real error both return what has been gathered; a read broken off by a
      // signal is tried again.
      return data;
    }
  }
}

void closeInput() { ::close(0); }

void dieBySignal(int number) {
  ::signal(number, SIG_DFL);
  ::kill(::getpid(), number);
  ::_exit(126);  // only when the signal did not end the process
}

std::string holdInputInBackground(unsigned seconds) {
  // The child inherits descriptor 0, so the input pipe keeps a reader after this process has
  // ended.
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::sleep(seconds);
    ::_exit(0);
  }
  return pid > 0 ? std::to_string(pid) : std::string();
}

std::string commandLine() { return {}; }

std::string environment() {
  std::string out;
  for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry)
    out += std::string(*entry) + '\0';
  return out;
}

// "SigIgn:\t<hex mask>\n", bit n-1 standing for signal n.
std::string ignoredSignals() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("SigIgn:", 0) == 0) return line + "\n";
  }
  return {};
}

std::string processIds() {
  return std::to_string(::getpid()) + "\n" + std::to_string(::getppid()) + "\n";
}

namespace {

// Where the handler records, set before it is installed.
char caughtPath[4096];

void recordAndDie(int number) {
  // O_EXCL keeps the first record: when the file exists the open fails, and the signal is still
  // raised below.
  const int fd = ::open(caughtPath, O_WRONLY | O_CREAT | O_EXCL, 0600);
  if (fd >= 0) {
    char text[8];
    int n = 0;
    // Digits are made by hand because a signal handler may not safely call formatting functions.
    // They come out backwards: 15 gives "51", which the swaps below turn into "15".
    for (int rest = number; rest > 0 || n == 0; rest /= 10) {
      text[n++] = static_cast<char>('0' + rest % 10);
    }
    for (int i = 0; i < n / 2; ++i) std::swap(text[i], text[n - 1 - i]);
    (void)!::write(fd, text, static_cast<std::size_t>(n));
    ::close(fd);
  }
  ::signal(number, SIG_DFL);
  ::raise(number);
}

}  // namespace

void trapEndingSignals(const std::string& recordDir) {
  if (recordDir.empty()) return;
  const std::string path = recordDir + "/caught";
  if (path.size() >= sizeof caughtPath) return;
  // copy adds no terminating NUL, so it is set separately; the size check above leaves room for
  // it.
  path.copy(caughtPath, path.size());
  caughtPath[path.size()] = '\0';
  for (const int number : {SIGTERM, SIGINT, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2,
                           SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU}) {
    ::signal(number, recordAndDie);
  }
}

void ignoreTerm() { ::signal(SIGTERM, SIG_IGN); }

void stopSelf() { ::raise(SIGSTOP); }

std::string startGrandchild(unsigned, const std::function<void()>& work) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    work();
    ::_exit(0);
  }
  return pid > 0 ? std::to_string(pid) : std::string();
}

void signalParent(int number) { ::kill(::getppid(), number); }

}  // namespace codebook::fake_typst

int main(int argc, char** argv) {
  return codebook::fake_typst::run(std::vector<std::string>(argv, argv + argc));
}
