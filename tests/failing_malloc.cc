// Preloaded into the program to stand for a machine short of memory: every
// allocation of CODEBOOK_FAIL_ALLOC_FROM bytes or more fails, the rest go
// on to the C library. The sanitizers bring an allocator of their own, so
// their builds do not use it.
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" void* __libc_malloc(std::size_t size);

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

}  // namespace

extern "C" void* malloc(std::size_t size) {
  if (size >= failingFrom()) {
    errno = ENOMEM;
    return nullptr;
  }
  return __libc_malloc(size);
}
