// File-system access the program needs, behind one small interface so that
// the logic never sees the operating system's calls.
#ifndef CODEBOOK_PLATFORM_FILES_H_
#define CODEBOOK_PLATFORM_FILES_H_

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"

namespace codebook::platform {

// The most a template may hold. A template is a few kilobytes of Typst; a
// limit three orders of magnitude above that still leaves room for embedded
// data, while refusing endless sources (/dev/zero, a runaway pipe) and
// sparse files before they take the memory the codes need.
inline constexpr std::size_t kMaxTemplateBytes = std::size_t{16} << 20;

// Reads a whole regular file or pipe of at most kMaxTemplateBytes. Errors
// read "open <path>: <system message>" (or "read"), or say in Russian that
// the path is no file or pipe, is too large or does not fit in memory.
Result<std::string> readFile(const std::string& path);

// Whether anything is at the path: the entry itself is asked about, never
// what a link points to, so that a dangling link counts as taken. Nothing
// there, or a missing directory on the way, is false. Errors read
// "lstat <path>: <system message>" (on Windows "GetFileAttributes ...").
Result<bool> queryPath(const std::string& path);

// Whether c separates directories in a path ("/", and on Windows also "\\").
bool isSeparator(char c);

// Which file a path leads to, whatever its name: to tell the file a run
// created from one that took its name later.
struct FileId {
  std::uint64_t device = 0;
  std::uint64_t index = 0;
  bool operator==(const FileId&) const = default;
};

enum class NewFile {
  kCreated,
  kTaken,  // something was already at the path; nothing was written
};

// Creates a file that did not exist, readable and writable by its owner only
// (on Windows: a security descriptor that lets only the current user in,
// not inherited from the folder), and writes data into it. Anything already
// at the path, a symbolic link included, counts as taken, so nothing that
// appeared since a query is written through and a concurrent run can move on
// to other names. A created file's identity goes to *id when id is given.
// A file it created but could not fill goes again: part of a document is of
// no use and may hold secrets. Errors read "open|write|close <path>: <system
// message>".
Result<NewFile> createNewFile(const std::string& path, std::string_view data,
                              FileId* id = nullptr);

// Removes the file at path only while it is the empty regular file created
// as `created`: the placeholder of a run that failed before anything was
// written into it. Anything else stays, and failures are ignored.
void removeIfEmpty(const std::string& path, const FileId& created);

// Removes the file at path only while it is the regular file created as
// `created`, whatever it holds: what a run made before one of its own calls
// failed is no result, names no file to the user and may hold the codes.
// Anything else stays, and failures are ignored.
void removeCreated(const std::string& path, const FileId& created);

// The directory itself or the first of its parents (after links are
// resolved) in which another user could remove or rename what this one
// creates: one writable by its group or by everyone without the sticky bit,
// or one owned by another user who is not the administrator. Nothing when
// there is none, when dir does not exist (creating a file there fails
// anyway), or where the system keeps such rights in access lists (Windows).
// Errors read "stat <path>: <system message>" (or "realpath").
Result<std::optional<std::string>> openToOthers(const std::string& dir);

// Who could change a file that is read as given, as the system tells it.
struct FileAccess {
  // The owner's user name, or its number; may be empty when neither flag
  // below is set, since no message then names it.
  std::string owner;
  bool ownedByOther;      // by another user who is not the administrator
  bool writableByOthers;  // its group or everyone may write it
};

// The file at path, and a link on the way to it, as FileAccess: the first
// of these that another user owns (a link another user owns may be turned
// elsewhere), otherwise the file itself. Nothing when nothing is there or
// what is there is neither a regular file nor a pipe (reading it fails
// anyway), or when path names a descriptor the program was
// handed (/dev/stdin, /dev/fd/N): what the user's shell opened is the
// user's choice. Where the system keeps rights in access lists (Windows)
// only what it tells of them counts. The link at fault, or else the file
// the links lead to, goes in *where.
// Errors read "stat <path>: <system message>".
Result<std::optional<FileAccess>> examineFile(const std::string& path,
                                              std::string* where);

// Whether the entry at path (never what a link names) is still the regular
// file `id`, the user's own, holding exactly data: a file this program wrote
// and another process then read. Errors read "open <path>: <message>" (or
// "read").
Result<bool> holdsExactly(const std::string& path, const FileId& id,
                          std::string_view data);

enum class FileState {
  kProtected,   // a regular file with content, now readable by its owner only
  kEmpty,       // a regular file with nothing in it, left as it is
  kRefused,     // a regular file whose content the check refused: left as it is
  kMissing,     // nothing at the path
  kNotRegular,  // a link, directory or device: left as it is
  kReplaced,    // another file than the one reserved, or another user's
};

// Up to size bytes of the file being checked from offset on: fewer only at
// its end.
using ReadAt =
    std::function<Result<std::string>(std::uint64_t offset, std::size_t size)>;

// Whether a file of this size, which read shows, may be made read-only.
using ContentCheck =
    std::function<Result<bool>(std::uint64_t size, const ReadAt& read)>;

struct ProtectResult {
  FileState state;
  // The mode of a Protected file could not be changed:
  // "chmod <path>: <system message>".
  std::optional<Error> chmodError;
};

// Opens the entry at path without following a link (or a reparse point) and,
// when it is a regular file with content that passes check, leaves it
// readable by its owner only through that same handle, so that a link
// swapped in meanwhile never passes the change to its target and the bytes
// checked are the bytes protected. With `reserved`, only that file counts,
// and on POSIX systems only one the user owns: anything else is kReplaced
// and left as it is. Errors read "open <path>: <message>" (or "read").
Result<ProtectResult> makeReadOnly(const std::string& path,
                                   const ContentCheck& check,
                                   const FileId* reserved = nullptr);

}  // namespace codebook::platform

#endif  // CODEBOOK_PLATFORM_FILES_H_
