/*
 * Cuts byte strings at a separator and lowers ASCII letters, returning copies.
 */
#include "base/strings.h"

namespace codebook {

std::vector<std::string> splitAt(std::string_view text, char separator) {
  std::vector<std::string> parts;
  for (;;) {
    const std::size_t end = text.find(separator);
    parts.emplace_back(text.substr(0, end));
    // Must precede the cut: npos + 1 wraps to 0, and the loop would never end.
    if (end == std::string_view::npos) return parts;
    text.remove_prefix(end + 1);
  }
}

std::string lowerAscii(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = lowerAscii(c);
  return out;
}

}  // namespace codebook
