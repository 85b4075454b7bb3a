// Assembling the alphabet from the -alphabet text or the named presets.
#ifndef CODEBOOK_ALPHABET_H_
#define CODEBOOK_ALPHABET_H_

#include <string_view>

#include "base/code_matrix.h"
#include "base/result.h"

namespace codebook {

// Presets, when given, replace the alphabet text entirely. Repeats are
// dropped at their later places; the order is kept.
Result<Alphabet> assembleAlphabet(std::string_view alphabet,
                                  std::string_view presets);

}  // namespace codebook

#endif  // CODEBOOK_ALPHABET_H_
