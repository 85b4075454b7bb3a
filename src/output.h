// The last stage: pick output names that replace nothing, keep the source
// when asked, run the typesetter and make the PDF read-only.
#ifndef CODEBOOK_OUTPUT_H_
#define CODEBOOK_OUTPUT_H_

#include <cstdint>
#include <optional>
#include <string>

#include "base/result.h"
#include "src/platform/files.h"

namespace codebook {

struct OutputOptions {
  std::string base;      // the -output value, used unchanged
  bool source = false;   // keep the filled Typst source beside the PDF
  std::string fontPath;  // handed to the typesetter when not empty
};

struct OutputResult {
  std::string pdfPath;
  // Set when the PDF could not be made read-only; the run still succeeds.
  std::optional<std::string> warning;
};

// Every failure is fatal to the run and carries the text to print.
Result<OutputResult> produceOutput(const std::string& doc,
                                   const OutputOptions& options);

// Asked before any code is drawn: fails, naming the output's directory (or a
// parent of it), where another user could swap the result, so that no
// booklet there could be proven the program's own.
Status checkOutputDirectory(const std::string& base);

// "exit status N", in hexadecimal from 65536 up, where a status is more
// likely an error code of the system than a number the program chose.
std::string exitStatusText(std::uint32_t status);

}  // namespace codebook

#endif  // CODEBOOK_OUTPUT_H_
