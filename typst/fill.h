// Internals of the template filling that the driver does not call but tests
// and fuzzers need: the marker texts, the marker search and the column step
// of InsertCodes. Documents are byte strings; positions are byte offsets.
#ifndef CODEBOOK_TYPST_FILL_H_
#define CODEBOOK_TYPST_FILL_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/result.h"

namespace codebook::typst {

// Only the first occurrence of each marker is filled.
inline constexpr std::string_view kColumnsMarker = "/* columns */ #columns(";
inline constexpr std::string_view kCodesMarker = "/* codes */ #let codes = (";
inline constexpr std::string_view kAlphabetMarker = "/* alphabet */";
inline constexpr std::string_view kNameMarker = "/* name */ #let name";
inline constexpr std::string_view kHeadingMarker = "/* name */ #text(";
inline constexpr std::string_view kHeadingName = "[#name";

// How many bytes after kNameMarker the name definitions replace: with the
// usual ` = ""` and its line feed, the whole default definition goes.
inline constexpr std::size_t kNameDefinitionBytes = 6;

// The position just past the first occurrence of marker in doc.
Result<std::size_t> parseStr(std::string_view doc, std::string_view marker);

// Replaces the one byte after the columns marker with the column count for
// codes of len characters: shorter codes fit more columns on a page.
Result<std::string> columns(std::string_view doc, std::uint64_t len);

}  // namespace codebook::typst

#endif  // CODEBOOK_TYPST_FILL_H_
