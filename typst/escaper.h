// The two escapers that make drawn codes, names and alphabet characters safe
// to place in Typst source. Each is a fixed byte-to-text table, complete at
// compile time, so nothing can change it while the program runs.
#ifndef CODEBOOK_TYPST_ESCAPER_H_
#define CODEBOOK_TYPST_ESCAPER_H_

#include <array>
#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>

namespace codebook::typst {

struct Replacement {
  char byte;
  std::string_view text;  // never empty: an empty entry means "copy as is"
};

class Escaper {
 public:
  constexpr Escaper(std::initializer_list<Replacement> replacements) {
    for (const Replacement& r : replacements) {
      table_[static_cast<unsigned char>(r.byte)] = r.text;
    }
  }

  // One left-to-right pass. The output is never looked at again, so a
  // replacement is never escaped a second time. Every table byte is ASCII,
  // so the bytes of multi-byte UTF-8 characters always pass unchanged.
  void appendTo(std::string& out, std::string_view text) const;
  std::string escape(std::string_view text) const;

 private:
  std::array<std::string_view, 256> table_{};
};

// For text inside a Typst string literal: codes and names.
inline constexpr Escaper quoteEscaper{{'\\', "\\\\"}, {'"', "\\\""}};

// For characters placed in Typst markup: the alphabet line.
inline constexpr Escaper markupEscaper{
    {'\\', "\\\\"}, {'*', "\\*"}, {'_', "\\_"}, {'`', "\\`"}, {'"', "\\\""},
    {'\'', "\\'"},  {'/', "\\/"}, {'#', "\\#"}, {'$', "\\$"}, {'@', "\\@"},
    {'<', "\\<"},   {'>', "\\>"}, {'=', "\\="}, {'-', "\\-"}, {'+', "\\+"},
    {'[', "\\["},   {']', "\\]"}, {'~', "\\~"},
};

}  // namespace codebook::typst

#endif  // CODEBOOK_TYPST_ESCAPER_H_
