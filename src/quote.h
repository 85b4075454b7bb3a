// Double-quoting of user text for option messages and the help listing, so
// that control bytes and broken UTF-8 show up visibly instead of garbling the
// terminal, while Cyrillic stays readable.
#ifndef CODEBOOK_QUOTE_H_
#define CODEBOOK_QUOTE_H_

#include <string>
#include <string_view>

namespace codebook {

// Returns text in double quotes; '"' and '\' get a backslash, \a \b \f \n \r
// \t \v their short escapes, other control bytes and bytes that are not valid
// UTF-8 become \xNN. Letters, marks, numbers, punctuation, symbols (Unicode
// 15.0) and the ASCII space stay as they are; any other character becomes
// \uNNNN or \UNNNNNNNN in lower-case hex.
std::string quote(std::string_view text);

}  // namespace codebook

#endif  // CODEBOOK_QUOTE_H_
