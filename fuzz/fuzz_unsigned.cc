// The unsigned-number syntax: only two error texts, and plain decimal text
// must agree with the standard library's reading of it.
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "src/options.h"

using namespace codebook;  // one entry point, nothing of its own to clash

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const Result<std::uint64_t> r = parseUnsigned(text);
  if (!r.ok()) {
    const std::string& m = r.error().message;
    if (m != "parse error" && m != "value out of range") std::abort();
  }
  const bool plainDecimal =
      !text.empty() && text[0] != '0' &&
      text.find_first_not_of("0123456789") == std::string_view::npos;
  if (plainDecimal) {
    std::uint64_t expected = 0;
    const auto [end, ec] =
        std::from_chars(text.data(), text.data() + text.size(), expected);
    if (ec == std::errc::result_out_of_range) {
      if (r.ok() || r.error().message != "value out of range") std::abort();
    } else if (!r.ok() || *r != expected) {
      std::abort();
    }
  }
  return 0;
}
