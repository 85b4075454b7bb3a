// The page's entry point to the program's core, run under WASI: the
// arguments come on standard input, one after another, each ended by a NUL
// byte (Cyrillic in WASI's argv is not read right by every host); the
// template is read from the folder the page hands over; the filled document
// goes to standard output, an error's text to standard error. Exit status 0,
// 1 for an error of a stage, 2 for an option error, as the program's.
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "base/result.h"
#include "src/alphabet.h"
#include "src/cautions.h"
#include "src/draw.h"
#include "src/names.h"
#include "src/options.h"
#include "src/platform/system_error.h"
#include "typst/typst.h"

namespace codebook {
namespace {

// The most the page takes: beyond them a tab typesets for minutes or runs
// out of memory.
constexpr std::uint64_t kPageMaxCount = 10000;
constexpr std::uint64_t kPageMaxLen = 32;

int fail(const std::string& message, int status) {
  std::fputs((message + "\n").c_str(), stderr);
  return status;
}

Result<std::string> readAll(std::FILE* file) {
  std::string out;
  char buffer[4096];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0)
    out.append(buffer, n);
  if (std::ferror(file)) return Error{"не удалось прочитать ввод"};
  return out;
}

int run() {
  const Result<std::string> input = readAll(stdin);
  if (!input) return fail(input.error().message, 1);
  std::vector<std::string> args;
  for (std::size_t pos = 0; pos < input->size();) {
    const std::size_t end = input->find('\0', pos);
    if (end == std::string::npos) break;
    args.push_back(input->substr(pos, end - pos));
    pos = end + 1;
  }
  const ParsedArgs parsed = parseArgs(args);
  if (parsed.outcome != ParsedArgs::Outcome::kRun) return fail(parsed.error, 2);
  const Options& options = parsed.options;
  if (options.count > kPageMaxCount) {
    return fail("на странице не больше " + std::to_string(kPageMaxCount) +
                    " кодов за раз; больше делает программа",
                1);
  }
  if (options.len > kPageMaxLen) {
    return fail("на странице длина кода не больше " +
                    std::to_string(kPageMaxLen) + "; длиннее делает программа",
                1);
  }

  const Result<Alphabet> alphabet =
      assembleAlphabet(options.alphabet, options.alphabetPreset);
  if (!alphabet) return fail(alphabet.error().message, 1);
  if (const Status names = checkNames(options.name); !names)
    return fail(names.error().message, 1);
  SystemRandom random;
  Result<CodeMatrix> codes =
      drawCodes(*alphabet, options.count, options.len, random);
  if (!codes) return fail(codes.error().message, 1);

  std::FILE* file = std::fopen(options.doc.c_str(), "rb");
  if (file == nullptr)
    return fail(platform::errorFromCode("open", options.doc, errno).message, 1);
  Result<std::string> doc = readAll(file);
  std::fclose(file);
  if (!doc) return fail(doc.error().message, 1);
  doc = typst::InsertCodes(*doc, *codes);
  if (!doc) return fail(doc.error().message, 1);
  doc = typst::InsertAlphabet(*doc, *alphabet);
  if (!doc) return fail(doc.error().message, 1);
  if (!options.name.empty()) {
    doc = typst::InsertName(*doc, options.name);
    if (!doc) return fail(doc.error().message, 1);
  }
  if (std::fwrite(doc->data(), 1, doc->size(), stdout) != doc->size() ||
      std::fflush(stdout) != 0) {
    return fail("не удалось отдать документ", 1);
  }
  // Cautions go to standard error of a run that went on, as the program's
  // do after its final message; the page shows them.
  for (const std::string& caution :
       bookletCautions(*alphabet, options.count, options.len, options.name))
    std::fputs((caution + "\n").c_str(), stderr);
  return 0;
}

}  // namespace
}  // namespace codebook

int main() { return codebook::run(); }
