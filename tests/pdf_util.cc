// Poppler's output read back for the tests; see pdf_util.h.
#include "tests/pdf_util.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <utility>

#include "tests/test_util.h"

namespace codebook::pdf {

// Failures here are non-fatal expectations: the test is marked failed, but the caller goes on with
// an empty or partial string, so the parsers below must cope with one. argv must hold at least the
// program name.
std::string tool(const std::string& dir, std::vector<std::string> argv) {
  const std::string path = testutil::findOnPath(argv[0]);
  EXPECT_FALSE(path.empty()) << argv[0] << " is not on PATH";
  if (path.empty()) return "";
  argv[0] = path;
  const testutil::ProcessResult r = testutil::runProcess(argv, dir);
  EXPECT_EQ(r.exitStatus, 0) << argv[0] << ": " << r.err;
  return r.out;
}

// Splits UTF-8 by the lead byte alone: 0x61 is below 0xC0 and takes one byte, 0xD0 is below 0xE0
// and takes two. A stray continuation byte counts as one character, and substr clips a sequence
// cut off at the end. The step is at least one byte, so the loop ends.
std::vector<std::string> characters(const std::string& text) {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < text.size();) {
    const unsigned char lead = static_cast<unsigned char>(text[i]);
    const std::size_t n = lead < 0xC0   ? 1
                          : lead < 0xE0 ? 2
                          : lead < 0xF0 ? 3
                                        : 4;
    out.push_back(text.substr(i, n));
    i += n;
  }
  return out;
}

std::vector<std::string> tokens(const std::string& text) {
  std::vector<std::string> out;
  std::string current;
  for (const std::string& c : characters(text)) {
    // Besides plain blanks this breaks at the form feed that pdftotext puts after a page and at
    // two no-break spaces. Those take several bytes, which is why the text is walked by characters
    // and not by bytes.
    if (c == " " || c == "\t" || c == "\n" || c == "\f" || c == "\u00a0" ||
        c == "\u202f") {
      if (!current.empty()) out.push_back(current);
      current.clear();
    } else {
      current += c;
    }
  }
  if (!current.empty()) out.push_back(current);
  return out;
}

// Makes a sentence searchable whatever line breaks or no-break spaces it was set with.
std::string singleSpaced(const std::string& text) {
  std::string out;
  for (const std::string& t : tokens(text)) out += (out.empty() ? "" : " ") + t;
  return out;
}

namespace {

// One pass from left to right, and decoded text is not read again: "&amp;lt;" becomes "&lt;", not
// "<". Entities outside the table are copied as they stand.
std::string unescapeXml(const std::string& s) {
  static const std::pair<const char*, const char*> kEntities[] = {
      {"&amp;", "&"},   {"&lt;", "<"},   {"&gt;", ">"},
      {"&quot;", "\""}, {"&apos;", "'"}, {"&#39;", "'"}};
  std::string out;
  for (std::size_t i = 0; i < s.size();) {
    bool matched = false;
    for (const auto& [entity, plain] : kEntities) {
      if (s.compare(i, std::strlen(entity), entity) == 0) {
        out += plain;
        i += std::strlen(entity);
        matched = true;
        break;
      }
    }
    if (!matched) out += s[i++];
  }
  return out;
}

double attribute(const std::string& tag, const std::string& name) {
  // The leading space keeps a name from matching the tail of a longer one. The 3 below counts that
  // space, the equals sign and the opening quote; strtod then stops at the closing quote.
  const std::size_t at = tag.find(" " + name + "=\"");
  if (at == std::string::npos) return NAN;
  return std::strtod(tag.c_str() + at + name.size() + 3, nullptr);
}

// The pages and words of `pdftotext -bbox`, the digits' bars kept or not.
std::vector<Page> pagesOf(const std::string& xhtml, bool marks) {
  std::vector<Page> pages;
  for (std::size_t at = 0; (at = xhtml.find('<', at)) != std::string::npos;) {
    const std::size_t end = xhtml.find('>', at);
    if (end == std::string::npos) break;
    const std::string tag = xhtml.substr(at, end - at + 1);
    if (tag.starts_with("<page ")) {
      pages.push_back({attribute(tag, "width"), attribute(tag, "height"), {}});
    } else if (tag.starts_with("<word ") && !pages.empty()) {
      const std::size_t close = xhtml.find("</word>", end);
      std::string text = unescapeXml(xhtml.substr(end + 1, close - end - 1));
      // A word made of bars alone becomes empty here and is then left out of the page.
      if (!marks) text = withoutDigitMarks(std::move(text));
      if (!text.empty()) {
        pages.back().words.push_back(
            {static_cast<int>(pages.size()), attribute(tag, "xMin"),
             attribute(tag, "yMin"), attribute(tag, "xMax"),
             attribute(tag, "yMax"), std::move(text)});
      }
    }
    // Continues from the end of the opening tag. The word's text is escaped and holds no "<", so
    // the next hit is its closing tag, which matches neither branch.
    at = end;
  }
  return pages;
}

}  // namespace

// U+2581 takes three bytes in UTF-8, hence the count in erase. Each round removes one mark, so
// searching from the start again still ends.
std::string withoutDigitMarks(std::string text) {
  for (std::size_t at; (at = text.find("\u2581")) != std::string::npos;)
    text.erase(at, 3);
  return text;
}

std::vector<Page> readBoxes(const std::string& xhtml) {
  return pagesOf(xhtml, false);
}

std::vector<Page> readAllBoxes(const std::string& xhtml) {
  return pagesOf(xhtml, true);
}

std::vector<Page> boxesOf(const std::string& dir, const std::string& file,
                          bool raw) {
  std::vector<std::string> argv = {"pdftotext", "-bbox", file, "-"};
  // Options come before the file name, so -raw goes right after the program's name.
  if (raw) argv.insert(argv.begin() + 1, "-raw");
  return readBoxes(tool(dir, argv));
}

std::vector<Page> allBoxesOf(const std::string& dir, const std::string& file) {
  return readAllBoxes(tool(dir, {"pdftotext", "-bbox", file, "-"}));
}

std::set<std::string> fontsOf(const std::string& dir, const std::string& file) {
  // "name type encoding emb sub uni object ID", after two header lines.
  std::stringstream lines(tool(dir, {"pdffonts", file}));
  std::string line;
  // Skips the two header lines; with empty output the loop stops early and the set stays empty.
  for (int i = 0; i < 2 && std::getline(lines, line); ++i) {
  }
  std::set<std::string> fonts;
  while (std::getline(lines, line)) {
    std::string name = line.substr(0, line.find(' '));
    // An embedded subset carries a tag of six letters and a plus sign. "ABCDEF+Sans-Identity-H"
    // loses seven bytes here and eleven below, leaving "Sans", so several subsets of one font
    // become one entry.
    if (name.size() > 7 && name[6] == '+') name = name.substr(7);
    if (name.ends_with("-Identity-H")) name.resize(name.size() - 11);
    fonts.insert(name);
  }
  return fonts;
}

std::vector<std::string> languagesOf(const std::string& dir,
                                     const std::string& file) {
  // The XMP packet of `pdfinfo -meta`: <dc:language><rdf:Bag><rdf:li>CODE…
  const std::string meta = tool(dir, {"pdfinfo", "-meta", file});
  const std::size_t from = meta.find("<dc:language>");
  const std::size_t to = meta.find("</dc:language>");
  std::vector<std::string> languages;
  if (from == std::string::npos || to == std::string::npos) return languages;
  // Other properties in the packet may use rdf:li as well, so the search is kept between the two
  // language tags. Order and repeats are preserved.
  const std::string bag = meta.substr(from, to - from);
  const std::string open = "<rdf:li>", close = "</rdf:li>";
  for (std::size_t at = 0; (at = bag.find(open, at)) != std::string::npos;) {
    at += open.size();
    const std::size_t end = bag.find(close, at);
    if (end == std::string::npos) break;
    languages.push_back(bag.substr(at, end - at));
  }
  return languages;
}

std::string pageText(const Page& page) {
  std::string text;
  for (const Word& w : page.words) text += w.text + " ";
  return text;
}

// Either sentence marks the page, so one list serves both languages. The text must match the
// printed page word for word once spacing is evened out.
const std::vector<std::string> kNotBooklet = {
    "Эта страница — не часть книги.", "This page is not part of the booklet."};

bool isPrintHowto(const Page& page) {
  const std::string text = singleSpaced(pageText(page));
  return std::any_of(kNotBooklet.begin(), kNotBooklet.end(),
                     [&](const std::string& sentence) {
                       return text.find(sentence) != std::string::npos;
                     });
}

// Only the first page is looked at. When it is dropped the words are renumbered, so what was on
// page 2 of the file now says page 1.
std::vector<Page> bookletPages(std::vector<Page> pages) {
  if (!pages.empty() && isPrintHowto(pages.front())) {
    pages.erase(pages.begin());
    for (Page& page : pages) {
      for (Word& w : page.words) --w.page;
    }
  }
  return pages;
}

// first and last count the booklet's own pages. With an instruction page in front, a request for 1
// to 4 reads pages 2 to 5 of the file.
std::string bookletText(const std::string& dir, const std::string& file,
                        int last, int first) {
  Page front;
  // isPrintHowto looks at the words' text alone, so zero coordinates will do.
  for (const std::string& word :
       tokens(tool(dir, {"pdftotext", "-l", "1", file, "-"})))
    front.words.push_back({1, 0, 0, 0, 0, word});
  const int skip = isPrintHowto(front) ? 1 : 0;
  return tool(dir, {"pdftotext", "-f", std::to_string(first + skip), "-l",
                    std::to_string(last + skip), file, "-"});
}

// Reads the codes back from the generated source; the marker must match it byte for byte, and
// without it the result is empty.
std::vector<std::string> codesOfSource(const std::string& source) {
  const std::string marker = "/* codes */ #let codes = (\n";
  std::size_t at = source.find(marker);
  std::vector<std::string> codes;
  if (at == std::string::npos) return codes;
  at += marker.size();
  // A closing parenthesis ends the list when it directly follows the marker or a code's comma. One
  // inside a quoted code is never tested here, because the inner loop has already gone past it.
  while (at < source.size() && source[at] != ')') {
    const std::size_t open = source.find('"', at);
    if (open == std::string::npos) break;
    std::string code;
    std::size_t i = open + 1;
    for (; i < source.size() && source[i] != '"'; ++i) {
      // The character after a backslash is taken literally, so an escaped quote does not end the
      // code.
      if (source[i] == '\\') ++i;
      code += source[i];
    }
    codes.push_back(code);
    at = i + 2;  // past the quote and the comma
  }
  return codes;
}

// Counts characters, not bytes, so Cyrillic letters stay whole. Five characters remain one group,
// six give 4 and 2, nine give 4, 4 and 1.
std::vector<std::string> groupsOf(const std::string& code) {
  const std::vector<std::string> chars = characters(code);
  if (chars.size() <= 5) return {code};
  std::vector<std::string> groups;
  for (std::size_t i = 0; i < chars.size(); i += 4) {
    std::string g;
    for (std::size_t j = i; j < std::min(i + 4, chars.size()); ++j)
      g += chars[j];
    groups.push_back(g);
  }
  return groups;
}

// Gathers the names from each -name option in order. Spaces around a name are trimmed and blank
// items dropped: "a , ,b" gives "a" and "b". A final -name without a value is ignored.
std::vector<std::string> membersOf(const std::vector<std::string>& args) {
  std::vector<std::string> members;
  for (std::size_t i = 0; i + 1 < args.size(); ++i) {
    if (args[i] != "-name") continue;
    std::stringstream list(args[i + 1]);
    for (std::string name; std::getline(list, name, ',');) {
      const std::size_t first = name.find_first_not_of(' ');
      if (first == std::string::npos) continue;
      members.push_back(
          name.substr(first, name.find_last_not_of(' ') + 1 - first));
    }
  }
  return members;
}

// Works out which lines, numbered from 1, the member at index holder shares with someone. A line
// takes two codes, and the lines are dealt out in consecutive runs, one for each pair of members.
// For 40 codes and 3 members the 20 lines split into 1-7 for members 0 and 1, 8-14 for 0 and 2,
// and 15-20 for 1 and 2, so member 1 holds 1-7 and 15-20.
std::vector<long> linesOfCopy(long codes, std::size_t members,
                              std::size_t holder) {
  const long lines = codes / 2;
  std::vector<long> held;
  // With fewer than two members there are no pairs to divide by, and the copy has every line.
  if (members < 2) {
    for (long n = 1; n <= lines; ++n) held.push_back(n);
    return held;
  }
  const long pairs = static_cast<long>(members * (members - 1) / 2);
  long next = 1, k = 0;
  for (std::size_t a = 0; a < members; ++a) {
    for (std::size_t b = a + 1; b < members; ++b, ++k) {
      // The first lines % pairs pairs take one line more, so the runs add up to exactly all lines.
      const long n = lines / pairs + (k < lines % pairs ? 1 : 0);
      if (a == holder || b == holder) {
        for (long i = next; i < next + n; ++i) held.push_back(i);
      }
      // Moves on for pairs without the holder too; otherwise later runs would start at the wrong
      // line.
      next += n;
    }
  }
  return held;
}

Gray readPgm(const std::string& data) {
  std::stringstream in(data);
  std::string magic;
  Gray g;
  int maxValue = 0;
  in >> magic >> g.width >> g.height >> maxValue;
  // Exactly one whitespace byte parts the header from the pixels. Reading on with >> would also
  // swallow pixels whose values look like whitespace. data must begin with a complete header.
  in.get();
  g.pixels = data.substr(static_cast<std::size_t>(in.tellg()),
                         static_cast<std::size_t>(g.width) * g.height);
  return g;
}

std::vector<Gray> grayPages(const std::string& dir, const std::string& file,
                            int dpi) {
  // All pages on standard output, one PGM after another.
  const std::string all =
      tool(dir, {"pdftoppm", "-r", std::to_string(dpi), "-gray", file});
  std::vector<Gray> pages;
  for (std::size_t at = 0; at < all.size();) {
    Gray g;
    // The header is short, so 64 bytes suffice and the rest of the stream is not copied for each
    // page.
    std::stringstream header(all.substr(at, 64));
    std::string magic;
    int w = 0, h = 0, max = 0;
    header >> magic >> w >> h >> max;
    // Anything that is not a further page ends the loop, and the pages read so far are returned.
    if (magic != "P5" || w <= 0 || h <= 0) break;
    // tellg counts from the start of the copied piece, so at is added, and one more byte for the
    // whitespace after the maximum. "P5\n100 50\n255\n" gives 13 + 1, so 5000 pixel bytes start at
    // at + 14.
    const std::size_t start = at + static_cast<std::size_t>(header.tellg()) + 1;
    const std::size_t size = static_cast<std::size_t>(w) * h;
    if (start + size > all.size()) break;
    g.width = w, g.height = h;
    g.pixels = all.substr(start, size);
    pages.push_back(std::move(g));
    at = start + size;
  }
  return pages;
}

// The pointers refer into page.words, so the page must outlive the result and stay unchanged.
// Words whose y1 differs by less than 1 count as one line, and the strict test on x leaves out the
// word itself.
std::vector<const Word*> wordsRightOf(const Page& page, const Word& from) {
  std::vector<const Word*> after;
  for (const Word& v : page.words) {
    if (std::abs(v.y1 - from.y1) < 1 && v.x0 > from.x1) after.push_back(&v);
  }
  std::sort(after.begin(), after.end(),
            [](const Word* l, const Word* r) { return l->x0 < r->x0; });
  return after;
}

void TypesetRun::SetUp() {
  // A skip in SetUp also keeps the test body from running, so a machine without these tools
  // reports skipped tests, not failures.
  if (auto why =
          testutil::missing({"typst", "pdfinfo", "pdftotext", "pdftoppm"})) {
    GTEST_SKIP() << *why;
  }
}

// Callers pass only the options, as the program's path is put in front here. An empty cwd means
// the fixture's own temporary directory.
testutil::ProcessResult TypesetRun::run(std::vector<std::string> args,
                                        const std::string& cwd) const {
  args.insert(args.begin(), CODEBOOK_BIN);
  return testutil::runProcess(args, cwd.empty() ? dir_.path() : cwd);
}

testutil::ProcessResult TypesetRun::runShipped(const std::string& file,
                                               std::vector<std::string> args,
                                               const std::string& cwd) const {
  // Takes the document from the source tree, so it need not be copied into the working directory.
  // run then puts the program before -doc.
  args.insert(args.begin(),
              {"-doc", std::string(CODEBOOK_SOURCE_DIR) + "/" + file});
  return run(std::move(args), cwd);
}

std::string TypesetRun::tool(std::vector<std::string> argv) const {
  // The qualifier is needed: inside the class the plain name finds this member and hides the free
  // function.
  return pdf::tool(dir_.path(), std::move(argv));
}

}  // namespace codebook::pdf
