// Filling a Typst template: the three operations the driver calls in order
// (codes, alphabet, names). Documents are byte strings of UTF-8 Typst
// source; every operation leaves its input alone and returns a new document
// or an Error. The markers and their search are in fill.h, the escapers in
// escaper.h.
#ifndef CODEBOOK_TYPST_TYPST_H_
#define CODEBOOK_TYPST_TYPST_H_

#include <string>
#include <string_view>

#include "base/alphabet.h"
#include "base/code_matrix.h"
#include "base/result.h"

namespace codebook::typst {

// Writes the column digit chosen by the length of the codes, then the code
// list.
Result<std::string> InsertCodes(std::string_view doc, const CodeMatrix& codes);

// Adds the alphabet line below the line of the alphabet marker.
Result<std::string> InsertAlphabet(std::string_view doc,
                                   const Alphabet& alphabet);

// Turns the name definition into one per comma-separated name and points the
// heading at all of them. names may be any bytes: those that are not UTF-8
// become U+FFFD, as in the alphabet, since they would make the whole
// document unreadable to the typesetter. Called only when names is not
// empty.
Result<std::string> InsertName(std::string_view doc, std::string_view names);

}  // namespace codebook::typst

#endif  // CODEBOOK_TYPST_TYPST_H_
