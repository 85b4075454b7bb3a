// The command line: the nine options, their syntax, the help listing and
// the option-error messages.
#ifndef CODEBOOK_OPTIONS_H_
#define CODEBOOK_OPTIONS_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "src/template_path.h"

namespace codebook {

struct Options {
  std::uint64_t len = 4;
  std::uint64_t count = 100;
  std::string doc = "./" + std::string(kTemplateName);
  bool source = false;
  std::string output = "out";
  std::string name;
  std::string alphabet = "АБВГДЕЖЗИКЛМНОПРСТУФХЧШЭЮЯ1234567890";
  std::string alphabetPreset;
  std::string fontPath;
};

struct ParsedArgs {
  enum class Outcome { kRun, kHelp, kError };
  Outcome outcome = Outcome::kRun;
  Options options;
  // Whether -doc was on the command line, even with the default value: only
  // a template the user did not name may be looked for elsewhere.
  bool docGiven = false;
  std::string error;  // the one-line message when outcome is kError
};

// Parses the arguments that follow argument zero.
ParsedArgs parseArgs(const std::vector<std::string>& args);

// The listing printed for -h and after an option error, each line ending in
// a line feed; argv0 names the program in its first line.
std::string helpListing(std::string_view argv0);

// Unsigned 64-bit value with base prefixes and digit-separating underscores.
// Errors read "parse error" or "value out of range".
Result<std::uint64_t> parseUnsigned(std::string_view text);

// Errors read "parse error".
Result<bool> parseSwitch(std::string_view text);

}  // namespace codebook

#endif  // CODEBOOK_OPTIONS_H_
