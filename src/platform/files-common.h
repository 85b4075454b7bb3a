// What both halves of files.h share when reading a template: its two
// refusals and the bounded read loop, around the system's own read call.
#ifndef CODEBOOK_PLATFORM_FILES_COMMON_H_
#define CODEBOOK_PLATFORM_FILES_COMMON_H_

#include <algorithm>
#include <cstdint>
#include <new>
#include <string>

#include "base/result.h"
#include "src/platform/files.h"

namespace codebook::platform {

inline Error notFileOrPipe(const std::string& path) {
  return Error{"шаблон " + path + " не является обычным файлом или каналом"};
}

inline Error tooLarge(const std::string& path) {
  return Error{"шаблон " + path + " больше предела в " +
               std::to_string(kMaxTemplateBytes >> 20) + " МиБ"};
}

// Reads until read (char* buffer, size_t room) -> Result<std::size_t>
// reports the end with 0, into a string of at most kMaxTemplateBytes;
// sizeHint (0 when unknown) is reserved first.
template <class Read>
Result<std::string> readBounded(const std::string& path, std::uint64_t sizeHint,
                                Read read) {
  if (sizeHint > kMaxTemplateBytes) return tooLarge(path);
  std::string data;
  try {
    data.reserve(static_cast<std::size_t>(sizeHint));
    char buf[65536];
    // One byte past the limit tells a file that grew, or a pipe that keeps
    // going, from one that ends exactly at it.
    while (data.size() <= kMaxTemplateBytes) {
      const std::size_t want =
          std::min(sizeof buf, kMaxTemplateBytes + 1 - data.size());
      const Result<std::size_t> n = read(buf, want);
      if (!n) return n.error();
      if (*n == 0) return data;
      data.append(buf, *n);
    }
  } catch (const std::bad_alloc&) {
    return Error{"не хватает памяти для шаблона " + path};
  }
  return tooLarge(path);
}

}  // namespace codebook::platform

#endif  // CODEBOOK_PLATFORM_FILES_COMMON_H_
