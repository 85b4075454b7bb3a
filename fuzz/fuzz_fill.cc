// Arbitrary templates, codes, alphabets and names through the three filling
// steps. Besides not crashing, each successful step must have written exactly
// what it promises and kept the template's text in front of the markers.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/utf8.h"
#include "src/alphabet.h"
#include "typst/escaper.h"
#include "typst/fill.h"
#include "typst/typst.h"

namespace codebook {
namespace {

void check(bool ok) {
  if (!ok) std::abort();
}

std::string codeList(const CodeMatrix& m) {
  std::string list = "\n";
  for (std::size_t i = 0; i < m.count(); ++i) {
    std::string code;
    for (std::size_t j = 0; j < m.len(); ++j) utf8::append(code, m.at(i, j));
    list += " \"" + typst::quoteEscaper.escape(code) + "\",";
  }
  return list;
}

}  // namespace
}  // namespace codebook

using namespace codebook;  // one entry point, nothing of its own to clash

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  FuzzedDataProvider in(data, size);
  const std::size_t count = in.ConsumeIntegralInRange<std::size_t>(0, 16);
  const std::size_t len = in.ConsumeIntegralInRange<std::size_t>(0, 24);
  std::string letters = in.ConsumeRandomLengthString(64);
  if (letters.empty()) letters = "А";
  // Characters that cannot stand in a code are refused before any filling:
  // such an alphabet is fuzz_alphabet's, not this target's.
  Result<Alphabet> assembled = assembleAlphabet(letters, "");
  if (!assembled) return 0;
  Alphabet alphabet = std::move(assembled).value();
  std::vector<std::uint16_t> cells;
  for (std::size_t i = 0; i < count * len; ++i) {
    cells.push_back(in.ConsumeIntegralInRange<std::uint16_t>(
        0, static_cast<std::uint16_t>(alphabet.size() - 1)));
  }
  const CodeMatrix m =
      CodeMatrix::make(std::move(alphabet), count, len, std::move(cells))
          .value();
  const std::string names = in.ConsumeRandomLengthString(64);
  const std::string tmpl = in.ConsumeRemainingBytesAsString();

  Result<std::string> codes = typst::InsertCodes(tmpl, m);
  if (!codes) return 0;
  const std::string& doc1 = *codes;
  const std::size_t columnsAt = tmpl.find(typst::kColumnsMarker);
  check(columnsAt != std::string::npos);
  // Everything up to the first of the two filled places stays as it was.
  const std::size_t kept =
      std::min(columnsAt + typst::kColumnsMarker.size(),
               tmpl.find(typst::kCodesMarker) + typst::kCodesMarker.size());
  check(doc1.compare(0, kept, tmpl, 0, kept) == 0);
  check(doc1.find(std::string(typst::kCodesMarker) + codeList(m) + ")") !=
        std::string::npos);

  Result<std::string> alpha = typst::InsertAlphabet(doc1, m.alphabet());
  if (!alpha) return 0;
  std::string line = " ";
  for (char32_t c : m.alphabet()) {
    std::string s;
    utf8::append(s, c);
    line += " " + typst::markupEscaper.escape(s);
  }
  line += " \n";
  // "  a b " written as " " + " a" + " b" + " \n" keeps one builder simple.
  const std::size_t lineAt = doc1.find('\n', doc1.find(typst::kAlphabetMarker));
  check(alpha->size() == doc1.size() + line.size());
  check(alpha->compare(0, lineAt + 1, doc1, 0, lineAt + 1) == 0);
  check(alpha->compare(lineAt + 1, line.size(), line) == 0);

  if (names.empty()) return 0;
  Result<std::string> named = typst::InsertName(*alpha, names);
  if (!named) return 0;
  const std::size_t nameAt = alpha->find(typst::kNameMarker);
  check(named->compare(0, nameAt, *alpha, 0, nameAt) == 0);
  // Bytes that are not UTF-8 are written as U+FFFD, like the alphabet's.
  const std::string decoded = utf8::encode(utf8::decode(names));
  const std::string first = decoded.substr(0, decoded.find(','));
  check(named->find(std::string(typst::kNameMarker) + "1 = \"" +
                    typst::quoteEscaper.escape(first) + "\"\n") == nameAt);
  return 0;
}
