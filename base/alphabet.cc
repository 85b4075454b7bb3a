/*
 * Builds an alphabet in one pass: the set detects repeats while the vector keeps the order of
 * first appearance.
 */
#include "base/alphabet.h"

#include <string>
#include <unordered_set>

namespace codebook {

Result<Alphabet> Alphabet::make(std::u32string_view characters) {
  if (characters.empty()) return Error{"алфавит не может быть пустым"};
  std::vector<char32_t> distinct;
  std::unordered_set<char32_t> seen;
  for (const char32_t c : characters) {
    if (!seen.insert(c).second) continue;
    // Reached only by a new character, so repeats are still accepted once the alphabet is full.
    if (distinct.size() == kMaxAlphabet) {
      return Error{"алфавит слишком велик: больше " +
                   std::to_string(kMaxAlphabet) + " различных символов"};
    }
    distinct.push_back(c);
  }
  return Alphabet(std::move(distinct));
}

}  // namespace codebook
