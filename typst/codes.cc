/*
 * Fills a template in two steps, each building a new string: first the column digit, then the code
 * list, which replaces everything between the codes marker and the next ')'. The second step
 * searches the first one's result, so its offsets belong to that text and not to doc. Cells index
 * the alphabet, and the table of escaped characters keeps the same order.
 */
#include "typst/typst.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/code_matrix.h"
#include "base/result.h"
#include "base/utf8.h"
#include "typst/buffer.h"
#include "typst/escaper.h"
#include "typst/fill.h"

namespace codebook::typst {
namespace {

// Bounds are inclusive: length 12 gives '3', 13 gives '2'. The result must stay one byte, as
// columns() overwrites exactly one.
char columnDigit(std::uint64_t len) {
  if (len <= 6) return '4';
  if (len <= 12) return '3';
  if (len <= 20) return '2';
  return '1';
}

}  // namespace

Result<std::string> columns(std::string_view doc, std::uint64_t len) {
  TRY_ASSIGN(p, parseStr(doc, kColumnsMarker));
  // With the marker at the very end, substr(p + 1) below would throw std::out_of_range, which
  // withoutThrowing does not catch.
  if (p == doc.size()) {
    return Error{"не удалось найти заполнитель после '" +
                 std::string(kColumnsMarker) + "'"};
  }
  std::string out;
  out.reserve(doc.size());
  out.append(doc.substr(0, p));
  out.push_back(columnDigit(len));
  out.append(doc.substr(p + 1));
  return out;
}

Result<std::string> InsertCodes(std::string_view doc, const CodeMatrix& codes) {
  return withoutThrowing([&]() -> Result<std::string> {
    TRY_ASSIGN(d, columns(doc, codes.len()));
    std::string_view filled = d;
    TRY_ASSIGN(p, parseStr(filled, kCodesMarker));
    std::size_t q = filled.find(')', p);
    if (q == std::string_view::npos) {
      return Error{"не удалось найти ')' после '" + std::string(kCodesMarker) +
                   "'"};
    }

    // A code is mostly a few alphabet characters repeated, so each character
    // is encoded and escaped once rather than once per cell.
    std::vector<std::string> escaped(codes.alphabet().size());
    std::string encoded;
    for (std::size_t i = 0; i < codes.alphabet().size(); ++i) {
      encoded.clear();
      utf8::append(encoded, codes.alphabet()[i]);
      quoteEscaper.appendTo(escaped[i], encoded);
    }

    // Line feed, then ` "…",` per code.
    BufferSize size(filled.size() - (q - p));
    // Two codes of three unescaped ASCII letters add 1 + 4 * 2 + 6 = 15 bytes.
    size.add(1).add(4, codes.count());
    for (std::uint16_t cell : codes.cells()) size.add(escaped[cell].size());
    if (!size.fits()) return Error{std::string(kTooLarge)};

    std::string out;
    out.reserve(size.bytes());
    out.append(filled.substr(0, p));
    out.push_back('\n');
    for (std::size_t code = 0; code < codes.count(); ++code) {
      out.append(" \"");
      for (std::size_t pos = 0; pos < codes.len(); ++pos) {
        out.append(escaped[codes.cell(code, pos)]);
      }
      // The comma follows the last code too: in Typst a single parenthesized string without it is
      // not an array.
      out.append("\",");
    }
    out.append(filled.substr(q));
    return out;
  });
}

}  // namespace codebook::typst
