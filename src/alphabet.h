// Assembling the alphabet from the -alphabet text or the named presets.
#ifndef CODEBOOK_ALPHABET_H_
#define CODEBOOK_ALPHABET_H_

#include <string_view>

#include "base/alphabet.h"
#include "base/result.h"

namespace codebook {

// The only maker of an Alphabet. Presets, when given, replace the alphabet
// text entirely. Repeats are dropped at their later places; the order is
// kept. An empty text, or one of more than kMaxAlphabet distinct
// characters, is an error.
Result<Alphabet> assembleAlphabet(std::string_view alphabet,
                                  std::string_view presets);

}  // namespace codebook

#endif  // CODEBOOK_ALPHABET_H_
