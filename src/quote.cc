#include "src/quote.h"

#include <cstdio>

#include "base/utf8.h"

namespace codebook {

namespace {

// Spaces other than ' ', line and paragraph separators, format characters,
// private use and noncharacters: they would print as nothing or mislead.
bool isPrintable(char32_t c) {
  if (c < 0x20 || (c >= 0x7F && c <= 0xA0) || c == 0xAD) return false;
  if (c < 0x1680) return true;
  if (c == 0x1680 || c == 0x180E) return false;
  if (c >= 0x2000 && c <= 0x200F) return false;
  if (c >= 0x2028 && c <= 0x202F) return false;
  if (c >= 0x205F && c <= 0x206F) return false;
  if (c == 0x3000 || c == 0xFEFF) return false;
  if (c >= 0xE000 && c <= 0xF8FF) return false;
  if (c >= 0xFFF9 && c <= 0xFFFB) return false;
  if ((c & 0xFFFE) == 0xFFFE) return false;
  if (c >= 0xE0000) return false;
  return true;
}

void appendHex(std::string& out, const char* prefix, unsigned long value,
               int digits) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%s%0*lx", prefix, digits, value);
  out += buf;
}

}  // namespace

std::string quote(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 2);
  out.push_back('"');
  for (std::size_t pos = 0, size = 0; pos < text.size(); pos += size) {
    const char32_t c = utf8::decodeAt(text, pos, &size);
    if (c == utf8::kReplacement && size == 1) {
      appendHex(out, "\\x", static_cast<unsigned char>(text[pos]), 2);
      continue;
    }
    switch (c) {
      case '"':
        out += "\\\"";
        continue;
      case '\\':
        out += "\\\\";
        continue;
      case '\a':
        out += "\\a";
        continue;
      case '\b':
        out += "\\b";
        continue;
      case '\f':
        out += "\\f";
        continue;
      case '\n':
        out += "\\n";
        continue;
      case '\r':
        out += "\\r";
        continue;
      case '\t':
        out += "\\t";
        continue;
      case '\v':
        out += "\\v";
        continue;
      default:
        break;
    }
    if (isPrintable(c)) {
      out.append(text, pos, size);
    } else if (c < 0x20 || c == 0x7F) {
      appendHex(out, "\\x", c, 2);
    } else if (c < 0x10000) {
      appendHex(out, "\\u", c, 4);
    } else {
      appendHex(out, "\\U", c, 8);
    }
  }
  out.push_back('"');
  return out;
}

}  // namespace codebook
