#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/files.h"

namespace platform {
namespace {

Error systemError(const char* op, const std::string& path, int err) {
  return Error{std::string(op) + " " + path + ": " + std::strerror(err)};
}

// Going past the file-size limit raises SIGXFSZ, which would end the program
// before it could report anything. Held back on this thread, the write fails
// with EFBIG instead and becomes an ordinary error.
class FileSizeSignalHeld {
 public:
  FileSizeSignalHeld() {
    sigemptyset(&set_);
    sigaddset(&set_, SIGXFSZ);
    pthread_sigmask(SIG_BLOCK, &set_, &old_);
  }
  ~FileSizeSignalHeld() {
    if (sigismember(&old_, SIGXFSZ)) return;  // the caller's own business
    const int savedErrno = errno;
    sigset_t pending;
    if (sigpending(&pending) == 0 && sigismember(&pending, SIGXFSZ)) {
      const timespec now{};
      while (sigtimedwait(&set_, nullptr, &now) < 0 && errno == EINTR) {
      }
    }
    pthread_sigmask(SIG_SETMASK, &old_, nullptr);
    errno = savedErrno;
  }
  FileSizeSignalHeld(const FileSizeSignalHeld&) = delete;
  FileSizeSignalHeld& operator=(const FileSizeSignalHeld&) = delete;

 private:
  sigset_t set_;
  sigset_t old_;
};

}  // namespace

Result<std::string> readFile(const std::string& path) {
  int fd;
  do {
    fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return systemError("open", path, errno);

  std::string data;
  struct stat st;
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) {
    data.reserve(static_cast<std::size_t>(st.st_size));
  }
  char buf[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n > 0) {
      data.append(buf, static_cast<std::size_t>(n));
    } else if (n == 0) {
      break;
    } else if (errno != EINTR) {
      const int err = errno;
      ::close(fd);
      return systemError("read", path, err);
    }
  }
  ::close(fd);
  return data;
}

PathQuery queryPath(const std::string& path) {
  struct stat st;
  if (::lstat(path.c_str(), &st) == 0) return {PathState::Exists, {}};
  const int err = errno;
  if (err == ENOENT || err == ENOTDIR) return {PathState::Missing, {}};
  return {PathState::QueryFailed, systemError("lstat", path, err).message};
}

Status createNewFile(const std::string& path, std::string_view data) {
  int fd;
  do {
    fd = ::open(path.c_str(),
                O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return systemError("open", path, errno);

  {
    FileSizeSignalHeld held;
    while (!data.empty()) {
      const ssize_t n = ::write(fd, data.data(), data.size());
      if (n >= 0) {
        data.remove_prefix(static_cast<std::size_t>(n));
      } else if (errno != EINTR) {
        const int err = errno;
        ::close(fd);
        return systemError("write", path, err);
      }
    }
  }
  // A failed close can be the first report of a failed write (NFS), so it
  // counts; it is not retried because the descriptor is gone either way.
  if (::close(fd) != 0) return systemError("close", path, errno);
  return Ok{};
}

Status makeReadOnly(const std::string& path) {
  if (::chmod(path.c_str(), 0400) != 0) {
    return systemError("chmod", path, errno);
  }
  return Ok{};
}

}  // namespace platform
