#include "src/alphabet.h"

#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "base/strings.h"
#include "base/utf8.h"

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

}  // namespace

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
  if (text.empty()) return Error{"алфавит не может быть пустым"};

  std::vector<char32_t> result;
  std::unordered_set<char32_t> seen;
  for (std::size_t pos = 0, size = 0; pos < text.size(); pos += size) {
    const char32_t c = utf8::decodeAt(text, pos, &size);
    if (seen.insert(c).second) {
      if (result.size() == kMaxAlphabet) {
        return Error{"алфавит слишком велик: больше " +
                     std::to_string(kMaxAlphabet) + " различных символов"};
      }
      result.push_back(c);
    }
  }
  return Alphabet(std::move(result));
}

}  // namespace codebook
