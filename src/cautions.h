// What the person who runs the program should know about the booklet it
// made: the cautions page 1 prints for its reader (codes easy to guess, too
// few lines for a pair, characters easy to mix up), told on standard error
// with what to change in the options. They stand beside a booklet that was
// made: none stops a run.
#ifndef CODEBOOK_CAUTIONS_H_
#define CODEBOOK_CAUTIONS_H_

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/alphabet.h"

namespace codebook {

// The thresholds of the booklet's page 1, which these cautions repeat: a
// pair of members needs this many lines of two codes, and a code at least
// this many possible values (a guess at most 1 in so many).
inline constexpr std::uint64_t kPairLeastLines = 20;
inline constexpr std::uint64_t kLeastCodeValues = 10000;

// Groups of characters of which every two are easily taken for each other
// (the booklet's bk-lookalikes and bk-script-twins, in their order): those
// told apart by one small mark or a letter and a digit, then one shape in
// two or three scripts.
std::span<const std::u32string_view> markTwinGroups();
std::span<const std::u32string_view> scriptTwinGroups();

// The caution naming every pair of look-alikes the alphabet holds, in the
// order page 1 names them; nothing when it holds none.
std::optional<std::string> lookAlikeCaution(const Alphabet& alphabet);

// Every caution page 1 of the booklet prints for these inputs, in its
// order, each one line with no line feed, starting "внимание:". `names` is
// the -name text; `count` and `len` the options.
std::vector<std::string> bookletCautions(const Alphabet& alphabet,
                                         std::uint64_t count, std::uint64_t len,
                                         std::string_view names);

}  // namespace codebook

#endif  // CODEBOOK_CAUTIONS_H_
