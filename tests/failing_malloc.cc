// Preloaded into the program to stand for a machine short of memory, in one
// of two ways:
// - CODEBOOK_FAIL_ALLOC_FROM: every allocation of that many bytes or more
//   fails;
// - CODEBOOK_FAIL_ALLOC_AT=k: the k-th allocation of the program's own
//   process fails (from 1), and only that one, as SQLite's tests sweep k
//   until a run succeeds; CODEBOOK_FAIL_ALLOC_COUNT names a file that gets
//   the number of allocations made, written at exit.
// The rest go on to the C library. The sanitizers bring an allocator of
// their own, so their builds do not use it.
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "tests/fault_countdown.h"

extern "C" void* __libc_malloc(std::size_t size);
extern "C" void* __libc_calloc(std::size_t count, std::size_t size);
extern "C" void* __libc_realloc(void* memory, std::size_t size);

namespace {

std::size_t failingFrom() {
  // getenv allocates nothing, so it may run inside malloc.
  static const std::size_t from = [] {
    const char* text = std::getenv("CODEBOOK_FAIL_ALLOC_FROM");
    return text ? static_cast<std::size_t>(std::strtoull(text, nullptr, 10))
                : SIZE_MAX;
  }();
  return from;
}

__attribute__((constructor)) void startCountdown() {
  fault_countdown::Countdown::instance().start("CODEBOOK_FAIL_ALLOC_AT",
                                               "CODEBOOK_FAIL_ALLOC_COUNT");
}

bool fails(std::size_t size) {
  if (size >= failingFrom() || fault_countdown::Countdown::instance().fails()) {
    errno = ENOMEM;
    return true;
  }
  return false;
}

}  // namespace

extern "C" void* malloc(std::size_t size) {
  return fails(size) ? nullptr : __libc_malloc(size);
}

extern "C" void* calloc(std::size_t count, std::size_t size) {
  return fails(count * size) ? nullptr : __libc_calloc(count, size);
}

extern "C" void* realloc(void* memory, std::size_t size) {
  return fails(size) ? nullptr : __libc_realloc(memory, size);
}
