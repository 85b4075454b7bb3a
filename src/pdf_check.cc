#include "src/pdf_check.h"

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>

namespace codebook {

namespace {

// Blanks of a PDF: they separate its tokens and may follow its end.
constexpr std::string_view kPdfBlanks(" \t\r\n\f\0", 6);
// How much of the file's end is searched for "startxref", and how much of
// the section it points at is read: the dictionary of a cross-reference
// stream is short, its data follows "stream".
constexpr std::size_t kPdfTailBytes = 1024;
constexpr std::size_t kPdfSectionBytes = 1024;

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Skips digits, then blanks; false when there were none of either.
bool skipNumber(std::string_view& text) {
  std::size_t n = 0;
  while (n < text.size() && isDigit(text[n])) ++n;
  const std::size_t blanks = text.find_first_not_of(kPdfBlanks, n);
  if (n == 0 || blanks == n || blanks == std::string_view::npos) return false;
  text.remove_prefix(blanks);
  return true;
}

// A cross-reference table ("xref" and a line end) or a cross-reference
// stream ("12 0 obj", a dictionary with /Type /XRef, "stream").
bool isCrossReference(std::string_view section) {
  if (section.starts_with("xref") && section.size() > 4 &&
      kPdfBlanks.find(section[4]) != std::string_view::npos) {
    return true;
  }
  if (!skipNumber(section) || !skipNumber(section) ||
      !section.starts_with("obj")) {
    return false;
  }
  section.remove_prefix(3);
  const std::size_t stream = section.find("stream");
  if (stream == std::string_view::npos) return false;
  std::string dictionary;
  for (const char c : section.substr(0, stream)) {
    if (kPdfBlanks.find(c) == std::string_view::npos) dictionary += c;
  }
  return dictionary.starts_with("<<") &&
         dictionary.find("/Type/XRef") != std::string::npos;
}

}  // namespace

Result<bool> isCompletePdf(std::uint64_t size, const platform::ReadAt& read) {
  // The header: "%PDF-" and a version.
  TRY_ASSIGN(head, read(0, 8));
  if (!head.starts_with("%PDF-") || head.size() < 6 || !isDigit(head[5])) {
    return false;
  }
  // The end: "startxref", the offset, "%%EOF", then only blanks.
  const std::size_t tailSize =
      static_cast<std::size_t>(std::min<std::uint64_t>(size, kPdfTailBytes));
  TRY_ASSIGN(tail, read(size - tailSize, tailSize));
  std::string_view end = tail;
  const std::size_t last = end.find_last_not_of(kPdfBlanks);
  if (last == std::string_view::npos) return false;
  end = end.substr(0, last + 1);
  if (!end.ends_with("%%EOF")) return false;
  end.remove_suffix(5);
  const std::size_t digitsEnd = end.find_last_not_of(kPdfBlanks);
  if (digitsEnd == std::string_view::npos || digitsEnd + 1 == end.size()) {
    return false;
  }
  std::size_t digitsStart = digitsEnd + 1;
  while (digitsStart > 0 && isDigit(end[digitsStart - 1])) --digitsStart;
  const std::size_t digits = digitsEnd + 1 - digitsStart;
  if (digits == 0 || digits > 19) return false;
  std::uint64_t offset = 0;
  for (std::size_t i = digitsStart; i <= digitsEnd; ++i) {
    offset = offset * 10 + static_cast<std::uint64_t>(end[i] - '0');
  }
  end = end.substr(0, digitsStart);
  const std::size_t keywordEnd = end.find_last_not_of(kPdfBlanks);
  if (keywordEnd == std::string_view::npos || keywordEnd + 1 == end.size() ||
      !end.substr(0, keywordEnd + 1).ends_with("startxref")) {
    return false;
  }
  // What the offset points at, inside the file and after the header.
  if (offset < 8 || offset >= size) return false;
  TRY_ASSIGN(section, read(offset, kPdfSectionBytes));
  return isCrossReference(section);
}

}  // namespace codebook
