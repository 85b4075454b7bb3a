// The check of a finished PDF before it is made read-only as the booklet:
// the typesetter's word that it succeeded is not taken for a whole file.
#ifndef CODEBOOK_PDF_CHECK_H_
#define CODEBOOK_PDF_CHECK_H_

#include <cstdint>

#include "base/result.h"
#include "src/platform/files.h"

namespace codebook {

// Whether a file of this size, which read shows, is a whole PDF as a reader
// finds its way into it: the header "%PDF-" and a version at the start;
// "startxref", an offset and "%%EOF" at the end, where only blanks may
// follow; and at that offset, inside the file, a cross-reference table or
// stream. A typesetter that reports success over anything else would have it
// pass for a booklet.
Result<bool> isCompletePdf(std::uint64_t size, const platform::ReadAt& read);

}  // namespace codebook

#endif  // CODEBOOK_PDF_CHECK_H_
