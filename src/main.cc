// The driver: parses the options, runs every stage once in order and turns
// the first failure into the program's exit.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "alphabet.h"
#include "draw.h"
#include "options.h"
#include "output.h"
#include "platform/files.h"
#include "typst.h"

namespace {

void write(std::FILE* stream, std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stream);
  std::fflush(stream);
}

[[noreturn]] void fatal(const Error& error) {
  write(stderr, error.message + "\n");
  std::exit(1);
}

template <class T>
T orFatal(Result<T> result) {
  if (!result) fatal(result.error());
  return std::move(result).value();
}

}  // namespace

int main(int argc, char** argv) {
  const std::string argv0 = argc > 0 ? argv[0] : "codebook";
  const ParsedArgs parsed = parseArgs(
      std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc));
  switch (parsed.outcome) {
    case ParsedArgs::Outcome::kHelp:
      write(stderr, helpListing(argv0));
      return 0;
    case ParsedArgs::Outcome::kError:
      write(stderr, parsed.error + "\n" + helpListing(argv0));
      return 2;
    case ParsedArgs::Outcome::kRun:
      break;
  }
  const Options& options = parsed.options;

  // A typesetter that stops reading must not kill us mid-write, and a full
  // file-size limit must surface as a write error rather than a signal.
  std::signal(SIGPIPE, SIG_IGN);
  std::signal(SIGXFSZ, SIG_IGN);

  const Alphabet alphabet =
      orFatal(assembleAlphabet(options.alphabet, options.alphabetPreset));
  SystemRandom random;
  CodeMatrix codes =
      orFatal(drawCodes(alphabet, options.count, options.len, random));

  std::string doc = orFatal(platform::readFile(options.doc));
  doc = orFatal(typst::InsertCodes(doc, codes, options.len));
  codes = CodeMatrix{};  // the document holds the codes from here on
  doc = orFatal(typst::InsertAlphabet(doc, alphabet));
  if (!options.name.empty()) {
    doc = orFatal(typst::InsertName(doc, options.name));
  }

  const OutputResult out = orFatal(produceOutput(
      doc, OutputOptions{options.output, options.source, options.fontPath}));
  if (out.warning) write(stderr, *out.warning + "\n");
  write(stdout, "Файл сохранен под именем " + out.pdfPath + "\n");
  return 0;
}
