// Reading typeset booklets back for the tests: poppler's tools found on
// PATH, the pages and words of `pdftotext -bbox`, the fonts of `pdffonts`,
// grey-scale pages of
// `pdftoppm -gray`, and the codes the program wrote into a kept source.
#ifndef CODEBOOK_TESTS_PDF_UTIL_H_
#define CODEBOOK_TESTS_PDF_UTIL_H_

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "tests/test_util.h"

namespace codebook::pdf {

constexpr double kPointsPerMm = 72.0 / 25.4;

// Runs a program found on PATH, in dir; its standard output.
std::string tool(const std::string& dir, std::vector<std::string> argv);

// UTF-8 text as one string per character.
std::vector<std::string> characters(const std::string& text);

// The words of extracted text: split at every kind of white space the
// booklets set (ASCII spaces, tabs, line and page ends, the no-break space
// and the narrow no-break space).
std::vector<std::string> tokens(const std::string& text);
// The same words with single spaces between them, for looking up sentences
// that wrap.
std::string singleSpaced(const std::string& text);

struct Word {
  int page = 0;  // from 1
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  std::string text;
};

struct Page {
  double width = 0, height = 0;
  std::vector<Word> words;
};

// The text without the bars the booklet sets under digits (U+2581, a layer
// of their own).
std::string withoutDigitMarks(std::string text);

// The pages of `pdftotext -bbox` (or `-raw -bbox`) output, the digits' bars
// left out.
std::vector<Page> readBoxes(const std::string& xhtml);
// The same for a PDF in dir; `raw` keeps the words in the order the pages
// set them.
std::vector<Page> boxesOf(const std::string& dir, const std::string& file,
                          bool raw = false);
// Every word of `pdftotext -bbox` as it comes, the digits' bars included.
std::vector<Page> readAllBoxes(const std::string& xhtml);
std::vector<Page> allBoxesOf(const std::string& dir, const std::string& file);

// The fonts a PDF in dir uses, by their names in `pdffonts`, without a
// subset's tag ("ABCDEF+") or the encoding ("-Identity-H").
std::set<std::string> fontsOf(const std::string& dir, const std::string& file);

// The languages a PDF in dir names in its metadata (dc:language), as the
// typesetter sets them from the text's language.
std::vector<std::string> languagesOf(const std::string& dir,
                                     const std::string& file);

// Every word of a page, separated by spaces.
std::string pageText(const Page& page);

// An A7 booklet opens with a page that says how to print it at home and
// that it is no page of the booklet, in one of these sentences.
extern const std::vector<std::string> kNotBooklet;
// Whether a page is that page.
bool isPrintHowto(const Page& page);
// The booklet's own pages: those after a first page that says how to print
// (all of them where there is none, as on the sheets' cards).
std::vector<Page> bookletPages(std::vector<Page> pages);
// The text pdftotext gives for the booklet's own pages first to last (from
// 1) of a PDF in dir, a first page that says how to print left out.
std::string bookletText(const std::string& dir, const std::string& file,
                        int last, int first = 1);

// The words on the line of `from` and right of it, left to right.
std::vector<const Word*> wordsRightOf(const Page& page, const Word& from);

// The codes the program wrote into a kept source, in order, with the
// escapes undone.
std::vector<std::string> codesOfSource(const std::string& source);

// A code as the booklet prints it: whole up to five characters, otherwise
// in groups of four.
std::vector<std::string> groupsOf(const std::string& code);

// The members the booklet names for `-name` in args: every comma-separated
// part, trimmed, the empty ones left out.
std::vector<std::string> membersOf(const std::vector<std::string>& args);

// The line numbers (from 1) a copy holds, as the booklet shares the lines of
// `codes` codes out: every two of `members` members a pair, in order, each a
// run of lines as even as can be, the first pairs taking the odd lines over.
// With two members or more, the copy of member `holder` (from 0) holds the
// runs of its pairs alone; otherwise the one copy holds every line.
std::vector<long> linesOfCopy(long codes, std::size_t members,
                              std::size_t holder);

// A grey-scale page from `pdftoppm -gray` (binary PGM).
struct Gray {
  int width = 0, height = 0;
  std::string pixels;
  bool ink(int x, int y) const {
    return static_cast<unsigned char>(
               pixels[static_cast<std::size_t>(y) * width + x]) < 128;
  }
};
Gray readPgm(const std::string& data);
// Every page of a PDF in dir at that resolution, in page order.
std::vector<Gray> grayPages(const std::string& dir, const std::string& file,
                            int dpi);

// A test that runs the built program with the real typesetter in a
// scratch directory and reads the PDF back with poppler. It skips where
// they are missing, or fails where they are promised (testutil::missing).
class TypesetRun : public testing::Test {
 protected:
  void SetUp() override;

  // The program with these arguments, in dir_.
  testutil::ProcessResult run(std::vector<std::string> args,
                              const std::string& cwd = "") const;
  // The same with a shipped template (a file at the top of the source
  // tree, e.g. "dravelinA7.typ") as -doc, in cwd when one is given.
  testutil::ProcessResult runShipped(const std::string& file,
                                     std::vector<std::string> args,
                                     const std::string& cwd = "") const;
  // A poppler tool run in dir_; its standard output.
  std::string tool(std::vector<std::string> argv) const;

  testutil::TempDir dir_;
};

}  // namespace codebook::pdf

#endif  // CODEBOOK_TESTS_PDF_UTIL_H_
