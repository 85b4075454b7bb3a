/*
 * Converts between UTF-8 bytes and code points. Decoding advances by the size decodeAt reports, so
 * after an invalid byte the very next one is tried as a new start; encoding appends one character
 * at a time.
 */
#include "base/utf8.h"

namespace codebook::utf8 {

// pos must be below text.size(), since the first byte is read unchecked.
char32_t decodeAt(std::string_view text, std::size_t pos, std::size_t* size) {
  const auto byte = [&](std::size_t i) {
    return static_cast<unsigned char>(text[pos + i]);
  };
  const std::size_t left = text.size() - pos;
  const unsigned char b0 = byte(0);
  *size = 1;
  if (b0 < 0x80) return b0;

  std::size_t need;
  char32_t c;
  // Bounds of the second byte exclude overlong forms, surrogates and values
  // past U+10FFFF in one comparison.
  unsigned char lo = 0x80, hi = 0xBF;
  // C0 and C1 are left out: they could only begin overlong forms of values below 0x80.
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    need = 2;
    c = b0 & 0x1F;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    need = 3;
    c = b0 & 0x0F;
    if (b0 == 0xE0) lo = 0xA0;
    if (b0 == 0xED) hi = 0x9F;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    need = 4;
    c = b0 & 0x07;
    if (b0 == 0xF0) lo = 0x90;
    if (b0 == 0xF4) hi = 0x8F;
  } else {
    return kReplacement;
  }
  if (left < need) return kReplacement;
  const unsigned char b1 = byte(1);
  if (b1 < lo || b1 > hi) return kReplacement;
  // E2 82 AC gives 2, then 0x82, then 0x20AC, six bits per continuation byte.
  c = (c << 6) | (b1 & 0x3F);
  for (std::size_t i = 2; i < need; ++i) {
    const unsigned char b = byte(i);
    // *size is still 1 here, so E2 82 41 decodes to U+FFFD, U+FFFD, A.
    if (b < 0x80 || b > 0xBF) return kReplacement;
    c = (c << 6) | (b & 0x3F);
  }
  *size = need;
  return c;
}

std::u32string decode(std::string_view text) {
  std::u32string out;
  // Enough without regrowth: each character takes at least one byte.
  out.reserve(text.size());
  for (std::size_t pos = 0, size = 0; pos < text.size(); pos += size) {
    out.push_back(decodeAt(text, pos, &size));
  }
  return out;
}

void append(std::string& out, char32_t c) {
  // Replaced before the length is chosen, so these take the three-byte branch.
  if ((c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) c = kReplacement;
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

std::string encode(std::u32string_view text) {
  std::string out;
  out.reserve(text.size() * 2);
  for (char32_t c : text) append(out, c);
  return out;
}

}  // namespace codebook::utf8
