// The driver: parses the options, runs every stage once in order and turns
// the first failure into the program's exit.
#include <chrono>
#include <cstdlib>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "src/alphabet.h"
#include "src/cautions.h"
#include "src/draw.h"
#include "src/names.h"
#include "src/options.h"
#include "src/output.h"
#include "src/platform/console.h"
#include "src/platform/files.h"
#include "src/platform/subprocess.h"
#include "src/progress.h"
#include "src/template_path.h"
#include "typst/typst.h"

namespace codebook {
namespace {

[[noreturn]] void fatal(const Error& error) {
  platform::writeStderr(error.message + "\n");
  platform::endAsInterrupted();
  std::exit(1);
}

template <class T>
T orFatal(Result<T> result) {
  if (!result) fatal(result.error());
  return std::move(result).value();
}

int run(int argc, char** argv) {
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
  orFatal(checkNames(options.name));
  // Nothing secret may leave the process, and nothing is drawn for a place
  // where the result could not be proven the program's own.
  platform::forbidMemoryDumps();
  orFatal(checkOutputDirectory(options.output));
  const std::string templatePath =
      findTemplate(options.doc, parsed.docGiven, argc > 0 ? argv[0] : "");
  orFatal(checkTemplate(templatePath));
  std::optional<ProgressLine> progress;
  // A log or a pipe gets whole lines; only a terminal can rewrite one.
  progress.emplace(
      "выбор кодов", options.count * options.len,
      [] { return std::chrono::steady_clock::now(); }, platform::writeStderr,
      platform::stderrIsTerminal() ? ProgressLine::Style::kInPlace
                                   : ProgressLine::Style::kLines);
  std::string doc;
  {
    // The source, and with it the random bytes it has not handed out, is
    // gone before the result is looked at, whatever the result.
    const CodeMatrix codes = orFatal([&] {
      SystemRandom random;
      return drawCodes(alphabet, options.count, options.len, random,
                       &*progress);
    }());
    progress.reset();
    doc = orFatal(platform::readFile(templatePath));
    doc = orFatal(typst::InsertCodes(doc, codes));
  }  // the document holds the codes from here on
  doc = orFatal(typst::InsertAlphabet(doc, alphabet));
  if (!options.name.empty())
    doc = orFatal(typst::InsertName(doc, options.name));

  // Made before the booklet, so that running out of memory for them cannot
  // end a run whose booklet is saved.
  const std::vector<std::string> cautions =
      bookletCautions(alphabet, options.count, options.len, options.name);
  // From the names taken to the final message, a signal that would end the
  // run is held, so that the run can say what it leaves.
  const platform::EndingSignals held;
  const OutputResult out = orFatal(produceOutput(
      doc, OutputOptions{options.output, options.source, options.fontPath}));
  // From here on the booklet is saved: the texts go out in pieces, since
  // joining them could run out of memory and end the run unnamed.
  if (out.warning) {
    platform::writeStderr(*out.warning);
    platform::writeStderr("\n");
  }
  // Nobody would learn the file's name otherwise.
  Status told = platform::writeStdout("Файл сохранен под именем ");
  if (told) told = platform::writeStdout(out.pdfPath);
  if (told) told = platform::writeStdout("\n");
  if (!told) {
    fatal(Error{
        "файл " + out.pdfPath +
        " сохранен, но сообщить об этом не удалось: " + told.error().message});
  }
  // After the file's name, where the one who made the booklet reads them
  // last: what page 1 warns its reader of, with the options that mend it.
  for (const std::string& caution : cautions) {
    platform::writeStderr(caution);
    platform::writeStderr("\n");
  }
  // One that came during the message: the booklet is named; the run still
  // ends the way the signal asked.
  platform::endAsInterrupted();
  return 0;
}

}  // namespace
}  // namespace codebook

// The rule for exceptions, for the whole program: no operation throws on
// purpose; failures are Error values. Only the standard library throws, and
// of what it throws only running out of memory is expected (std::bad_alloc,
// and std::length_error for a size past max_size()), besides a thread that
// cannot start (std::system_error, caught where the Windows half of the
// platform layer starts its input writer). Where a stage can name
// what did not fit it catches them and returns an Error with its own
// words: the code matrix (drawCodes), the template
// (platform::readFile) and the filled document (the typst fills). Every
// other allocation is small and ends up here, where the run ends with
// "не хватает памяти" like any other error. Anything else thrown is a bug
// and ends the program through std::terminate.
int main(int argc, char** argv) {
  codebook::platform::prepareProcess();
  try {
    return codebook::run(argc, argv);
  } catch (const std::bad_alloc&) {
    codebook::fatal(codebook::Error{"не хватает памяти"});
  } catch (const std::length_error&) {
    codebook::fatal(codebook::Error{"не хватает памяти"});
  }
}
