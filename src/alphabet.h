// Assembling the alphabet from the -alphabet text or the named presets.
#ifndef CODEBOOK_ALPHABET_H_
#define CODEBOOK_ALPHABET_H_

#include <optional>
#include <string>
#include <string_view>

#include "base/alphabet.h"
#include "base/result.h"

namespace codebook {

// Spaces and line ends (Unicode's White_Space).
bool isBlank(char32_t c);

// Why c cannot stand in a code on paper, in the words of the error, or
// nothing when it can: spaces, control and format characters, private-use
// and unassigned code points, noncharacters print as nothing or as nothing
// in particular, and a combining mark prints on its neighbour.
std::optional<std::string_view> whyUnprintable(char32_t c);

// The Alphabet of the options, made by Alphabet::make. Presets, when given,
// replace the alphabet text entirely. Repeats are dropped at their later
// places; the order is kept. An empty text, one holding a character
// whyUnprintable refuses (named by code point and place), or one of more than
// kMaxAlphabet distinct characters, is an error.
Result<Alphabet> assembleAlphabet(std::string_view alphabet,
                                  std::string_view presets);

}  // namespace codebook

#endif  // CODEBOOK_ALPHABET_H_
