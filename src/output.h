// The last stage: pick output names that replace nothing, keep the source
// when asked, run the typesetter and make the PDF read-only.
#ifndef CODEBOOK_OUTPUT_H_
#define CODEBOOK_OUTPUT_H_

#include <optional>
#include <string>

#include "result.h"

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

Result<OutputResult> produceOutput(const std::string& doc,
                                   const OutputOptions& options);

#endif  // CODEBOOK_OUTPUT_H_
