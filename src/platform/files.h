// File-system access the program needs, behind one small interface so that
// the logic never sees the operating system's calls.
#ifndef CODEBOOK_PLATFORM_FILES_H_
#define CODEBOOK_PLATFORM_FILES_H_

#include <string>
#include <string_view>

#include "result.h"

namespace platform {

// Reads a whole file. Errors read "open <path>: <system message>" (or "read").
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

// Creates a file that did not exist, readable and writable by its owner only,
// and writes data into it. Refuses anything already at the path, a symbolic
// link included, so nothing that appeared since a query is written through.
// Errors read "open|write|close <path>: <system message>".
Status createNewFile(const std::string& path, std::string_view data);

// Leaves the file readable by its owner only. Errors read
// "chmod <path>: <system message>".
Status makeReadOnly(const std::string& path);

}  // namespace platform

#endif  // CODEBOOK_PLATFORM_FILES_H_
