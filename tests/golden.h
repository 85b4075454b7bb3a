// Texts the program must print byte for byte (docs/messages.md), written
// out once for the tests of both systems to compare with.
#ifndef CODEBOOK_TESTS_GOLDEN_H_
#define CODEBOOK_TESTS_GOLDEN_H_

#include <string>
#include <string_view>

// The final message of a run, before the PDF's name.
inline constexpr char kSaved[] = "Файл сохранен под именем ";
// The whole line a run prints on standard output when it saves pdf.
inline std::string savedAs(std::string_view pdf) {
  return kSaved + std::string(pdf) + "\n";
}

// The typesetter lookup's two refusals.
inline constexpr char kNotFound[] =
    "exec: \"typst\": executable file not found in %PATH%";
inline constexpr char kRelative[] =
    "exec: \"typst\": cannot run executable found relative to current "
    "directory";

// The help listing after its first line ("Usage of ARGV0:"), which names
// the program as invoked.
inline constexpr char kOptionListing[] =
    "  -alphabet string\n"
    "    \tАлфавит целиком, пока что только так -_- (default "
    "\"АБВГДЕЖЗИКЛМНОПРСТУФХЧШЭЮЯ1234567890\")\n"
    "  -alphabet-preset string\n"
    "    \tПресеты алфавита. Возможно перечисление через запятую\n"
    "  -count uint\n"
    "    \tКол-во кодов (default 100)\n"
    "  -doc string\n"
    "    \tПусть к шаблону документа (default \"./dravelinA7.typ\")\n"
    "  -font-path string\n"
    "    \tПуть к дирректории со шрифтами. Используйте если получаете "
    "соответствующее предупреждение в момент компиляции документа\n"
    "  -len uint\n"
    "    \tДлина кода (default 4)\n"
    "  -name string\n"
    "    \tЗаголовок обозначающий группу пользователей Книги, например, "
    "можно указать 'Семья', 'Коллеги' или имена собеседников для "
    "приватной Книги, перечислив через запятую\n"
    "  -output string\n"
    "    \tИмя файла с результатом (default \"out\")\n"
    "  -source\n"
    "    \tНужен исходник сгенерированного Typst документа\n";

#endif  // CODEBOOK_TESTS_GOLDEN_H_
