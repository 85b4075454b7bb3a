// A stand-in for the typesetter, for the tests and the benchmarks of both
// systems. Installed as `typst` in a directory on the search path, it acts
// on "compile - PDF" and "compile SOURCE.typ" the way the real one does as
// far as the program can tell, and does what its environment asks:
//
//   CODEBOOK_FAKE_RECORD=DIR  records into DIR: `args` (the arguments after
//       argument zero, each ended by a NUL byte), `argv0`, `stdin` (what it
//       read), `cmdline` (the raw command line, where the system has one),
//       `ignored` (the line of ignored signals, where the system has them)
//       and `ids` (its own process id and its parent's, one a line; it
//       appears whole).
//   CODEBOOK_FAKE_MODE=WORD,WORD...  in the order they act:
//       sleep=MS     waits before anything else;
//       meet=N       leaves a file `arrived-ID` in the record folder and
//                    waits until N such files are there, so that runs meant
//                    to overlap are proved to without reading the clock;
//                    when they are not all there within two minutes, ends
//                    with status 4, input unread, no PDF;
//       hold=S       leaves a background child holding standard input open
//                    for S seconds, and records its process id as `holder`;
//       exit=N       ends with status N, input unread, no PDF;
//       signal=N     ends by signal N, input unread, no PDF (Windows has no
//                    signals: status 3, as abort() gives);
//       closein      closes standard input unread;
//       nopdf        writes no PDF;
//       pdflink[=T]  puts a link in place of the PDF, to T or else to a
//                    missing file;
//       rmpdf        removes what is at the PDF's path instead;
//       pdfdata=T    writes T as the PDF, not a stub;
//       echo         writes the document it got between the stub's first
//                    and last line;
//       fail=N       ends with status N once the PDF is written;
//       script       acts as node.exe running a script: the first argument
//                    is the script, and the command line follows it.
//
// Without a mode it reads its input whole and writes a small PDF stub: the
// header line and the end-of-file line of a PDF.
#ifndef CODEBOOK_TESTS_FAKE_TYPST_FAKE_TYPST_H_
#define CODEBOOK_TESTS_FAKE_TYPST_FAKE_TYPST_H_

#include <optional>
#include <string>
#include <vector>

namespace codebook::fake_typst {

inline constexpr char kPdfStart[] = "%PDF-1.7\n";
inline constexpr char kPdfEnd[] = "%%EOF\n";

// Acts on the whole argument list (argument zero included, UTF-8) and
// returns the exit status.
int run(const std::vector<std::string>& argv);

// What each system does its own way (fake_typst-posix.cc, -win32.cc).
std::optional<std::string> variable(const char* name);  // UTF-8
std::string readInput();  // the whole of standard input
void closeInput();
[[noreturn]] void dieBySignal(int number);
// The background child's process id, empty when it could not start.
std::string holdInputInBackground(unsigned seconds);
std::string commandLine();     // empty where the system has none
std::string ignoredSignals();  // empty where the system has none
std::string processIds();      // "pid\nparent\n"; empty when not known

}  // namespace codebook::fake_typst

#endif  // CODEBOOK_TESTS_FAKE_TYPST_FAKE_TYPST_H_
