// Arbitrary argument lists (NUL-separated) through the option parser. Every
// outcome must be a run, a help request or one of the five error forms.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "src/options.h"

using namespace codebook;  // one entry point, nothing of its own to clash

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  std::vector<std::string> args(1);
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] == 0) {
      args.emplace_back();
    } else {
      args.back().push_back(static_cast<char>(data[i]));
    }
  }
  const ParsedArgs parsed = parseArgs(args);
  if (parsed.outcome != ParsedArgs::Outcome::kError) {
    if (!parsed.error.empty()) std::abort();
    return 0;
  }
  const std::string_view e = parsed.error;
  const bool known =
      e.starts_with("flag provided but not defined: -") ||
      e.starts_with("flag needs an argument: -") ||
      (e.starts_with("invalid value \"") &&
       (e.ends_with(": parse error") || e.ends_with(": value out of range"))) ||
      (e.starts_with("invalid boolean value \"") &&
       e.ends_with(": parse error")) ||
      e.starts_with("bad flag syntax: -");
  if (!known) std::abort();
  return 0;
}
