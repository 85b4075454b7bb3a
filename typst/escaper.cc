/*
 * Copies text byte by byte, putting in the table's replacement where one exists.
 */
#include "typst/escaper.h"

namespace codebook::typst {

void Escaper::appendTo(std::string& out, std::string_view text) const {
  for (char c : text) {
    // Where char is signed, bytes above 127 would give a wrong index without the cast.
    std::string_view r = table_[static_cast<unsigned char>(c)];
    if (r.empty()) {
      out.push_back(c);
    } else {
      out.append(r);
    }
  }
}

std::string Escaper::escape(std::string_view text) const {
  std::string out;
  out.reserve(text.size());
  appendTo(out, text);
  return out;
}

}  // namespace codebook::typst
