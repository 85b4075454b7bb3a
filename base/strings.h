// Small byte-string helpers the program and its tests share: cutting at a
// separator, ASCII case and joining without g++ 12's false warning.
#ifndef CODEBOOK_BASE_STRINGS_H_
#define CODEBOOK_BASE_STRINGS_H_

#include <string>
#include <string_view>
#include <vector>

namespace codebook {

// The parts between separators, in order: one more than there are
// separators, untrimmed, empty ones kept (so "" gives one empty part).
std::vector<std::string> splitAt(std::string_view text, char separator);

// c with A-Z made a-z; every other byte, UTF-8 ones included, as it is.
// Unlike std::tolower it does not depend on the locale.
constexpr char lowerAscii(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}
std::string lowerAscii(std::string_view text);

// The texts one after another. g++ 12 at -O3 takes `"\r" + std::string(...)`
// for an overlapping copy (GCC bug 105329, a false -Wrestrict) and fails
// the warnings-as-errors build; appending to one string never prepends, so
// it never warns.
template <class... Texts>
std::string concat(const Texts&... texts) {
  std::string out;
  (out.append(std::string_view(texts)), ...);
  return out;
}

}  // namespace codebook

#endif  // CODEBOOK_BASE_STRINGS_H_
