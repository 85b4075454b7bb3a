// File-system access on Windows: UTF-16 paths, existence queries that do not
// follow links, exclusive creation and the read-only attribute.
#include <windows.h>

#include <algorithm>
#include <new>
#include <utility>

#include "platform/files.h"
#include "platform/win32.h"

namespace platform {
namespace {

Error systemError(const char* op, const std::string& path, DWORD err) {
  return Error{std::string(op) + " " + path + ": " + win32::systemMessage(err)};
}

// Closes the handle at the end of the scope.
class Handle {
 public:
  explicit Handle(HANDLE h) : h_(h) {}
  ~Handle() {
    if (valid()) ::CloseHandle(h_);
  }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;

  bool valid() const { return h_ != INVALID_HANDLE_VALUE && h_ != nullptr; }
  HANDLE get() const { return h_; }
  // Gives the handle up so that its close can be checked.
  HANDLE release() { return std::exchange(h_, INVALID_HANDLE_VALUE); }

 private:
  HANDLE h_;
};

}  // namespace

Result<std::string> readFile(const std::string& path) {
  // Backup semantics let a directory open too, so that it is refused below
  // with the same words as a device.
  Handle file(::CreateFileW(win32::widen(path).c_str(), GENERIC_READ,
                            FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS,
                            nullptr));
  if (!file.valid()) return systemError("open", path, ::GetLastError());

  const DWORD type = ::GetFileType(file.get());
  BY_HANDLE_FILE_INFORMATION info;
  const bool directory =
      type == FILE_TYPE_DISK &&
      ::GetFileInformationByHandle(file.get(), &info) &&
      (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  if ((type != FILE_TYPE_DISK && type != FILE_TYPE_PIPE) || directory) {
    return Error{"шаблон " + path + " не является обычным файлом или каналом"};
  }
  const Error tooLarge{"шаблон " + path + " больше предела в " +
                       std::to_string(kMaxTemplateBytes >> 20) + " МиБ"};
  LARGE_INTEGER size{};
  if (type == FILE_TYPE_DISK && ::GetFileSizeEx(file.get(), &size) &&
      static_cast<unsigned long long>(size.QuadPart) > kMaxTemplateBytes) {
    return tooLarge;
  }

  std::string data;
  try {
    if (size.QuadPart > 0)
      data.reserve(static_cast<std::size_t>(size.QuadPart));
    char buf[65536];
    // One byte past the limit tells a file that grew, or a pipe that keeps
    // going, from one that ends exactly at it.
    while (data.size() <= kMaxTemplateBytes) {
      const DWORD want = static_cast<DWORD>(
          std::min(sizeof buf, kMaxTemplateBytes + 1 - data.size()));
      DWORD n = 0;
      if (!::ReadFile(file.get(), buf, want, &n, nullptr)) {
        const DWORD err = ::GetLastError();
        // The writer of a pipe closing its end is the end of the input.
        if (err == ERROR_BROKEN_PIPE) return data;
        return systemError("read", path, err);
      }
      if (n == 0) return data;
      data.append(buf, n);
    }
  } catch (const std::bad_alloc&) {
    return Error{"не хватает памяти для шаблона " + path};
  }
  return tooLarge;
}

bool isSeparator(char c) { return c == '/' || c == '\\'; }

PathQuery queryPath(const std::string& path) {
  // The attributes of the entry itself: a link, dangling or not, is there.
  if (::GetFileAttributesW(win32::widen(path).c_str()) !=
      INVALID_FILE_ATTRIBUTES) {
    return {PathState::Exists, {}};
  }
  const DWORD err = ::GetLastError();
  if (err == ERROR_FILE_NOT_FOUND || err == ERROR_PATH_NOT_FOUND ||
      err == ERROR_BAD_NETPATH || err == ERROR_BAD_NET_NAME) {
    return {PathState::Missing, {}};
  }
  return {PathState::QueryFailed,
          systemError("GetFileAttributes", path, err).message};
}

Result<NewFile> createNewFile(const std::string& path, std::string_view data) {
  // CREATE_NEW fails on anything at the path; with the reparse-point flag a
  // link there is never followed to create its target.
  Handle file(::CreateFileW(
      win32::widen(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
      FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  if (!file.valid()) {
    const DWORD err = ::GetLastError();
    if (err == ERROR_FILE_EXISTS || err == ERROR_ALREADY_EXISTS) {
      return NewFile::Taken;
    }
    return systemError("open", path, err);
  }

  while (!data.empty()) {
    const DWORD chunk =
        static_cast<DWORD>(std::min<std::size_t>(data.size(), 1 << 20));
    DWORD written = 0;
    if (!::WriteFile(file.get(), data.data(), chunk, &written, nullptr)) {
      return systemError("write", path, ::GetLastError());
    }
    data.remove_prefix(written);
  }
  if (!::CloseHandle(file.release())) {
    return systemError("close", path, ::GetLastError());
  }
  return NewFile::Created;
}

namespace {

// The entry itself: a reparse point (symbolic link, junction) is opened as
// what it is, never followed to its target.
HANDLE openEntry(const std::string& path, DWORD access) {
  return ::CreateFileW(
      win32::widen(path).c_str(), access,
      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
      OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS,
      nullptr);
}

bool isPlainFile(const BY_HANDLE_FILE_INFORMATION& info) {
  return (info.dwFileAttributes &
          (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT |
           FILE_ATTRIBUTE_DEVICE)) == 0;
}

}  // namespace

void removeIfEmpty(const std::string& path) {
  Handle file(openEntry(path, DELETE | FILE_READ_ATTRIBUTES));
  if (!file.valid()) return;
  BY_HANDLE_FILE_INFORMATION info;
  if (!::GetFileInformationByHandle(file.get(), &info) || !isPlainFile(info) ||
      info.nFileSizeHigh != 0 || info.nFileSizeLow != 0) {
    return;
  }
  // Removed through the handle just checked, whatever the name leads to now.
  FILE_DISPOSITION_INFO dispose{TRUE};
  ::SetFileInformationByHandle(file.get(), FileDispositionInfo, &dispose,
                               sizeof dispose);
}

Result<ProtectResult> makeReadOnly(const std::string& path) {
  Handle file(openEntry(path, FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES));
  if (!file.valid()) {
    const DWORD err = ::GetLastError();
    if (err == ERROR_FILE_NOT_FOUND || err == ERROR_PATH_NOT_FOUND) {
      return ProtectResult{FileState::Missing, std::nullopt};
    }
    return systemError("open", path, err);
  }
  BY_HANDLE_FILE_INFORMATION info;
  if (!::GetFileInformationByHandle(file.get(), &info)) {
    return systemError("open", path, ::GetLastError());
  }
  if (!isPlainFile(info)) {
    return ProtectResult{FileState::NotRegular, std::nullopt};
  }
  if (info.nFileSizeHigh == 0 && info.nFileSizeLow == 0) {
    return ProtectResult{FileState::Empty, std::nullopt};
  }
  // Files here carry only a read-only attribute: 0400 means setting it.
  // Zero times leave them as they are; normal is only valid alone.
  FILE_BASIC_INFO basic{};
  basic.FileAttributes = info.dwFileAttributes | FILE_ATTRIBUTE_READONLY;
  basic.FileAttributes &= ~FILE_ATTRIBUTE_NORMAL;
  ProtectResult result{FileState::Protected, std::nullopt};
  if (!::SetFileInformationByHandle(file.get(), FileBasicInfo, &basic,
                                    sizeof basic)) {
    result.chmodError = systemError("chmod", path, ::GetLastError());
  }
  return result;
}

}  // namespace platform
