/*
 * Turns the command line into ParsedArgs and prints the help, both driven by the kOptions table.
 * parseArgs finds each option's entry, converts the value by its kind and stores it through the
 * entry's member pointer, so a repeated option overwrites the earlier value. The number and switch
 * parsers return short errors, which parseArgs wraps with the option's name and the offending
 * text. The first failure ends the parse.
 */
#include "src/options.h"

#include <limits>

#include "base/strings.h"
#include "src/quote.h"

namespace codebook {

namespace {

enum class Kind { kText, kUnsigned, kSwitch };

// The member pointer set must be the one its kind calls for: text, number or flag. parseArgs and
// helpListing follow it without a null check.
struct OptionSpec {
  std::string_view name;
  Kind kind;
  std::string_view help;
  std::string Options::*text = nullptr;
  std::uint64_t Options::*number = nullptr;
  bool Options::*flag = nullptr;
};

// Sorted by name: the help listing prints them in this order. The help
// texts, like every message the listing and the option errors show, are
// fixed byte for byte, slips included (docs/messages.md).
const OptionSpec kOptions[] = {
    {"alphabet", Kind::kText, "Алфавит целиком, пока что только так -_-",
     &Options::alphabet},
    {"alphabet-preset", Kind::kText,
     "Пресеты алфавита. Возможно перечисление через запятую",
     &Options::alphabetPreset},
    {"count", Kind::kUnsigned, "Кол-во кодов", nullptr, &Options::count},
    {"doc", Kind::kText, "Пусть к шаблону документа", &Options::doc},
    {"font-path", Kind::kText,
     "Путь к дирректории со шрифтами. Используйте если получаете "
     "соответствующее предупреждение в момент компиляции документа",
     &Options::fontPath},
    {"len", Kind::kUnsigned, "Длина кода", nullptr, &Options::len},
    {"name", Kind::kText,
     "Заголовок обозначающий группу пользователей Книги, например, можно "
     "указать 'Семья', 'Коллеги' или имена собеседников для приватной Книги, "
     "перечислив через запятую",
     &Options::name},
    {"output", Kind::kText, "Имя файла с результатом", &Options::output},
    {"source", Kind::kSwitch, "Нужен исходник сгенерированного Typst документа",
     nullptr, nullptr, &Options::source},
};

const OptionSpec* findOption(std::string_view name) {
  for (const OptionSpec& spec : kOptions) {
    if (spec.name == name) return &spec;
  }
  return nullptr;
}

// Letters in either case give 10 to 35, anything else -1. The caller compares the result with its
// base, so 'g' gives 16 and fails even in hexadecimal.
int digitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  const char lower = lowerAscii(c);
  if (lower >= 'a' && lower <= 'z') return lower - 'a' + 10;
  return -1;
}

// The base a number's prefix names ("0b", "0o" or "0x" in either case,
// followed by at least one more byte); 0 when it has none. The prefix is
// two bytes long.
unsigned prefixedBase(std::string_view s) {
  if (s.size() < 3 || s[0] != '0') return 0;
  switch (lowerAscii(s[1])) {
    case 'b':
      return 2;
    case 'o':
      return 8;
    case 'x':
      return 16;
    default:
      return 0;
  }
}

// An underscore may only stand between digits, where a base prefix counts
// as a digit. (A bare "0x" holds no underscore, so where the prefix needs
// a third byte makes no difference here.)
bool underscoresWellPlaced(std::string_view s) {
  // Only the kind of the previous character matters. "0x_1F" passes because the prefix sets '0';
  // "_1" fails on the start mark, "1__0" at the second underscore, and "1_" at the final test.
  char seen = '^';  // '^' start, '0' digit or prefix, '_' underscore, '!' other
  std::size_t i = 0;
  const unsigned prefixed = prefixedBase(s);
  const bool hex = prefixed == 16;
  if (prefixed != 0) {
    i = 2;
    seen = '0';
  }
  for (; i < s.size(); ++i) {
    const char c = s[i];
    const char lower = lowerAscii(c);
    if ((c >= '0' && c <= '9') || (hex && lower >= 'a' && lower <= 'f')) {
      seen = '0';
    } else if (c == '_') {
      if (seen != '0') return false;
      seen = '_';
    } else {
      if (seen == '_') return false;
      seen = '!';
    }
  }
  return seen != '_';
}

}  // namespace

// The prefix sets the base: "10" is 10, "010" is 8, "0x10" is 16 and "0b10" is 2. Signs and spaces
// are no digits, so they give a parse error.
Result<std::uint64_t> parseUnsigned(std::string_view text) {
  const Error parseError{"parse error"};
  if (text.empty()) return parseError;

  std::string_view digits = text;
  unsigned base = 10;
  if (const unsigned prefixed = prefixedBase(text); prefixed != 0) {
    base = prefixed;
    digits.remove_prefix(2);
  } else if (text[0] == '0') {
    base = 8;  // a bare leading zero, as in C
    // For "0" alone this leaves no digits, and the loop below yields 0.
    digits.remove_prefix(1);
  }

  constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
  // The smallest value that overflows when multiplied by base. In base 10 it is
  // 1844674407370955162, whose tenfold passes the maximum 18446744073709551615 by 5.
  const std::uint64_t cutoff = kMax / base + 1;
  std::uint64_t value = 0;
  bool underscores = false;
  for (char c : digits) {
    if (c == '_') {
      underscores = true;
      continue;
    }
    const int d = digitValue(c);
    if (d < 0 || static_cast<unsigned>(d) >= base) return parseError;
    if (value >= cutoff) return Error{"value out of range"};
    value *= base;
    const std::uint64_t next = value + static_cast<unsigned>(d);
    // The product fits, but adding the digit may still wrap, which shows as a smaller sum:
    // 18446744073709551610 plus 5 is the maximum, plus 6 wraps to 0.
    if (next < value) return Error{"value out of range"};
    value = next;
  }
  // Placement is judged on the whole text, prefix included, and only after the digits, so a bad
  // digit or an overflow is reported first.
  if (underscores && !underscoresWellPlaced(text)) return parseError;
  return value;
}

Result<bool> parseSwitch(std::string_view text) {
  for (std::string_view on : {"1", "t", "T", "TRUE", "true", "True"}) {
    if (text == on) return true;
  }
  for (std::string_view off : {"0", "f", "F", "FALSE", "false", "False"}) {
    if (text == off) return false;
  }
  return Error{"parse error"};
}

ParsedArgs parseArgs(const std::vector<std::string>& args) {
  ParsedArgs result;
  const auto fail = [&result](std::string message) {
    result.outcome = ParsedArgs::Outcome::kError;
    result.error = std::move(message);
    return result;
  };

  // The index advances in the body: once past the option, and once more when its value is a
  // separate argument.
  for (std::size_t i = 0; i < args.size();) {
    const std::string& arg = args[i];
    // A lone "-" or an argument without a dash ends the options; nothing after it is read.
    if (arg.size() < 2 || arg[0] != '-') break;
    std::size_t dashes = 1;
    if (arg[1] == '-') {
      dashes = 2;
      if (arg.size() == 2) break;  // "--" ends the options
    }
    std::string_view name = std::string_view(arg).substr(dashes);
    if (name.empty() || name[0] == '-' || name[0] == '=') {
      return fail("bad flag syntax: " + arg);
    }
    ++i;

    bool hasValue = false;
    std::string_view value;
    // The first '=' splits name from value, so the value may hold others: "-alphabet==+" gives
    // "=+". The value is cut out before name is shortened, since both come from the same view.
    if (const std::size_t eq = name.find('=', 1); eq != name.npos) {
      value = name.substr(eq + 1);
      name = name.substr(0, eq);
      hasValue = true;
    }

    const OptionSpec* spec = findOption(name);
    // Help is recognised only after the table has no such option, and it ends the parse at once,
    // whatever follows.
    if (spec == nullptr) {
      if (name == "h" || name == "help") {
        result.outcome = ParsedArgs::Outcome::kHelp;
        return result;
      }
      return fail("flag provided but not defined: -" + std::string(name));
    }

    // A switch takes a value only after '='. In "-source false" the switch turns on, and "false"
    // then ends the options.
    if (spec->kind == Kind::kSwitch) {
      bool on = true;
      if (hasValue) {
        Result<bool> parsed = parseSwitch(value);
        if (!parsed) {
          return fail("invalid boolean value " + quote(value) + " for -" +
                      std::string(name) + ": " + parsed.error().message);
        }
        on = *parsed;
      }
      result.options.*(spec->flag) = on;
      continue;
    }

    if (!hasValue) {
      if (i == args.size()) {
        return fail("flag needs an argument: -" + std::string(name));
      }
      // The next argument is taken even if it starts with a dash: "-count -len" tries to read
      // "-len" as the number and fails.
      value = args[i++];
    }
    if (spec->kind == Kind::kText) {
      result.options.*(spec->text) = std::string(value);
      // Records that the option was given, even when its value equals the default, which the text
      // alone could not show.
      if (spec->text == &Options::doc) result.docGiven = true;
      continue;
    }
    Result<std::uint64_t> number = parseUnsigned(value);
    if (!number) {
      return fail("invalid value " + quote(value) + " for flag -" +
                  std::string(name) + ": " + number.error().message);
    }
    result.options.*(spec->number) = *number;
  }
  return result;
}

std::string helpListing(std::string_view argv0) {
  // Defaults are read from a fresh Options, so the listing follows that type's initial values.
  // Empty, zero and false defaults are not printed.
  const Options defaults;
  std::string out = "Usage of " + std::string(argv0) + ":\n";
  for (const OptionSpec& spec : kOptions) {
    out += "  -";
    out += spec.name;
    switch (spec.kind) {
      case Kind::kText:
        out += " string";
        break;
      case Kind::kUnsigned:
        out += " uint";
        break;
      case Kind::kSwitch:
        break;
    }
    out += "\n    \t";
    out += spec.help;
    if (spec.kind == Kind::kText && !(defaults.*(spec.text)).empty()) {
      out += " (default " + quote(defaults.*(spec.text)) + ")";
    } else if (spec.kind == Kind::kUnsigned && defaults.*(spec.number) != 0) {
      out += " (default " + std::to_string(defaults.*(spec.number)) + ")";
    } else if (spec.kind == Kind::kSwitch && defaults.*(spec.flag)) {
      out += " (default true)";
    }
    out += "\n";
  }
  return out;
}

}  // namespace codebook
