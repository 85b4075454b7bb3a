// The words the layout tests find their way by, for each language a
// shipped template prints: the footer's labels, the titles that mark the
// parts, the form of a date, and the sentences that must come out whole.
// (Apart from booklet_text.h: the protocol's model, compiled optimized,
// does without <regex>.)
#ifndef CODEBOOK_TESTS_BOOKLET_LANGUAGE_H_
#define CODEBOOK_TESTS_BOOKLET_LANGUAGE_H_

#include <regex>
#include <string>
#include <vector>

#include "tests/booklet_text.h"

namespace codebook::booklet {

// The words the layout tests find their way by, in one language of the
// shipped templates: the footer's labels, the titles that mark the parts,
// and the sentences that must come out whole.
struct Language {
  std::string code;              // as the PDF's metadata names the language
  std::string fingerprintLabel;  // before the fingerprint in every footer
  std::string page, of;          // the page number: "стр. 3 из 12"
  std::string line, lines;  // the footer's lines: "строка 7", "строки 1–40"
  std::string groupSeparator;  // between groups of digits in a number
  std::string lineLegend;      // starts the legend above the lines of codes
  std::string dictation;       // starts the dictation table's title
  std::string noCodes;         // page 1 of a booklet without codes
  std::string holder;          // before the holder's name on a card
  // A date as the pages print it, in the words of a page joined by spaces.
  std::regex date;
  bool (*fingerprint)(const std::vector<std::string>& words);
  std::vector<std::string> rule;
  std::string callAskedTitle, callAskingTitle;
  std::vector<std::string> callAsked, callAsking;
  std::vector<std::string> protocol;

  std::string pageNumber(std::size_t n, std::size_t total) const {
    return page + " " + std::to_string(n) + " " + of + " " +
           std::to_string(total);
  }
};

inline const Language kRussian = {
    "ru",
    "сверка:",
    "стр.",
    "из",
    "строка",
    "строки",
    "\u202f",
    "Строка:",
    "Диктовка",
    "В этой книге нет кодов.",
    "экземпляр: ",
    std::regex(R"((^| )\d\d\.\d\d\.\d{4}(?= |$))"),
    looksLikeAFingerprint,
    kRule,
    kCallAskedTitle,
    kCallAskingTitle,
    kCallAsked,
    kCallAsking,
    kProtocol,
};

inline const Language kEnglish = {
    "en",
    // The last word of "check words:".
    "words:",
    "p.",
    "of",
    "line",
    "lines",
    ",",
    "Line:",
    "Spelling table",
    "This booklet has no codes.",
    "copy: ",
    std::regex(
        R"((^| )\d{1,2} (Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) \d{4}(?= |$))"),
    looksLikeAnEnglishFingerprint,
    kRuleEn,
    kCallAskedTitleEn,
    kCallAskingTitleEn,
    kCallAskedEn,
    kCallAskingEn,
    kProtocolEn,
};

}  // namespace codebook::booklet

#endif  // CODEBOOK_TESTS_BOOKLET_LANGUAGE_H_
