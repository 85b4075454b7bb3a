// File-system access on Windows: UTF-16 paths, existence queries that do not
// follow links, exclusive creation and the read-only attribute.
#include <windows.h>

#include <algorithm>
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
  Handle file(::CreateFileW(win32::widen(path).c_str(), GENERIC_READ,
                            FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.valid()) return systemError("open", path, ::GetLastError());

  std::string data;
  LARGE_INTEGER size;
  if (::GetFileSizeEx(file.get(), &size) && size.QuadPart > 0) {
    data.reserve(static_cast<std::size_t>(size.QuadPart));
  }
  char buf[65536];
  for (;;) {
    DWORD n = 0;
    if (!::ReadFile(file.get(), buf, sizeof buf, &n, nullptr)) {
      return systemError("read", path, ::GetLastError());
    }
    if (n == 0) break;
    data.append(buf, n);
  }
  return data;
}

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

Status createNewFile(const std::string& path, std::string_view data) {
  // CREATE_NEW fails on anything at the path; with the reparse-point flag a
  // link there is never followed to create its target.
  Handle file(::CreateFileW(
      win32::widen(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
      FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  if (!file.valid()) return systemError("open", path, ::GetLastError());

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
  return Ok{};
}

Status makeReadOnly(const std::string& path) {
  // Files here carry only a read-only attribute: 0400 means setting it.
  const std::wstring wide = win32::widen(path);
  const DWORD attributes = ::GetFileAttributesW(wide.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    return systemError("chmod", path, ::GetLastError());
  }
  DWORD updated = attributes | FILE_ATTRIBUTE_READONLY;
  // Normal is only valid alone.
  if (updated != FILE_ATTRIBUTE_NORMAL) updated &= ~FILE_ATTRIBUTE_NORMAL;
  if (!::SetFileAttributesW(wide.c_str(), updated)) {
    return systemError("chmod", path, ::GetLastError());
  }
  return Ok{};
}

}  // namespace platform
