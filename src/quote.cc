/*
 * Turns text into a quoted, visible form in one pass. Each step decodes one character and picks
 * the first form that fits: raw byte, short escape, the character itself, or hex. The range table
 * is consulted only after the short escapes.
 */
#include "src/quote.h"

#include <algorithm>
#include <cstdio>
#include <iterator>

#include "base/utf8.h"
#include "src/printable_ranges.h"

namespace codebook {

namespace {

// Letters, marks, numbers, punctuation, symbols and the ASCII space print
// as themselves; anything else (controls, other spaces, format characters,
// private use, surrogates, unassigned) would print as nothing or mislead.
bool isPrintable(char32_t c) {
  const auto* after = std::upper_bound(
      std::begin(kPrintableRanges), std::end(kPrintableRanges), c,
      [](char32_t value, const PrintableRange& r) { return value < r.first; });
  // Only the last range starting at or before c can hold it, which relies on the table being
  // sorted without overlaps.
  return after != std::begin(kPrintableRanges) && c <= std::prev(after)->last;
}

void appendHex(std::string& out, const char* prefix, unsigned long value,
               int digits) {
  // The longest result, \U and eight digits, takes 11 bytes with its terminator.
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
    // A genuine U+FFFD in the text takes three bytes, so size 1 marks a broken byte.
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
