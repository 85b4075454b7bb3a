#include "typst/typst.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "base/strings.h"
#include "base/utf8.h"
#include "typst/buffer.h"
#include "typst/escaper.h"
#include "typst/fill.h"

namespace codebook::typst {
Result<std::string> InsertName(std::string_view doc, std::string_view names) {
  return withoutThrowing([&]() -> Result<std::string> {
    // Decoded here, inside the guard, so that running out of memory on a
    // long name is reported like any other filling step.
    const std::string text = utf8::encode(utf8::decode(names));
    // Cut at every comma; parts keep their spaces and may be empty, so that
    // the user gets exactly the names typed.
    const std::vector<std::string> parts = splitAt(text, ',');
    TRY_ASSIGN(a, parseStr(doc, kNameMarker));
    TRY_ASSIGN(b, parseStr(doc, kHeadingMarker));
    std::size_t r = doc.find(kHeadingName, b);
    if (r == std::string_view::npos) {
      return Error{"не удалось найти '" + std::string(kHeadingName) + "'"};
    }
    // The definitions replace the bytes after the marker and the reference
    // goes after the heading's "[": the two spans must not overlap.
    if (doc.size() - a < kNameDefinitionBytes) {
      return Error{"не удалось найти " + std::to_string(kNameDefinitionBytes) +
                   " байт после '" + std::string(kNameMarker) + "'"};
    }
    if (r < a + kNameDefinitionBytes) {
      return Error{"'" + std::string(kNameMarker) + "' должен стоять перед '" +
                   std::string(kHeadingName) + "'"};
    }

    // Both inserted texts are built first so that the whole document is
    // reserved at once: a guess that fell short (quotes in a name, ten and
    // more names) would make the string grow mid-copy into a buffer twice
    // the document's size.
    std::string definitions;
    std::string reference;
    for (std::size_t i = 0; i < parts.size(); ++i) {
      if (i > 0) definitions.append("#let name");
      definitions.append(std::to_string(i + 1));
      definitions.append(" = \"");
      quoteEscaper.appendTo(definitions, parts[i]);
      definitions.append("\"\n");
      if (i > 0) reference.append("\\-");
      reference.append("#name");
      reference.append(std::to_string(i + 1));
    }

    BufferSize size(doc.size());
    size.add(definitions.size()).add(reference.size());
    if (!size.fits()) return Error{std::string(kTooLarge)};

    std::string out;
    out.reserve(size.bytes());
    out.append(doc.substr(0, a));  // ends with "#let name"
    out.append(definitions);
    out.append(doc.substr(a + kNameDefinitionBytes,
                          r + 1 - (a + kNameDefinitionBytes)));
    out.append(reference);
    out.append(doc.substr(r + kHeadingName.size()));
    return out;
  });
}

}  // namespace codebook::typst
