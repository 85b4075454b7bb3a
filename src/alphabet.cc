/*
 * Decides which characters may appear in codes and gathers them into an Alphabet. assembleAlphabet
 * takes its text from the presets or from the raw option, decodes it one character at a time and
 * stops at the first one whyUnprintable refuses. What survives goes to Alphabet::make, whose
 * result, error or not, is returned as is.
 */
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

// Needs a table sorted by first and free of overlaps, with both ends inclusive. upper_bound finds
// the first range starting after c, so only the one before it can hold c. With ranges 10–20 and
// 30–40, 25 lands on the second, and the first ends at 20, so the answer is false.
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
  // The mask ignores the plane and the lowest bit, so the last two code points of every plane
  // match: 0x1FFFF & 0xFFFE is 0xFFFE.
  return (c >= 0xFDD0 && c <= 0xFDEF) || (c & 0xFFFE) == 0xFFFE;
}

// "U+200B": four hex digits at least, as Unicode names code points.
std::string codePoint(char32_t c) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "U+%04lX", static_cast<unsigned long>(c));
  return buf;
}

}  // namespace

bool isBlank(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 ||
         c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 ||
         c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

// The order of the tests picks the wording. Tab and U+0085 are also controls, so blanks come
// first; marks precede the printable table, so a code point in both is still refused. Past that
// table everything is refused, and the remaining tests only choose the reason.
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
  // pos moves by the bytes decodeAt reports, while place counts characters: in "АБ" followed by
  // U+200B the bad character is at byte 4 but is reported at place 3.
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

}  // namespace codebook
