#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "buffer.h"
#include "escaper.h"
#include "fill.h"
#include "result.h"
#include "typst.h"

namespace typst {
namespace {

// Cut at every comma; parts keep their spaces and may be empty, so that the
// user gets exactly the names typed.
std::vector<std::string_view> splitNames(std::string_view names) {
  std::vector<std::string_view> parts;
  for (;;) {
    std::size_t comma = names.find(',');
    parts.push_back(names.substr(0, comma));
    if (comma == std::string_view::npos) return parts;
    names.remove_prefix(comma + 1);
  }
}

}  // namespace

Result<std::string> InsertName(std::string_view doc, std::string_view names) {
  return withoutThrowing([&]() -> Result<std::string> {
    std::vector<std::string_view> parts = splitNames(names);
    Result<std::size_t> a = parseStr(doc, kNameMarker);
    if (!a.ok()) return a.error();
    Result<std::size_t> b = parseStr(doc, kHeadingMarker);
    if (!b.ok()) return b.error();
    std::size_t r = doc.find(kHeadingName, *b);
    if (r == std::string_view::npos) {
      return Error{"не удалось найти '" + std::string(kHeadingName) + "'"};
    }
    // The definitions replace the bytes after the marker and the reference
    // goes after the heading's "[": the two spans must not overlap.
    if (doc.size() - *a < kNameDefinitionBytes) {
      return Error{"не удалось найти 6 байт после '" +
                   std::string(kNameMarker) + "'"};
    }
    if (r < *a + kNameDefinitionBytes) {
      return Error{"'" + std::string(kNameMarker) + "' должен стоять перед '" +
                   std::string(kHeadingName) + "'"};
    }

    // Names with quotes or ten and more names may let the buffer grow.
    BufferSize size(doc.size());
    size.add(names.size()).add(25, parts.size()).add(4);
    if (!size.fits()) return Error{std::string(kTooLarge)};

    std::string out;
    out.reserve(size.bytes());
    out.append(doc.substr(0, *a));  // ends with "#let name"
    for (std::size_t i = 0; i < parts.size(); ++i) {
      if (i > 0) out.append("#let name");
      out.append(std::to_string(i + 1));
      out.append(" = \"");
      quoteEscaper.appendTo(out, parts[i]);
      out.append("\"\n");
    }
    out.append(doc.substr(*a + kNameDefinitionBytes,
                          r + 1 - (*a + kNameDefinitionBytes)));
    for (std::size_t i = 0; i < parts.size(); ++i) {
      if (i > 0) out.append("\\-");
      out.append("#name");
      out.append(std::to_string(i + 1));
    }
    out.append(doc.substr(r + kHeadingName.size()));
    return out;
  });
}

}  // namespace typst
