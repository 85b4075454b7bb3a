// File-system access on Windows: UTF-16 paths, existence queries that do not
// follow links, exclusive creation and the read-only attribute.
#include <windows.h>
// aclapi.h and sddl.h need the types of windows.h first.
#include <aclapi.h>
#include <sddl.h>

#include <algorithm>
#include <new>
#include <optional>
#include <string>
#include <utility>

#include "src/platform/files-common.h"
#include "src/platform/files.h"
#include "src/platform/subprocess-system.h"
#include "src/platform/system_error.h"
#include "src/platform/win32.h"

namespace codebook::platform {
namespace {

using win32::Handle;

FileId idOf(const BY_HANDLE_FILE_INFORMATION& info) {
  return FileId{
      info.dwVolumeSerialNumber,
      (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow};
}

}  // namespace

// A file that exists and is no directory (Windows has no permission to run
// to check; whether it starts shows later). Here rather than beside the
// lookup, so that one function tells what file a path leads to.
std::optional<FileId> system::runnableFile(const std::string& path) {
  const Handle file(::CreateFileW(
      win32::widen(path).c_str(), FILE_READ_ATTRIBUTES,
      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
      OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!file.valid()) return std::nullopt;
  BY_HANDLE_FILE_INFORMATION info;
  if (!::GetFileInformationByHandle(file.get(), &info) ||
      (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    return std::nullopt;
  }
  return idOf(info);
}

Result<std::string> readFile(const std::string& path) {
  // Backup semantics let a directory open too, so that it is refused below
  // with the same words as a device.
  Handle file(::CreateFileW(win32::widen(path).c_str(), GENERIC_READ,
                            FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS,
                            nullptr));
  if (!file.valid()) return errorFromCode("open", path, ::GetLastError());

  const DWORD type = ::GetFileType(file.get());
  BY_HANDLE_FILE_INFORMATION info;
  const bool directory =
      type == FILE_TYPE_DISK &&
      ::GetFileInformationByHandle(file.get(), &info) &&
      (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  if ((type != FILE_TYPE_DISK && type != FILE_TYPE_PIPE) || directory) {
    return notFileOrPipe(path);
  }
  LARGE_INTEGER size{};
  if (type != FILE_TYPE_DISK || !::GetFileSizeEx(file.get(), &size)) {
    size.QuadPart = 0;
  }
  return readBounded(path, static_cast<std::uint64_t>(size.QuadPart),
                     [&](char* buf, std::size_t want) -> Result<std::size_t> {
                       DWORD n = 0;
                       if (!::ReadFile(file.get(), buf,
                                       static_cast<DWORD>(want), &n, nullptr)) {
                         const DWORD err = ::GetLastError();
                         // The writer of a pipe closing its end is the end of
                         // the input.
                         if (err == ERROR_BROKEN_PIPE) return std::size_t{0};
                         return errorFromCode("read", path, err);
                       }
                       return std::size_t{n};
                     });
}

bool isSeparator(char c) { return c == '/' || c == '\\'; }

Result<bool> queryPath(const std::string& path) {
  // The attributes of the entry itself: a link, dangling or not, is there.
  if (::GetFileAttributesW(win32::widen(path).c_str()) !=
      INVALID_FILE_ATTRIBUTES) {
    return true;
  }
  const DWORD err = ::GetLastError();
  if (meansNothingThere(err)) return false;
  return errorFromCode("GetFileAttributes", path, err);
}

namespace {

HANDLE openEntry(const std::string& path, DWORD access);

// Removes the file at path while it is the one `made` holds open.
void removeUnfinished(const std::string& path, HANDLE made) {
  BY_HANDLE_FILE_INFORMATION mine;
  if (!::GetFileInformationByHandle(made, &mine)) return;
  Handle file(openEntry(path, DELETE | FILE_READ_ATTRIBUTES));
  BY_HANDLE_FILE_INFORMATION info;
  if (!file.valid() || !::GetFileInformationByHandle(file.get(), &info) ||
      idOf(info) != idOf(mine)) {
    return;
  }
  FILE_DISPOSITION_INFO dispose{TRUE};
  ::SetFileInformationByHandle(file.get(), FileDispositionInfo, &dispose,
                               sizeof dispose);
}

}  // namespace

Result<NewFile> createNewFile(const std::string& path, std::string_view data,
                              FileId* id) {
  // The folder's inherited entries would let in whoever the folder lets in
  // (on a shared machine often every user); the file gets its own instead.
  Result<win32::SecurityDescriptor> ownerOnly = win32::currentUserOnly();
  if (!ownerOnly) {
    return Error{"open " + path + ": " + ownerOnly.error().message};
  }
  SECURITY_ATTRIBUTES security{sizeof security, ownerOnly->get(), FALSE};
  // CREATE_NEW fails on anything at the path; with the reparse-point flag a
  // link there is never followed to create its target.
  Handle file(::CreateFileW(
      win32::widen(path).c_str(), GENERIC_WRITE | FILE_READ_ATTRIBUTES, 0,
      &security, CREATE_NEW,
      FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  if (!file.valid()) {
    const DWORD err = ::GetLastError();
    if (err == ERROR_FILE_EXISTS || err == ERROR_ALREADY_EXISTS) {
      return NewFile::kTaken;
    }
    return errorFromCode("open", path, err);
  }
  if (id != nullptr) {
    BY_HANDLE_FILE_INFORMATION info;
    if (!::GetFileInformationByHandle(file.get(), &info)) {
      return errorFromCode("open", path, ::GetLastError());
    }
    *id = idOf(info);
  }

  if (const DWORD err = win32::writeAll(file.get(), data)) {
    // Part of a document is of no use and may hold secrets: the file goes,
    // through the handle that made it. The handle was opened without DELETE
    // access, so a second one with it is asked for the same file.
    removeUnfinished(path, file.get());
    return errorFromCode("write", path, err);
  }
  if (!::CloseHandle(file.release())) {
    const DWORD err = ::GetLastError();
    return errorFromCode("close", path, err);
  }
  return NewFile::kCreated;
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

// Up to want bytes of the file from offset on: fewer only at its end.
Result<std::string> readAt(HANDLE file, const std::string& path,
                           std::uint64_t offset, std::size_t want) {
  std::string data(want, '\0');
  std::size_t got = 0;
  while (got < want) {
    OVERLAPPED at{};
    const std::uint64_t from = offset + got;
    at.Offset = static_cast<DWORD>(from);
    at.OffsetHigh = static_cast<DWORD>(from >> 32);
    DWORD n = 0;
    if (!::ReadFile(file, data.data() + got, static_cast<DWORD>(want - got), &n,
                    &at)) {
      const DWORD err = ::GetLastError();
      if (err == ERROR_HANDLE_EOF) break;
      return errorFromCode("read", path, err);
    }
    if (n == 0) break;
    got += n;
  }
  data.resize(got);
  return data;
}

// The two removals of a file this run created; only it is ever removed.
void removeIf(const std::string& path, const FileId& created, bool onlyEmpty) {
  Handle file(openEntry(path, DELETE | FILE_READ_ATTRIBUTES));
  if (!file.valid()) return;
  BY_HANDLE_FILE_INFORMATION info;
  if (!::GetFileInformationByHandle(file.get(), &info) ||
      idOf(info) != created || !isPlainFile(info) ||
      (onlyEmpty && (info.nFileSizeHigh != 0 || info.nFileSizeLow != 0))) {
    return;
  }
  // Removed through the handle just checked, whatever the name leads to now.
  FILE_DISPOSITION_INFO dispose{TRUE};
  ::SetFileInformationByHandle(file.get(), FileDispositionInfo, &dispose,
                               sizeof dispose);
}

}  // namespace

void removeIfEmpty(const std::string& path, const FileId& created) {
  removeIf(path, created, true);
}

void removeCreated(const std::string& path, const FileId& created) {
  removeIf(path, created, false);
}

// Windows keeps who may change a folder in its access list, which this
// program does not read; the files it creates carry a list of their own.
Result<std::optional<std::string>> openToOthers(const std::string&) {
  return std::optional<std::string>();
}

namespace {

// The account a security identifier names ("DOMAIN\\user"), or its text.
std::string accountName(PSID sid, const std::wstring& text) {
  wchar_t name[256];
  wchar_t domain[256];
  DWORD nameSize = 256;
  DWORD domainSize = 256;
  SID_NAME_USE use;
  if (!::LookupAccountSidW(nullptr, sid, name, &nameSize, domain, &domainSize,
                           &use)) {
    return win32::narrow(text);
  }
  return domainSize > 0 ? win32::narrow(domain) + "\\" + win32::narrow(name)
                        : win32::narrow(name);
}

// Whether the access list lets the group sid write or replace the file.
bool grantsWrite(PACL dacl, const wchar_t* sidText) {
  PSID raw = nullptr;
  if (!::ConvertStringSidToSidW(sidText, &raw)) return false;
  const win32::LocalPtr<void> sid(raw);
  TRUSTEE_W trustee{};
  ::BuildTrusteeWithSidW(&trustee, sid.get());
  ACCESS_MASK rights = 0;
  if (::GetEffectiveRightsFromAclW(dacl, &trustee, &rights) != ERROR_SUCCESS) {
    return false;
  }
  return (rights & (FILE_WRITE_DATA | FILE_APPEND_DATA | WRITE_DAC |
                    WRITE_OWNER | DELETE | GENERIC_WRITE | GENERIC_ALL)) != 0;
}

}  // namespace

Result<std::optional<FileAccess>> examineFile(const std::string& path,
                                              std::string* where) {
  PSID owner = nullptr;
  PACL dacl = nullptr;
  PSECURITY_DESCRIPTOR raw = nullptr;
  const DWORD err = ::GetNamedSecurityInfoW(
      win32::widen(path).c_str(), SE_FILE_OBJECT,
      OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION, &owner, nullptr,
      &dacl, nullptr, &raw);
  if (err != ERROR_SUCCESS) {
    if (meansNothingThere(err)) return std::optional<FileAccess>();
    return errorFromCode("stat", path, err);
  }
  const win32::SecurityDescriptor sd(raw);
  wchar_t* text = nullptr;
  if (!::ConvertSidToStringSidW(owner, &text)) {
    return errorFromCode("stat", path, ::GetLastError());
  }
  const std::wstring ownerText = win32::LocalPtr<wchar_t>(text).get();
  TRY_ASSIGN(self, win32::currentUserSid());
  // The administrators, the system and the installer own what is installed.
  const bool ownedByOther = ownerText != self && ownerText != L"S-1-5-32-544" &&
                            ownerText != L"S-1-5-18" &&
                            !ownerText.starts_with(L"S-1-5-80-");
  // Everyone, authenticated users, the machine's users; a null list lets
  // anyone do anything.
  bool writable = dacl == nullptr;
  for (const wchar_t* group : {L"S-1-1-0", L"S-1-5-11", L"S-1-5-32-545"}) {
    if (dacl != nullptr && grantsWrite(dacl, group)) writable = true;
  }
  *where = path;
  return std::optional<FileAccess>(
      FileAccess{accountName(owner, ownerText), ownedByOther, writable});
}

Result<bool> holdsExactly(const std::string& path, const FileId& id,
                          std::string_view data) {
  Handle file(openEntry(path, FILE_READ_DATA | FILE_READ_ATTRIBUTES));
  if (!file.valid()) {
    const DWORD err = ::GetLastError();
    if (err == ERROR_FILE_NOT_FOUND || err == ERROR_PATH_NOT_FOUND) {
      return false;
    }
    return errorFromCode("open", path, err);
  }
  BY_HANDLE_FILE_INFORMATION info;
  if (!::GetFileInformationByHandle(file.get(), &info)) {
    return errorFromCode("open", path, ::GetLastError());
  }
  const std::uint64_t size =
      (std::uint64_t{info.nFileSizeHigh} << 32) | info.nFileSizeLow;
  if (idOf(info) != id || !isPlainFile(info) || size != data.size()) {
    return false;
  }
  constexpr std::size_t kPiece = std::size_t{1} << 20;
  for (std::size_t at = 0; at < data.size(); at += kPiece) {
    const std::size_t want = std::min(kPiece, data.size() - at);
    TRY_ASSIGN(piece, readAt(file.get(), path, at, want));
    if (piece != data.substr(at, want)) return false;
  }
  return true;
}

Result<ProtectResult> makeReadOnly(const std::string& path,
                                   const ContentCheck& check,
                                   const FileId* reserved) {
  Handle file(openEntry(
      path, FILE_READ_DATA | FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES));
  if (!file.valid()) {
    const DWORD err = ::GetLastError();
    if (err == ERROR_FILE_NOT_FOUND || err == ERROR_PATH_NOT_FOUND) {
      return ProtectResult{FileState::kMissing, std::nullopt};
    }
    return errorFromCode("open", path, err);
  }
  BY_HANDLE_FILE_INFORMATION info;
  if (!::GetFileInformationByHandle(file.get(), &info)) {
    return errorFromCode("open", path, ::GetLastError());
  }
  if (!isPlainFile(info)) {
    return ProtectResult{FileState::kNotRegular, std::nullopt};
  }
  if (reserved != nullptr && idOf(info) != *reserved) {
    return ProtectResult{FileState::kReplaced, std::nullopt};
  }
  const std::uint64_t size =
      (std::uint64_t{info.nFileSizeHigh} << 32) | info.nFileSizeLow;
  if (size == 0) return ProtectResult{FileState::kEmpty, std::nullopt};
  const HANDLE handle = file.get();
  const ReadAt read = [&](std::uint64_t offset, std::size_t want) {
    return readAt(handle, path, offset, want);
  };
  TRY_ASSIGN(passes, check(size, read));
  if (!passes) return ProtectResult{FileState::kRefused, std::nullopt};
  // Files here carry only a read-only attribute: 0400 means setting it.
  // Zero times leave them as they are; normal is only valid alone.
  FILE_BASIC_INFO basic{};
  basic.FileAttributes = info.dwFileAttributes | FILE_ATTRIBUTE_READONLY;
  basic.FileAttributes &= ~DWORD{FILE_ATTRIBUTE_NORMAL};
  ProtectResult result{FileState::kProtected, std::nullopt};
  if (!::SetFileInformationByHandle(file.get(), FileBasicInfo, &basic,
                                    sizeof basic)) {
    result.chmodError = errorFromCode("chmod", path, ::GetLastError());
  }
  return result;
}

}  // namespace codebook::platform
