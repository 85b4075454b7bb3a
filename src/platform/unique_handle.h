// UniqueHandle: owns one handle of the system (a POSIX descriptor, a Windows
// handle) and closes it when it goes, so that no exit path of the platform
// halves leaks one. Traits give the handle's type, its invalid value, what
// counts as valid and how it closes.
#ifndef CODEBOOK_PLATFORM_UNIQUE_HANDLE_H_
#define CODEBOOK_PLATFORM_UNIQUE_HANDLE_H_

#include <utility>

namespace codebook::platform {

template <class Traits>
class UniqueHandle {
 public:
  using Value = typename Traits::Value;

  UniqueHandle() = default;
  explicit UniqueHandle(Value handle) : handle_(handle) {}
  ~UniqueHandle() { reset(); }
  UniqueHandle(UniqueHandle&& other) noexcept : handle_(other.release()) {}
  UniqueHandle& operator=(UniqueHandle&& other) noexcept {
    reset(other.release());
    return *this;
  }
  UniqueHandle(const UniqueHandle&) = delete;
  UniqueHandle& operator=(const UniqueHandle&) = delete;

  bool valid() const { return Traits::valid(handle_); }
  Value get() const { return handle_; }
  // Gives the handle up, e.g. so that its close can be checked.
  Value release() { return std::exchange(handle_, Traits::invalid()); }
  void reset(Value handle = Traits::invalid()) {
    if (valid()) Traits::close(handle_);
    handle_ = handle;
  }
  // Closes now and reports the system's result: a failed close can be the
  // first report of a failed write. The handle is gone either way.
  auto close() { return Traits::close(release()); }

 private:
  Value handle_ = Traits::invalid();
};

}  // namespace codebook::platform

#endif  // CODEBOOK_PLATFORM_UNIQUE_HANDLE_H_
