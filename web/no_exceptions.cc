// Debian's wasm32 C++ runtime is built without exceptions: what the standard
// library would throw (running out of memory, above all) ends the module
// with a trap here, which the page reports as an error of its own.
#include <cstddef>

extern "C" {

[[noreturn]] void* __cxa_allocate_exception(std::size_t) { __builtin_trap(); }

[[noreturn]] void __cxa_throw(void*, void*, void (*)(void*)) {
  __builtin_trap();
}

}  // extern "C"
