// File-system access the program needs, behind one small interface so that
// the logic never sees the operating system's calls.
#ifndef CODEBOOK_PLATFORM_FILES_H_
#define CODEBOOK_PLATFORM_FILES_H_

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "result.h"

namespace platform {

// The most a template may hold. A template is a few kilobytes of Typst; a
// limit three orders of magnitude above that still leaves room for embedded
// data, while refusing endless sources (/dev/zero, a runaway pipe) and
// sparse files before they take the memory the codes need.
inline constexpr std::size_t kMaxTemplateBytes = std::size_t{16} << 20;

// Reads a whole regular file or pipe of at most kMaxTemplateBytes. Errors
// read "open <path>: <system message>" (or "read"), or say in Russian that
// the path is no file or pipe, is too large or does not fit in memory.
Result<std::string> readFile(const std::string& path);

enum class PathState {
  Missing,      // nothing there, or a directory on the way is missing
  Exists,       // an entry of any kind, a dangling symbolic link included
  QueryFailed,  // the system could not tell (access denied, name too long…)
};

struct PathQuery {
  PathState state;
  std::string error;  // "lstat <path>: <system message>" when QueryFailed
};

// Asks about the entry itself, never about what a link points to, so that a
// dangling link counts as taken.
PathQuery queryPath(const std::string& path);

// Whether c separates directories in a path ("/", and on Windows also "\\").
bool isSeparator(char c);

enum class NewFile {
  Created,
  Taken,  // something was already at the path; nothing was written
};

// Creates a file that did not exist, readable and writable by its owner only
// whatever the umask, and writes data into it. Anything already at the path,
// a symbolic link included, counts as taken, so nothing that appeared since a
// query is written through and a concurrent run can move on to other names.
// Errors read "open|write|close <path>: <system message>".
Result<NewFile> createNewFile(const std::string& path, std::string_view data);

// Removes the file at path only while it is an empty regular file: the
// placeholder of a run that failed before anything was written into it.
// Anything else stays, and failures are ignored.
void removeIfEmpty(const std::string& path);

enum class FileState {
  Protected,   // a regular file with content, now readable by its owner only
  Empty,       // a regular file with nothing in it, left as it is
  Missing,     // nothing at the path
  NotRegular,  // a link, directory or device: left as it is
};

struct ProtectResult {
  FileState state;
  // The mode of a Protected file could not be changed:
  // "chmod <path>: <system message>".
  std::optional<Error> chmodError;
};

// Opens the entry at path without following a link (or a reparse point) and,
// when it is a regular file with content, leaves it readable by its owner
// only through that same handle, so that a link swapped in meanwhile never
// passes the change to its target. Errors read "open <path>: <message>".
Result<ProtectResult> makeReadOnly(const std::string& path);

}  // namespace platform

#endif  // CODEBOOK_PLATFORM_FILES_H_
