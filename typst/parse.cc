/*
 * Locates a marker for the filling steps, or returns an Error quoting it.
 */
#include "typst/fill.h"

#include <string>

namespace codebook::typst {

Result<std::size_t> parseStr(std::string_view doc, std::string_view marker) {
  std::size_t at = doc.find(marker);
  if (at == std::string_view::npos) {
    return Error{"не удалось найти '" + std::string(marker) + "'"};
  }
  // Equals doc.size() when the marker ends doc.
  return at + marker.size();
}

}  // namespace codebook::typst
