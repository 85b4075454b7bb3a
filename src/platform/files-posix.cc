// File-system access on POSIX systems: whole reads, new files made with
// O_EXCL, links never followed, and read-only marking by the mode bits.
#include "src/platform/files.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <new>
#include <string>

#include "src/platform/executable.h"
#include "src/platform/files-common.h"
#include "src/platform/subprocess-system.h"
#include "src/platform/system_error.h"
#include "src/platform/unique_fd.h"

namespace codebook::platform {
namespace {

// open(2), tried again when a signal interrupts it; -1 with errno set on
// failure.
int openRetrying(const std::string& path, int flags, mode_t mode = 0) {
  int fd;
  do {
    fd = ::open(path.c_str(), flags, mode);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

}  // namespace

Result<std::string> readFile(const std::string& path) {
  const UniqueFd file(openRetrying(path, O_RDONLY | O_CLOEXEC));
  if (!file.valid()) return errorFromCode("open", path, errno);
  const int fd = file.get();

  struct stat st;
  if (::fstat(fd, &st) != 0) return errorFromCode("fstat", path, errno);
  if (!S_ISREG(st.st_mode) && !S_ISFIFO(st.st_mode)) {
    return notFileOrPipe(path);
  }
  const std::uint64_t size =
      S_ISREG(st.st_mode) ? static_cast<std::uint64_t>(st.st_size) : 0;
  return readBounded(path, size,
                     [&](char* buf, std::size_t want) -> Result<std::size_t> {
                       for (;;) {
                         const ssize_t n = ::read(fd, buf, want);
                         if (n >= 0) return static_cast<std::size_t>(n);
                         if (errno != EINTR)
                           return errorFromCode("read", path, errno);
                       }
                     });
}

bool isSeparator(char c) { return c == '/'; }

Result<bool> queryPath(const std::string& path) {
  struct stat st;
  if (::lstat(path.c_str(), &st) == 0) return true;
  const int err = errno;
  if (meansNothingThere(err)) return false;
  return errorFromCode("lstat", path, err);
}

namespace {

FileId idOf(const struct stat& st) {
  return FileId{static_cast<std::uint64_t>(st.st_dev),
                static_cast<std::uint64_t>(st.st_ino)};
}

}  // namespace

// Here rather than beside the lookup, so that one function tells what file
// a path leads to.
std::optional<FileId> system::runnableFile(const std::string& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
    return std::nullopt;
  }
  if (::faccessat(AT_FDCWD, path.c_str(), X_OK, AT_EACCESS) != 0) {
    return std::nullopt;
  }
  return idOf(st);
}

namespace {

// Removes the file at path while the name still leads to the file `id`.
void removeIfStill(const std::string& path, const FileId& id) {
  struct stat named;
  if (::lstat(path.c_str(), &named) == 0 && idOf(named) == id) {
    ::unlink(path.c_str());
  }
}

}  // namespace

Result<NewFile> createNewFile(const std::string& path, std::string_view data,
                              FileId* id) {
  UniqueFd file(openRetrying(
      path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
  if (!file.valid() && errno == EEXIST) return NewFile::kTaken;
  if (!file.valid()) return errorFromCode("open", path, errno);
  struct stat st;
  if (::fstat(file.get(), &st) != 0) {
    const int err = errno;
    ::unlink(path.c_str());  // made by O_EXCL a moment ago, and empty
    return errorFromCode("fstat", path, err);
  }
  const FileId created = idOf(st);
  // Whatever fails from here on, the file goes again.
  const auto failed = [&](const char* op, int err) {
    removeIfStill(path, created);
    return errorFromCode(op, path, err);
  };
  // The umask may have taken bits the owner needs: the typesetter reads the
  // source and writes into the PDF placeholder.
  if (::fchmod(file.get(), 0600) != 0) return failed("chmod", errno);
  if (id != nullptr) *id = created;

  // Past the file-size limit the write fails with EFBIG: prepareProcess
  // ignores SIGXFSZ for the whole process.
  while (!data.empty()) {
    const ssize_t n = ::write(file.get(), data.data(), data.size());
    if (n >= 0) {
      data.remove_prefix(static_cast<std::size_t>(n));
    } else if (errno != EINTR) {
      return failed("write", errno);
    }
  }
  // A failed close can be the first report of a failed write (NFS), so it
  // counts; it is not retried because the descriptor is gone either way.
  if (file.close() != 0) return failed("close", errno);
  return NewFile::kCreated;
}

Result<std::optional<std::string>> openToOthers(const std::string& dir) {
  struct stat st;
  if (::stat(dir.c_str(), &st) != 0) {
    if (meansNothingThere(errno)) return std::optional<std::string>();
    return errorFromCode("stat", dir, errno);
  }
  // Each parent counts too: whoever may rename a directory on the way can
  // put another in its place.
  TRY_ASSIGN(real, posix::resolvedPath(dir));
  const uid_t self = ::geteuid();
  for (std::string at = real;;) {
    if (::lstat(at.c_str(), &st) != 0) return errorFromCode("stat", at, errno);
    const bool othersWrite =
        (st.st_mode & (S_IWGRP | S_IWOTH)) != 0 && (st.st_mode & S_ISVTX) == 0;
    const bool othersOwn = st.st_uid != self && st.st_uid != 0;
    if (othersWrite || othersOwn) return std::optional<std::string>(at);
    if (at == "/") return std::optional<std::string>();
    const std::size_t slash = at.find_last_of('/');
    at = slash == 0 ? "/" : at.substr(0, slash);
  }
}

namespace {

std::string userName(uid_t uid) {
  // getpwuid's record lives until the next call; copied at once.
  if (const struct passwd* pw = ::getpwuid(uid)) return pw->pw_name;
  return std::to_string(uid);
}

bool isHandedDescriptor(const std::string& path) {
  return path == "/dev/stdin" || path.starts_with("/dev/fd/") ||
         path.starts_with("/proc/self/fd/");
}

}  // namespace

Result<std::optional<FileAccess>> examineFile(const std::string& path,
                                              std::string* where) {
  if (isHandedDescriptor(path)) return std::optional<FileAccess>();
  const uid_t self = ::geteuid();
  const auto other = [self](uid_t uid) { return uid != self && uid != 0; };
  struct stat st;
  // Each link on the way in turn: whoever owns one may point it at a file
  // of their own after the check.
  std::string at = path;
  for (int links = 0; links < 40; ++links) {
    if (::lstat(at.c_str(), &st) != 0) break;
    if (!S_ISLNK(st.st_mode)) break;
    if (other(st.st_uid)) {
      *where = at;
      return std::optional<FileAccess>(
          FileAccess{userName(st.st_uid), true, false});
    }
    char target[4096];
    const ssize_t n = ::readlink(at.c_str(), target, sizeof target - 1);
    if (n <= 0) break;
    std::string next(target, static_cast<std::size_t>(n));
    if (next[0] != '/') {
      const std::size_t slash = at.find_last_of('/');
      next = (slash == std::string::npos ? "" : at.substr(0, slash + 1)) + next;
    }
    at = std::move(next);
  }
  if (::stat(path.c_str(), &st) != 0) {
    if (meansNothingThere(errno)) return std::optional<FileAccess>();
    return errorFromCode("stat", path, errno);
  }
  // A device or a directory is no template at all, and the read says so.
  if (!S_ISREG(st.st_mode) && !S_ISFIFO(st.st_mode)) {
    return std::optional<FileAccess>();
  }
  *where = std::move(at);
  const bool ownedByOther = other(st.st_uid);
  const bool writableByOthers = (st.st_mode & (S_IWGRP | S_IWOTH)) != 0;
  // The user database is read only for a refusal: glibc's lookup aborts or
  // crashes when an allocation fails inside it.
  return std::optional<FileAccess>(FileAccess{
      ownedByOther || writableByOthers ? userName(st.st_uid) : std::string(),
      ownedByOther, writableByOthers});
}

namespace {

// The entry itself, never what a link names; O_NONBLOCK keeps a FIFO swapped
// in from stalling the open.
UniqueFd openNoFollow(const std::string& path) {
  return UniqueFd(
      openRetrying(path, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
}

// The two removals of a file this run created; only it is ever removed.
void removeIf(const std::string& path, const FileId& created, bool onlyEmpty) {
  const UniqueFd file = openNoFollow(path);
  if (!file.valid()) return;
  const int fd = file.get();
  struct stat opened;
  struct stat named;
  // Held open, the file keeps its identity: no other file can take it.
  if (::fstat(fd, &opened) != 0 || idOf(opened) != created ||
      !S_ISREG(opened.st_mode) || (onlyEmpty && opened.st_size != 0)) {
    return;
  }
  // There is no removal through a descriptor: the name must still lead to
  // the file just checked. What remains is the moment between this check and
  // the unlink, in which another process could rename a file of its own onto
  // the name and lose it. POSIX has no call to close it (unlink takes a name
  // only); it needs write access to the directory, which lets that process
  // remove or replace the run's files anyway.
  if (::lstat(path.c_str(), &named) != 0 || idOf(named) != created) return;
  ::unlink(path.c_str());
}

}  // namespace

void removeIfEmpty(const std::string& path, const FileId& created) {
  removeIf(path, created, true);
}

void removeCreated(const std::string& path, const FileId& created) {
  removeIf(path, created, false);
}

namespace {

// Up to want bytes of the file from offset on: fewer only at its end.
Result<std::string> readAt(int fd, const std::string& path, off_t offset,
                           std::size_t want) {
  std::string data(want, '\0');
  std::size_t got = 0;
  while (got < want) {
    const ssize_t n = ::pread(fd, data.data() + got, want - got,
                              offset + static_cast<off_t>(got));
    if (n == 0) break;
    if (n > 0) {
      got += static_cast<std::size_t>(n);
    } else if (errno != EINTR) {
      return errorFromCode("read", path, errno);
    }
  }
  data.resize(got);
  return data;
}

}  // namespace

Result<bool> holdsExactly(const std::string& path, const FileId& id,
                          std::string_view data) {
  const UniqueFd file = openNoFollow(path);
  if (!file.valid()) {
    if (errno == ENOENT || errno == ELOOP) return false;
    return errorFromCode("open", path, errno);
  }
  struct stat st;
  if (::fstat(file.get(), &st) != 0) return errorFromCode("fstat", path, errno);
  if (idOf(st) != id || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid() ||
      static_cast<std::uint64_t>(st.st_size) != data.size()) {
    return false;
  }
  constexpr std::size_t kPiece = std::size_t{1} << 20;
  for (std::size_t at = 0; at < data.size(); at += kPiece) {
    const std::size_t want = std::min(kPiece, data.size() - at);
    TRY_ASSIGN(piece, readAt(file.get(), path, static_cast<off_t>(at), want));
    if (piece != data.substr(at, want)) return false;
  }
  return true;
}

Result<ProtectResult> makeReadOnly(const std::string& path,
                                   const ContentCheck& check,
                                   const FileId* reserved) {
  const UniqueFd file = openNoFollow(path);
  const int fd = file.get();
  if (!file.valid()) {
    const int err = errno;
    if (err == ENOENT) return ProtectResult{FileState::kMissing, std::nullopt};
    // O_NOFOLLOW reports a link at the path as ELOOP.
    if (err == ELOOP) {
      return ProtectResult{FileState::kNotRegular, std::nullopt};
    }
    return errorFromCode("open", path, err);
  }
  struct stat st;
  if (::fstat(fd, &st) != 0) return errorFromCode("fstat", path, errno);
  if (!S_ISREG(st.st_mode)) {
    return ProtectResult{FileState::kNotRegular, std::nullopt};
  }
  if (reserved != nullptr &&
      (idOf(st) != *reserved || st.st_uid != ::geteuid())) {
    return ProtectResult{FileState::kReplaced, std::nullopt};
  }
  if (st.st_size == 0) return ProtectResult{FileState::kEmpty, std::nullopt};
  const ReadAt read = [&](std::uint64_t offset, std::size_t size) {
    return readAt(fd, path, static_cast<off_t>(offset), size);
  };
  TRY_ASSIGN(passes, check(static_cast<std::uint64_t>(st.st_size), read));
  if (!passes) return ProtectResult{FileState::kRefused, std::nullopt};
  ProtectResult result{FileState::kProtected, std::nullopt};
  if (::fchmod(fd, 0400) != 0)
    result.chmodError = errorFromCode("chmod", path, errno);
  return result;
}

}  // namespace codebook::platform
