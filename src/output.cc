#include "output.h"

#include <cstdint>
#include <limits>

#include "platform/files.h"
#include "platform/subprocess.h"

namespace {

const char kNoNamePrefix[] = "не удалось выбрать имя для результата: ";

// A directory that cannot be read makes every query fail in the same way;
// this many failing pairs in a row end the search instead of running on.
constexpr int kMaxFailingPairs = 1000;

struct OutputPair {
  std::string pdf;
  std::string source;
};

OutputPair pairAt(const std::string& base, std::uint64_t k) {
  const std::string stem = k == 0 ? base : base + "_" + std::to_string(k);
  return {stem + ".pdf", stem + ".typ"};
}

// The first pair of which neither file exists: nothing earlier is replaced.
Result<OutputPair> findFreePair(const std::string& base) {
  int failingInRow = 0;
  for (std::uint64_t k = 0;; ++k) {
    OutputPair pair = pairAt(base, k);
    platform::PathQuery query = platform::queryPath(pair.pdf);
    if (query.state == platform::PathState::Missing) {
      query = platform::queryPath(pair.source);
      if (query.state == platform::PathState::Missing) return pair;
    }
    if (query.state == platform::PathState::Exists) {
      failingInRow = 0;
    } else if (++failingInRow == kMaxFailingPairs) {
      return Error{kNoNamePrefix + query.error};
    }
    if (k == std::numeric_limits<std::uint64_t>::max()) {
      return Error{std::string(kNoNamePrefix) + "все номера заняты"};
    }
  }
}

}  // namespace

std::string exitStatusText(std::uint32_t status) {
  if (status < 65536) return "exit status " + std::to_string(status);
  static const char kDigits[] = "0123456789abcdef";
  std::string hex;
  for (; status != 0; status /= 16)
    hex.insert(hex.begin(), kDigits[status % 16]);
  return "exit status 0x" + hex;
}

Result<OutputResult> produceOutput(const std::string& doc,
                                   const OutputOptions& options) {
  Result<OutputPair> pair = findFreePair(options.base);
  if (!pair) return pair.error();

  platform::ChildRun run;
  run.args = {"typst", "compile"};
  if (options.source) {
    const Status written = platform::createNewFile(pair->source, doc);
    if (!written) return written.error();
    // The typesetter names the PDF after the source, which gives pair->pdf.
    run.args.push_back(pair->source);
  } else {
    run.args.push_back("-");
    run.args.push_back(pair->pdf);
    run.input = doc;
  }
  if (!options.fontPath.empty()) {
    run.args.push_back("--font-path");
    run.args.push_back(options.fontPath);
  }

  Result<std::string> program = platform::findProgram("typst");
  if (!program) return program.error();
  run.program = std::move(*program);

  const Result<platform::ChildEnd> end = platform::runChild(run);
  if (!end) return end.error();
  if (!end->exitStatus) return Error{"signal: " + end->signal};
  if (*end->exitStatus != 0) return Error{exitStatusText(*end->exitStatus)};
  if (end->inputError) return *end->inputError;

  // Reporting a file that is not there as saved would turn a failure of the
  // typesetter into a success.
  if (platform::queryPath(pair->pdf).state == platform::PathState::Missing) {
    return Error{"typst завершился успешно, но файл " + pair->pdf +
                 " не создан"};
  }
  OutputResult result{pair->pdf, std::nullopt};
  const Status readOnly = platform::makeReadOnly(pair->pdf);
  if (!readOnly) result.warning = readOnly.error().message;
  return result;
}
