#include "src/names.h"

#include <string>

#include "base/strings.h"
#include "base/utf8.h"
#include "src/alphabet.h"
#include "src/quote.h"

namespace codebook {

Status checkNames(std::string_view names) {
  if (names.size() > kMaxNameBytes) {
    return Error{"-name слишком длинный: " + std::to_string(names.size()) +
                 " байт, а можно не больше " + std::to_string(kMaxNameBytes) +
                 "; сократите имена"};
  }
  std::size_t number = 0;
  for (const std::string& name : splitAt(names, ',')) {
    ++number;
    bool blankOnly = true;
    bool visible = false;
    for (const char32_t c : utf8::decode(name)) {
      if (!whyUnprintable(c)) visible = true;
      if (!isBlank(c)) blankOnly = false;  // the booklet trims blanks
    }
    if (!visible && !blankOnly) {
      return Error{"имя " + std::to_string(number) + " в -name, " +
                   quote(name) +
                   ", состоит из одних невидимых символов: в книге его не "
                   "прочесть; уберите их или напишите имя"};
    }
  }
  return Ok{};
}

}  // namespace codebook
