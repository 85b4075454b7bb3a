// UTF-8 decoding and encoding with the replacement rule the program relies
// on: every byte that does not begin a valid sequence becomes U+FFFD.
#ifndef CODEBOOK_BASE_UTF8_H_
#define CODEBOOK_BASE_UTF8_H_

#include <cstddef>
#include <string>
#include <string_view>

namespace codebook::utf8 {

inline constexpr char32_t kReplacement = 0xFFFD;

// Decodes the character that starts at text[pos]; sets *size to the number of
// bytes it took (1 for an invalid byte, which decodes to U+FFFD).
char32_t decodeAt(std::string_view text, std::size_t pos, std::size_t* size);

std::u32string decode(std::string_view text);

// Appends the UTF-8 form of c; surrogates and values past U+10FFFF are
// written as U+FFFD.
void append(std::string& out, char32_t c);

std::string encode(std::u32string_view text);

}  // namespace codebook::utf8

#endif  // CODEBOOK_BASE_UTF8_H_
