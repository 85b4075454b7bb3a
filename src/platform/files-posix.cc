#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <new>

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

struct FdCloser {
  int fd;
  ~FdCloser() { ::close(fd); }
};

}  // namespace

Result<std::string> readFile(const std::string& path) {
  int fd;
  do {
    fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return systemError("open", path, errno);
  const FdCloser closer{fd};

  struct stat st;
  if (::fstat(fd, &st) != 0) return systemError("fstat", path, errno);
  if (!S_ISREG(st.st_mode) && !S_ISFIFO(st.st_mode)) {
    return Error{"шаблон " + path + " не является обычным файлом или каналом"};
  }
  const Error tooLarge{"шаблон " + path + " больше предела в " +
                       std::to_string(kMaxTemplateBytes >> 20) + " МиБ"};
  if (S_ISREG(st.st_mode) &&
      static_cast<std::uintmax_t>(st.st_size) > kMaxTemplateBytes) {
    return tooLarge;
  }

  std::string data;
  try {
    if (S_ISREG(st.st_mode)) {
      data.reserve(static_cast<std::size_t>(st.st_size));
    }
    char buf[65536];
    // One byte past the limit tells a file that grew, or a pipe that keeps
    // going, from one that ends exactly at it.
    while (data.size() <= kMaxTemplateBytes) {
      const std::size_t want =
          std::min(sizeof buf, kMaxTemplateBytes + 1 - data.size());
      const ssize_t n = ::read(fd, buf, want);
      if (n > 0) {
        data.append(buf, static_cast<std::size_t>(n));
      } else if (n == 0) {
        return data;
      } else if (errno != EINTR) {
        return systemError("read", path, errno);
      }
    }
  } catch (const std::bad_alloc&) {
    return Error{"не хватает памяти для шаблона " + path};
  }
  return tooLarge;
}

bool isSeparator(char c) { return c == '/'; }

PathQuery queryPath(const std::string& path) {
  struct stat st;
  if (::lstat(path.c_str(), &st) == 0) return {PathState::Exists, {}};
  const int err = errno;
  if (err == ENOENT || err == ENOTDIR) return {PathState::Missing, {}};
  return {PathState::QueryFailed, systemError("lstat", path, err).message};
}

Result<NewFile> createNewFile(const std::string& path, std::string_view data) {
  int fd;
  do {
    fd = ::open(path.c_str(),
                O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0 && errno == EEXIST) return NewFile::Taken;
  if (fd < 0) return systemError("open", path, errno);
  // The umask may have taken bits the owner needs: the typesetter reads the
  // source and writes into the PDF placeholder.
  if (::fchmod(fd, 0600) != 0) {
    const int err = errno;
    ::close(fd);
    return systemError("chmod", path, err);
  }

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
  return NewFile::Created;
}

namespace {

// The entry itself, never what a link names; O_NONBLOCK keeps a FIFO swapped
// in from stalling the open.
int openNoFollow(const std::string& path) {
  int fd;
  do {
    fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

}  // namespace

void removeIfEmpty(const std::string& path) {
  const int fd = openNoFollow(path);
  if (fd < 0) return;
  const FdCloser closer{fd};
  struct stat opened;
  struct stat named;
  if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode) ||
      opened.st_size != 0) {
    return;
  }
  // There is no removal through a descriptor: the name must still lead to
  // the file just checked.
  if (::lstat(path.c_str(), &named) != 0 || named.st_dev != opened.st_dev ||
      named.st_ino != opened.st_ino) {
    return;
  }
  ::unlink(path.c_str());
}

Result<ProtectResult> makeReadOnly(const std::string& path) {
  const int fd = openNoFollow(path);
  if (fd < 0) {
    const int err = errno;
    if (err == ENOENT) return ProtectResult{FileState::Missing, std::nullopt};
    // O_NOFOLLOW reports a link at the path as ELOOP.
    if (err == ELOOP) return ProtectResult{FileState::NotRegular, std::nullopt};
    return systemError("open", path, err);
  }
  const FdCloser closer{fd};
  struct stat st;
  if (::fstat(fd, &st) != 0) return systemError("fstat", path, errno);
  if (!S_ISREG(st.st_mode)) {
    return ProtectResult{FileState::NotRegular, std::nullopt};
  }
  if (st.st_size == 0) return ProtectResult{FileState::Empty, std::nullopt};
  ProtectResult result{FileState::Protected, std::nullopt};
  if (::fchmod(fd, 0400) != 0)
    result.chmodError = systemError("chmod", path, errno);
  return result;
}

}  // namespace platform
