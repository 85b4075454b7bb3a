// The driver: parses the options, runs every stage once in order and turns
// the first failure into the program's exit.
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "alphabet.h"
#include "draw.h"
#include "options.h"
#include "output.h"
#include "platform/console.h"
#include "platform/files.h"
#include "template_path.h"
#include "typst.h"

namespace {

[[noreturn]] void fatal(const Error& error) {
  platform::writeStderr(error.message + "\n");
  std::exit(1);
}

template <class T>
T orFatal(Result<T> result) {
  if (!result) fatal(result.error());
  return std::move(result).value();
}

}  // namespace

int main(int argc, char** argv) {
  platform::prepareProcess();
  const std::string argv0 = platform::programName(argc, argv);
  const ParsedArgs parsed = parseArgs(platform::arguments(argc, argv));
  switch (parsed.outcome) {
    case ParsedArgs::Outcome::kHelp:
      platform::writeStderr(helpListing(argv0));
      return 0;
    case ParsedArgs::Outcome::kError:
      platform::writeStderr(parsed.error + "\n" + helpListing(argv0));
      return 2;
    case ParsedArgs::Outcome::kRun:
      break;
  }
  const Options& options = parsed.options;

  const Alphabet alphabet =
      orFatal(assembleAlphabet(options.alphabet, options.alphabetPreset));
  SystemRandom random;
  CodeMatrix codes =
      orFatal(drawCodes(alphabet, options.count, options.len, random));

  std::string doc =
      orFatal(platform::readFile(findTemplate(options.doc, parsed.docGiven)));
  doc = orFatal(typst::InsertCodes(doc, codes));
  codes = CodeMatrix{};  // the document holds the codes from here on
  doc = orFatal(typst::InsertAlphabet(doc, alphabet));
  if (!options.name.empty()) {
    doc = orFatal(typst::InsertName(doc, options.name));
  }

  const OutputResult out = orFatal(produceOutput(
      doc, OutputOptions{options.output, options.source, options.fontPath}));
  if (out.warning) platform::writeStderr(*out.warning + "\n");
  platform::writeStdout("Файл сохранен под именем " + out.pdfPath + "\n");
  return 0;
}
