// UniqueFd: owns one POSIX file descriptor and closes it when it goes, so
// that no exit path of the POSIX halves leaks one. Only POSIX builds use it.
#ifndef CODEBOOK_PLATFORM_UNIQUE_FD_H_
#define CODEBOOK_PLATFORM_UNIQUE_FD_H_

#include <unistd.h>

#include <utility>

namespace codebook::platform {

class UniqueFd {
 public:
  UniqueFd() = default;
  explicit UniqueFd(int fd) : fd_(fd) {}
  ~UniqueFd() { reset(); }
  UniqueFd(UniqueFd&& other) noexcept : fd_(other.release()) {}
  UniqueFd& operator=(UniqueFd&& other) noexcept {
    reset(other.release());
    return *this;
  }
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;

  bool valid() const { return fd_ >= 0; }
  int get() const { return fd_; }
  int release() { return std::exchange(fd_, -1); }
  void reset(int fd = -1) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
  }
  // Closes now and reports the result: a failed close can be the first
  // report of a failed write. The descriptor is gone either way.
  int close() { return ::close(release()); }

 private:
  int fd_ = -1;
};

}  // namespace codebook::platform

#endif  // CODEBOOK_PLATFORM_UNIQUE_FD_H_
