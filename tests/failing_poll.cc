// Preloaded into the program to stand for a system that cannot wait on the
// typesetter's input pipe: every poll fails as it would when the kernel runs
// out of memory. The fortified build calls the checking variant.
#include <poll.h>

#include <cerrno>
#include <cstddef>

extern "C" int poll(pollfd*, nfds_t, int) {
  errno = ENOMEM;
  return -1;
}

extern "C" int __poll_chk(pollfd*, nfds_t, int, std::size_t) {
  errno = ENOMEM;
  return -1;
}
