// What the -name text must be for the typesetter to lay it out: checked
// before anything is drawn, so that a name it cannot set fails the run early
// and in the program's own words rather than deep inside the typesetter.
#ifndef CODEBOOK_NAMES_H_
#define CODEBOOK_NAMES_H_

#include <cstddef>
#include <string_view>

#include "base/result.h"

namespace codebook {

// The longest -name text, in bytes: far more than a booklet's headings and
// title hold, far less than where the typesetter breaks (a text of 64 KiB).
inline constexpr std::size_t kMaxNameBytes = 1024;

// The most names a booklet takes: every two of them share a page of codes,
// so 24 names make 276 pair pages in every copy, and the phone page, the
// heading and each pair's header are laid out for no more.
inline constexpr std::size_t kMaxNames = 24;

// How many names the booklet shows: the parts between commas, blanks
// trimmed, empty ones left out.
std::size_t shownNameCount(std::string_view names);

// Refuses a text longer than kMaxNameBytes, more than kMaxNames names, and a
// name (a part between commas) that holds characters but none that can be seen:
// one of only format or control characters, say U+200B, would print as nothing
// yet count as a member. Empty names and names of spaces alone stay: the
// booklet leaves them out.
Status checkNames(std::string_view names);

}  // namespace codebook

#endif  // CODEBOOK_NAMES_H_
