/*
 * Counts and checks the comma-separated names. checkNames tests the byte length first, which
 * bounds the work of the later steps, then the number of shown names, then each name by itself.
 */
#include "src/names.h"

#include <string>

#include "base/strings.h"
#include "base/utf8.h"
#include "src/alphabet.h"
#include "src/quote.h"

namespace codebook {

namespace {

// Whether a name holds more than blanks, which the booklet trims away.
bool shown(std::string_view name) {
  // A name of U+200B alone counts as shown here, since it is no blank; checkNames refuses it
  // later.
  for (const char32_t c : utf8::decode(name)) {
    if (!isBlank(c)) return true;
  }
  return false;
}

}  // namespace

std::size_t shownNameCount(std::string_view names) {
  std::size_t n = 0;
  for (const std::string& name : splitAt(names, ','))
    if (shown(name)) ++n;
  return n;
}

Status checkNames(std::string_view names) {
  if (names.size() > kMaxNameBytes) {
    return Error{"-name слишком длинный: " + std::to_string(names.size()) +
                 " байт, а можно не больше " + std::to_string(kMaxNameBytes) +
                 "; сократите имена"};
  }
  if (const std::size_t n = shownNameCount(names); n > kMaxNames) {
    return Error{"в -name больше " + std::to_string(kMaxNames) + " имён (их " +
                 std::to_string(n) +
                 "): у каждых двух своя страница кодов, и больше книга не "
                 "вмещает; сделайте отдельные книги для частей семьи"};
  }
  // Counts every part, empty ones included, so the error gives the position between commas: in
  // "Аня,,X" the last is name 3, though only two are shown.
  std::size_t number = 0;
  for (const std::string& name : splitAt(names, ',')) {
    ++number;
    bool blankOnly = true;
    bool visible = false;
    for (const char32_t c : utf8::decode(name)) {
      if (!whyUnprintable(c)) visible = true;
      if (!isBlank(c)) blankOnly = false;  // the booklet trims blanks
    }
    // An empty name keeps blankOnly true and passes. A space followed by U+200B clears it without
    // setting visible, so it is refused, as is a lone combining mark.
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
