// The help listing as users see it, after its first line ("Usage of ARGV0:"),
// which names the program as invoked: the golden text of the tests.
#ifndef CODEBOOK_TESTS_HELP_LISTING_H_
#define CODEBOOK_TESTS_HELP_LISTING_H_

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

#endif  // CODEBOOK_TESTS_HELP_LISTING_H_
