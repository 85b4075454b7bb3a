#include "typst/typst.h"

#include <cstddef>
#include <string>
#include <string_view>

#include "base/code_matrix.h"
#include "base/result.h"
#include "base/utf8.h"
#include "typst/buffer.h"
#include "typst/escaper.h"
#include "typst/fill.h"

namespace codebook::typst {

Result<std::string> InsertAlphabet(std::string_view doc,
                                   const Alphabet& alphabet) {
  return withoutThrowing([&]() -> Result<std::string> {
    TRY_ASSIGN(p, parseStr(doc, kAlphabetMarker));
    std::size_t e = doc.find('\n', p);
    if (e == std::string_view::npos) {
      return Error{"не удалось найти конец строки после '" +
                   std::string(kAlphabetMarker) + "'"};
    }

    // The line is built first so that the document is reserved exactly: a
    // guess that fell short (any multi-byte letter) would make the string
    // grow mid-copy into a buffer twice the document's size.
    std::string line = "  ";
    std::string encoded;
    for (char32_t c : alphabet) {
      encoded.clear();
      utf8::append(encoded, c);
      markupEscaper.appendTo(line, encoded);
      line.push_back(' ');
    }
    line.push_back('\n');

    BufferSize size(doc.size());
    size.add(line.size());
    if (!size.fits()) return Error{std::string(kTooLarge)};

    std::string out;
    out.reserve(size.bytes());
    out.append(doc.substr(0, e + 1));
    out.append(line);
    out.append(doc.substr(e + 1));
    return out;
  });
}

}  // namespace codebook::typst
