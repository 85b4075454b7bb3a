// Preloaded into the program to count its requests to the random source:
// each call of either function the program may be built to use is passed on
// and counted, and the count is written at exit to the file that
// CODEBOOK_RANDOM_COUNT names.
#include <dlfcn.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cstddef>
#include <cstdio>
#include <cstdlib>

namespace {

std::atomic<long> requests{0};

struct WriteAtExit {
  ~WriteAtExit() {
    if (const char* path = std::getenv("CODEBOOK_RANDOM_COUNT")) {
      if (FILE* f = std::fopen(path, "w")) {
        std::fprintf(f, "%ld\n", requests.load());
        std::fclose(f);
      }
    }
  }
} writer;

}  // namespace

extern "C" ssize_t getrandom(void* buffer, std::size_t size,
                             unsigned int flags) {
  ++requests;
  return ::syscall(SYS_getrandom, buffer, size, flags);
}

extern "C" int getentropy(void* buffer, std::size_t size) {
  ++requests;
  using Real = int (*)(void*, std::size_t);
  static const Real real =
      reinterpret_cast<Real>(dlsym(RTLD_NEXT, "getentropy"));
  return real(buffer, size);
}
