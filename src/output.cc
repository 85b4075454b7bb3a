#include "src/output.h"

#include <cstdint>
#include <limits>
#include <new>
#include <stdexcept>
#include <vector>

#include "src/pdf_check.h"
#include "src/platform/files.h"
#include "src/platform/subprocess.h"
#include "src/quote.h"

namespace codebook {

namespace {

const char kNoNamePrefix[] = "не удалось выбрать имя для результата: ";

// A directory that cannot be read makes every query fail in the same way;
// this many failing pairs in a row end the search instead of running on.
constexpr int kMaxFailingPairs = 1000;

struct OutputPair {
  std::string pdf;
  std::string source;
  // The empty PDF this run created: only that file is ever removed, and only
  // that file, filled, is the result.
  platform::FileId placeholder;
  // The source this run wrote, in source mode.
  platform::FileId written;
};

OutputPair pairAt(const std::string& base, std::uint64_t k) {
  const std::string stem = k == 0 ? base : base + "_" + std::to_string(k);
  return {stem + ".pdf", stem + ".typ", {}, {}};
}

// The next pair from `from` on of which neither file exists: nothing
// earlier is replaced.
Result<std::uint64_t> findFreePair(const std::string& base,
                                   std::uint64_t from) {
  int failingInRow = 0;
  std::string firstFailure;
  for (std::uint64_t k = from;; ++k) {
    const OutputPair pair = pairAt(base, k);
    Result<bool> taken = platform::queryPath(pair.pdf);
    if (taken && !*taken) {
      taken = platform::queryPath(pair.source);
      if (taken && !*taken) return k;
    }
    if (taken) {
      failingInRow = 0;
    } else {
      // The first failure of the run names the path that started it; the
      // later ones only repeat the cause.
      if (failingInRow == 0) firstFailure = taken.error().message;
      if (++failingInRow == kMaxFailingPairs) {
        return Error{kNoNamePrefix + firstFailure};
      }
    }
    if (k == std::numeric_limits<std::uint64_t>::max()) {
      return Error{std::string(kNoNamePrefix) + "все номера заняты"};
    }
  }
}

// Takes the first free pair for this run alone: the PDF name is created
// empty and owner-only before the typesetter runs, and in source mode the
// source is written beside it. A name another run took between the query
// and the creation sends this run on to the next pair.
Result<OutputPair> reservePair(const std::string& base, const std::string& doc,
                               bool source) {
  for (std::uint64_t from = 0;;) {
    TRY_ASSIGN(k, findFreePair(base, from));
    OutputPair pair = pairAt(base, k);
    TRY_ASSIGN(pdf, platform::createNewFile(pair.pdf, "", &pair.placeholder));
    if (pdf == platform::NewFile::kCreated) {
      if (!source) return pair;
      Result<platform::NewFile> written = platform::NewFile::kTaken;
      try {
        written = platform::createNewFile(pair.source, doc, &pair.written);
      } catch (...) {
        // Out of memory: the driver ends the run, without the placeholder.
        platform::removeIfEmpty(pair.pdf, pair.placeholder);
        throw;
      }
      if (written && *written == platform::NewFile::kCreated) return pair;
      platform::removeIfEmpty(pair.pdf, pair.placeholder);
      if (!written) return written.error();
    }
    if (k == std::numeric_limits<std::uint64_t>::max()) {
      return Error{std::string(kNoNamePrefix) + "все номера заняты"};
    }
    from = k + 1;
  }
}

// The typesetter reads an argument starting with "-" as an option; "./"
// names the same file.
std::string asArgument(const std::string& path) {
  return path.starts_with('-') ? "./" + path : path;
}

// The base ends where a file name should be: "" and "dir/" would give the
// hidden ".pdf" in source mode, which the typesetter names ".typ.pdf".
bool hasEmptyLastPart(const std::string& base) {
  return base.empty() || platform::isSeparator(base.back());
}

// Where the output goes: the base's directory part, or the current one.
std::string directoryOf(const std::string& base) {
  std::size_t end = base.size();
  while (end > 0 && !platform::isSeparator(base[end - 1])) --end;
  if (end == 0) return ".";
  // "/x" lies in "/", and "dir//x" in "dir".
  while (end > 1 && platform::isSeparator(base[end - 2])) --end;
  return base.substr(0, end == 1 ? 1 : end - 1);
}

// "прервано сигналом SIGTERM; оставлен файл out.typ": what the run made and
// leaves behind is named, so that nobody has to guess what it holds.
Error interruption(const std::string& signal,
                   const std::vector<std::string>& kept) {
  std::string text = "прервано сигналом " + signal;
  if (kept.size() == 1) text += "; оставлен файл " + kept[0];
  if (kept.size() > 1) {
    text += "; оставлены файлы ";
    for (std::size_t i = 0; i < kept.size(); ++i) {
      text += (i == 0 ? "" : ", ") + kept[i];
    }
  }
  return Error{text};
}

// After an ending signal: a booklet the typesetter finished is protected
// like any other, the empty placeholder goes, and what stays is named.
Error interrupted(const std::string& signal, const OutputPair& pair,
                  bool source, bool typeset) {
  if (typeset) {
    (void)platform::makeReadOnly(pair.pdf, isCompletePdf, &pair.placeholder);
  }
  platform::removeIfEmpty(pair.pdf, pair.placeholder);
  std::vector<std::string> kept;
  const Result<bool> pdfThere = platform::queryPath(pair.pdf);
  if (!pdfThere || *pdfThere) kept.push_back(pair.pdf);
  if (source) kept.push_back(pair.source);
  return interruption(signal, kept);
}

// One of the run's own calls failed (the typesetter's start, the feeding, a
// check, an allocation): the run ends, and what it made goes,
// written or not. It names no file to the user, and may hold the codes.
Error discarded(const OutputPair& pair, bool source, Error error) {
  platform::removeCreated(pair.pdf, pair.placeholder);
  if (source) platform::removeCreated(pair.source, pair.written);
  return error;
}

Result<OutputResult> typeset(const OutputPair& pair, const std::string& doc,
                             const OutputOptions& options) {
  platform::ChildRun run;
  run.args = {"typst", "compile"};
  if (options.source) {
    // The typesetter names the PDF after the source, which gives pair.pdf.
    run.args.push_back(asArgument(pair.source));
  } else {
    run.args.push_back("-");
    run.args.push_back(asArgument(pair.pdf));
    run.input = doc;
  }
  if (!options.fontPath.empty()) {
    run.args.push_back("--font-path");
    run.args.push_back(options.fontPath);
  }

  // Without a typesetter the source stays, to be typeset later.
  TRY_ASSIGN(program, platform::findProgram("typst"));
  run.program = std::move(program);

  // A signal that came while the names were taken: the typesetter does not
  // start at all.
  if (const std::optional<std::string> signal = platform::endingSignal()) {
    return interrupted(*signal, pair, options.source, false);
  }
  const Result<platform::ChildEnd> ended = platform::runChild(run);
  if (!ended) return discarded(pair, options.source, ended.error());
  const platform::ChildEnd& end = *ended;
  // However the typesetter ended (it may have been killed after finishing),
  // a booklet it left whole is protected; the check refuses a partial one.
  if (end.interruptedBy) {
    return interrupted(*end.interruptedBy, pair, options.source, true);
  }
  if (!end.exitStatus) return Error{"signal: " + end.signal};
  if (*end.exitStatus != 0) return Error{exitStatusText(*end.exitStatus)};

  // The booklet holds the codes drawn only when the typesetter read the
  // document this run wrote.
  if (options.source) {
    const Result<bool> same =
        platform::holdsExactly(pair.source, pair.written, doc);
    if (!same) return discarded(pair, options.source, same.error());
    if (!*same) {
      return Error{"файл " + pair.source +
                   " подменен: это не документ, который составила программа; "
                   "файл " +
                   pair.pdf + " оставлен как есть"};
    }
  }
  const Result<platform::ProtectResult> protectedPdf =
      platform::makeReadOnly(pair.pdf, isCompletePdf, &pair.placeholder);
  if (!protectedPdf) {
    return discarded(pair, options.source, protectedPdf.error());
  }
  const platform::ProtectResult& made = *protectedPdf;
  switch (made.state) {
    case platform::FileState::kProtected:
      break;
    case platform::FileState::kRefused:
      // Kept for whoever wants to see what went wrong, and writable: it is
      // no result to protect.
      return Error{"typst завершился успешно, но файл " + pair.pdf +
                   " не похож на PDF; он оставлен как есть"};
    case platform::FileState::kEmpty:
    case platform::FileState::kMissing:
      // Reporting a file that holds nothing as saved would turn a failure
      // of the typesetter into a success.
      return Error{"typst завершился успешно, но файл " + pair.pdf +
                   " не создан"};
    case platform::FileState::kNotRegular:
      return Error{"файл " + pair.pdf +
                   " подменен: это не обычный файл, права не изменены"};
    case platform::FileState::kReplaced:
      return Error{"файл " + pair.pdf +
                   " подменен: это не файл, который создала программа; он "
                   "оставлен как есть"};
  }
  // Protected and whole, the booklet is named even when a signal came
  // meanwhile.
  if (const std::optional<std::string> signal = platform::endingSignal()) {
    return interrupted(*signal, pair, options.source, true);
  }
  return OutputResult{pair.pdf, made.chmodError
                                    ? std::optional(made.chmodError->message)
                                    : std::nullopt};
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

Status checkOutputDirectory(const std::string& base) {
  TRY_ASSIGN(open, platform::openToOthers(directoryOf(base)));
  if (!open) return Ok{};
  return Error{"в каталог " + *open +
               " могут писать другие пользователи, и результат там могут "
               "подменить; укажите в -output другой каталог"};
}

Result<OutputResult> produceOutput(const std::string& doc,
                                   const OutputOptions& options) {
  if (hasEmptyLastPart(options.base)) {
    return Error{"имя результата " + quote(options.base) +
                 " не оканчивается именем файла"};
  }
  TRY_ASSIGN(pair, reservePair(options.base, doc, options.source));
  Result<OutputResult> result = Error{""};
  try {
    result = typeset(pair, doc, options);
  } catch (const std::bad_alloc&) {
    return discarded(pair, options.source, Error{"не хватает памяти"});
  } catch (const std::length_error&) {
    return discarded(pair, options.source, Error{"не хватает памяти"});
  }
  // Where the typesetter failed, only the empty placeholder goes: whatever
  // it wrote stays for a look, and so does the source it was given.
  if (!result) platform::removeIfEmpty(pair.pdf, pair.placeholder);
  return result;
}

}  // namespace codebook
