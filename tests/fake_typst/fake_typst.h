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
//       trap         records the first ending signal it gets (SIGTERM,
//                    SIGINT, SIGUSR1, ...) as `caught`, its number, and then
//                    ends by it;
//       ignoreterm   ignores SIGTERM;
//       grandchild=MS  starts a process of its own that writes the PDF
//                    (`late` records that it did) after MS milliseconds, and
//                    records its process id as `grandchild`;
//       stop         stops itself with SIGSTOP, recording `stopped` first;
//       sleep=MS     waits;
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
//                    is the script, and the command line follows it;
//       killparent=N  once the PDF is written, ignores SIGTERM and sends
//                    signal N to its parent, then ends as usual.
//
// trap, ignoreterm, grandchild, stop and killparent do nothing on Windows.
//
// Without a mode it reads its input whole and writes pdfStub().
#ifndef CODEBOOK_TESTS_FAKE_TYPST_FAKE_TYPST_H_
#define CODEBOOK_TESTS_FAKE_TYPST_FAKE_TYPST_H_

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace codebook::fake_typst {

inline constexpr char kPdfStart[] = "%PDF-1.7\n";

// The smallest file the program takes for a PDF: the header line, body, a
// cross-reference table and the trailer that points at it.
inline std::string pdfStub(std::string_view body = {}) {
  std::string pdf = kPdfStart;
  pdf += body;
  const std::string xref = std::to_string(pdf.size());
  pdf += "xref\n0 1\n0000000000 65535 f \ntrailer\n<< /Size 1 >>\nstartxref\n";
  return pdf + xref + "\n%%EOF\n";
}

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
std::string environment();     // NAME=VALUE entries, each ended by a NUL
std::string processIds();      // "pid\nparent\n"; empty when not known
// The modes only POSIX systems have; see above. recordDir may be empty.
void trapEndingSignals(const std::string& recordDir);
void ignoreTerm();
void stopSelf();
// The new process's id, empty when it could not start.
std::string startGrandchild(unsigned ms, const std::function<void()>& work);
void signalParent(int number);

}  // namespace codebook::fake_typst

#endif  // CODEBOOK_TESTS_FAKE_TYPST_FAKE_TYPST_H_
