#include "src/alphabet.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "base/strings.h"
#include "base/utf8.h"
#include "src/printable_ranges.h"

namespace codebook {

namespace {

struct Preset {
  std::string_view name;
  std::string_view characters;
};

const Preset kPresets[] = {
    {"en", "ABCDEFGHIJKLMNOPQRSTUVWXYZ"},
    {"ru", "АБВГДЕЁЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯ"},
    {"num", "0123456789"},
    {"spec", "!@#$%^&*()~-_=+[]{}|;:,.<>?"},
};

bool inRanges(char32_t c, const PrintableRange* begin,
              const PrintableRange* end) {
  const auto* after = std::upper_bound(
      begin, end, c,
      [](char32_t value, const PrintableRange& r) { return value < r.first; });
  return after != begin && c <= std::prev(after)->last;
}

bool isPrivateUse(char32_t c) {
  return (c >= 0xE000 && c <= 0xF8FF) || (c >= 0xF0000 && c <= 0xFFFFD) ||
         (c >= 0x100000 && c <= 0x10FFFD);
}

bool isNoncharacter(char32_t c) {
  return (c >= 0xFDD0 && c <= 0xFDEF) || (c & 0xFFFE) == 0xFFFE;
}

// "U+200B": four hex digits at least, as Unicode names code points.
std::string codePoint(char32_t c) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "U+%04lX", static_cast<unsigned long>(c));
  return buf;
}

// Pairs of one glyph in two scripts, as the code font draws them: Latin
// first, then its Cyrillic or Greek twin.
const char32_t kScriptTwins[][2] = {
    {U'A', U'А'}, {U'B', U'В'}, {U'C', U'С'}, {U'E', U'Е'}, {U'H', U'Н'},
    {U'K', U'К'}, {U'M', U'М'}, {U'O', U'О'}, {U'P', U'Р'}, {U'T', U'Т'},
    {U'X', U'Х'}, {U'Y', U'У'}, {U'a', U'а'}, {U'c', U'с'}, {U'e', U'е'},
    {U'o', U'о'}, {U'p', U'р'}, {U'x', U'х'}, {U'y', U'у'}, {U'S', U'Ѕ'},
    {U'I', U'І'}, {U'J', U'Ј'}, {U'i', U'і'}, {U'j', U'ј'}, {U's', U'ѕ'},
    {U'A', U'Α'}, {U'B', U'Β'}, {U'E', U'Ε'}, {U'Z', U'Ζ'}, {U'H', U'Η'},
    {U'I', U'Ι'}, {U'K', U'Κ'}, {U'M', U'Μ'}, {U'N', U'Ν'}, {U'O', U'Ο'},
    {U'P', U'Ρ'}, {U'T', U'Τ'}, {U'Y', U'Υ'}, {U'X', U'Χ'}, {U'o', U'ο'},
    {U'А', U'Α'}, {U'В', U'Β'}, {U'Е', U'Ε'}, {U'Н', U'Η'}, {U'К', U'Κ'},
    {U'М', U'Μ'}, {U'О', U'Ο'}, {U'Р', U'Ρ'}, {U'Т', U'Τ'}, {U'Х', U'Χ'},
    {U'о', U'ο'},
};

}  // namespace

bool isBlank(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 ||
         c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 ||
         c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

std::optional<std::string_view> whyUnprintable(char32_t c) {
  if (isBlank(c)) return "пробел или конец строки: в коде его не видно";
  if (inRanges(c, std::begin(kMarkRanges), std::end(kMarkRanges))) {
    return "комбинируемый знак: отдельно он не печатается, а ложится на "
           "соседний символ";
  }
  if (inRanges(c, std::begin(kPrintableRanges), std::end(kPrintableRanges))) {
    return std::nullopt;
  }
  if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) {
    return "управляющий символ: при печати его не видно";
  }
  if (isPrivateUse(c)) {
    return "символ для частного использования: общего начертания у него нет";
  }
  if (isNoncharacter(c)) return "не символ Юникода: у него нет начертания";
  return "служебный (невидимый) символ или неназначенная позиция Юникода: "
         "при печати его не видно";
}

Result<Alphabet> assembleAlphabet(std::string_view alphabet,
                                  std::string_view presets) {
  std::string text;
  if (!presets.empty()) {
    // Items are matched exactly: no trimming, no case folding.
    for (const std::string& item : splitAt(presets, ',')) {
      for (const Preset& preset : kPresets) {
        if (item == preset.name) text += preset.characters;
      }
    }
  } else {
    text = alphabet;
  }
  std::u32string characters;
  std::size_t place = 0;  // of the character in the text, from 1
  for (std::size_t pos = 0, size = 0; pos < text.size(); pos += size) {
    const char32_t c = utf8::decodeAt(text, pos, &size);
    ++place;
    if (const std::optional<std::string_view> why = whyUnprintable(c)) {
      return Error{"символ " + codePoint(c) + " на месте " +
                   std::to_string(place) + " алфавита не годится для кодов: " +
                   std::string(*why) + "; уберите его из -alphabet"};
    }
    characters += c;
  }
  return Alphabet::make(characters);
}

std::optional<std::string> lookAlikeCaution(const Alphabet& alphabet) {
  const std::unordered_set<char32_t> has(alphabet.begin(), alphabet.end());
  std::string pairs;
  for (const auto& twin : kScriptTwins) {
    if (!has.contains(twin[0]) || !has.contains(twin[1])) continue;
    if (!pairs.empty()) pairs += ", ";
    utf8::append(pairs, twin[0]);
    pairs += " (" + codePoint(twin[0]) + ") и ";
    utf8::append(pairs, twin[1]);
    pairs += " (" + codePoint(twin[1]) + ")";
  }
  if (pairs.empty()) return std::nullopt;
  return "внимание: в алфавите есть буквы разных алфавитов, которые в кодах "
         "выглядят одинаково: " +
         pairs + "; читая код, их легко спутать — оставьте из каждой пары одну";
}

}  // namespace codebook
