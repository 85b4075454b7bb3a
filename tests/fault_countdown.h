// The countdown the fault injectors share: with VARIABLE=k the k-th counted
// call of the program's own process fails, and only that one, so that a
// test can sweep k = 1, 2, … until a run succeeds, as SQLite's tests do.
// Counting starts when the preload is loaded, before the program's own
// start. Calls in a child the program starts (the stand-in typesetter
// inherits the preload) or in its forked copy before exec are not counted.
// With COUNT_FILE named, the number of counted calls is written there at
// exit, which tells the sweep how far a successful run goes.
#ifndef CODEBOOK_TESTS_FAULT_COUNTDOWN_H_
#define CODEBOOK_TESTS_FAULT_COUNTDOWN_H_

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace fault_countdown {

class Countdown {
 public:
  // Called from the preload's constructor, once; until then nothing counts,
  // so the allocations setenv and atexit make here pass.
  void start(const char* variable, const char* countFileVariable) {
    const char* at = std::getenv(variable);
    at_ = at ? std::strtoul(at, nullptr, 10) : 0;
    countFile_ = std::getenv(countFileVariable);
    // A child image loads the preload afresh: the variable naming the
    // program's process tells it that it is not the program.
    const long self = static_cast<long>(::getpid());
    const char* pid = std::getenv("CODEBOOK_FAULT_PID");
    if (pid != nullptr && std::strtol(pid, nullptr, 10) != self) return;
    if (pid == nullptr) {
      char text[24];
      std::snprintf(text, sizeof text, "%ld", self);
      ::setenv("CODEBOOK_FAULT_PID", text, 1);
    }
    if (countFile_ != nullptr) std::atexit(writeCount);
    owner_ = self;
  }

  // Counts a call; true for the one that must fail.
  bool fails() {
    if (owner_ < 0 || static_cast<long>(::getpid()) != owner_) return false;
    return ++count_ == at_;
  }

  static Countdown& instance() {
    static constinit Countdown c;
    return c;
  }

 private:
  static void writeCount() {
    Countdown& c = instance();
    if (static_cast<long>(::getpid()) != c.owner_) return;
    c.owner_ = -1;  // the count's own file is not counted
    char text[24];
    const int size = std::snprintf(text, sizeof text, "%lu\n", c.count_);
    const int fd = ::open(c.countFile_, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) return;
    (void)!::write(fd, text, static_cast<std::size_t>(size));
    ::close(fd);
  }

  unsigned long at_ = 0;
  unsigned long count_ = 0;
  const char* countFile_ = nullptr;
  long owner_ = -1;
};

}  // namespace fault_countdown

#endif  // CODEBOOK_TESTS_FAULT_COUNTDOWN_H_
