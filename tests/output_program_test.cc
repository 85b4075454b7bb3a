// The output stage through the built program, with the stand-in typesetter
// on an absolute search-path entry.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/fake_typst/fake_typst.h"
#include "tests/golden.h"
#include "tests/test_util.h"

namespace codebook {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

class ProgramTest : public testing::Test {
 protected:
  ProgramTest() {
    testutil::writeFile(runs_ / "template.typ", testutil::kSmallTemplate);
  }

  // The program with the template, the search path and the stand-in's mode.
  testutil::ProcessResult run(std::vector<std::string> args,
                              const std::string& searchPath,
                              const std::string& mode = "") {
    args.insert(args.begin(), {"-doc", runs_ / "template.typ"});
    runs_.mode = mode;
    return runs_.runProgram(args, {{"PATH", searchPath}});
  }

  testutil::ProgramRuns runs_;
  const std::string bin_ = runs_.bin("");
};

TEST_F(ProgramTest, SecondRunTakesTheNextName) {
  for (const std::string pdf : {"out.pdf", "out_1.pdf"}) {
    const testutil::ProcessResult result = run({"-count", "40"}, bin_);
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.out, savedAs(pdf));
    EXPECT_EQ(testutil::permissionBits(runs_.work(pdf)), 0400u);
  }
  EXPECT_EQ(runs_.record("args"), "compile\0-\0out_1.pdf\0"s);
  const std::string doc = runs_.record("stdin");
  EXPECT_EQ(doc.rfind("/* columns */ #columns(4)\n", 0), 0u) << doc;
}

TEST_F(ProgramTest, TypesetterStartsWithDefaultSignals) {
  ASSERT_EQ(run({"-count", "3"}, bin_).exitStatus, 0);
  // "SigIgn:\t<hex mask>"; bit n-1 stands for signal n.
  const std::string line = runs_.record("ignored");
  const std::uint64_t ignored =
      std::stoull(line.substr(line.find('\t') + 1), nullptr, 16);
  EXPECT_EQ(ignored & (1u << (13 - 1)), 0u) << "SIGPIPE";
  EXPECT_EQ(ignored & (1u << (25 - 1)), 0u) << "SIGXFSZ";
}

TEST_F(ProgramTest, SourceModeWithFonts) {
  const testutil::ProcessResult result =
      run({"-source", "-font-path", "my fonts"}, bin_);
  EXPECT_EQ(result.exitStatus, 0);
  EXPECT_EQ(result.out, savedAs("out.pdf"));
  EXPECT_EQ(runs_.record("args"), "compile\0out.typ\0--font-path\0my fonts\0"s);
  EXPECT_EQ(testutil::permissionBits(runs_.work("out.typ")), 0600u);
  EXPECT_EQ(runs_.record("stdin"), "");
}

TEST_F(ProgramTest, Outcomes) {
  fs::create_directories(runs_.work("rel"));
  testutil::installFakeTypst(runs_.work("rel"));
  struct Case {
    std::string mode;        // of the stand-in
    std::string searchPath;  // "BIN" for the stand-in's directory
    int status;
    std::string out;
    std::string err;
  };
  const Case cases[] = {
      {"exit=3", "BIN", 1, "", "exit status 3\n"},
      {"signal=9", "BIN", 1, "", "signal: killed\n"},
      {"nopdf", "BIN", 1, "",
       "typst завершился успешно, но файл out.pdf не создан\n"},
      {"closein,pdflink", "BIN", 1, "",
       "файл out.pdf подменен: это не обычный файл, права не изменены\n"},
      // A document larger than a pipe holds, to a typesetter that reads
      // none of it.
      {"closein", "BIN", 0, savedAs("out.pdf"), ""},
      {"", "", 1, "", kNotFound + "\n"s},
      {"", "rel:BIN", 1, "", kRelative + "\n"s},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode + " on " + c.searchPath);
    std::string searchPath = c.searchPath;
    if (const std::size_t at = searchPath.find("BIN");
        at != std::string::npos) {
      searchPath.replace(at, 3, bin_);
    }
    const testutil::ProcessResult result =
        run({"-count", "5000", "-len", "12"}, searchPath, c.mode);
    EXPECT_EQ(result.exitStatus, c.status);
    EXPECT_EQ(result.out, c.out);
    EXPECT_EQ(result.err, c.err);
    std::error_code ignored;
    fs::remove(runs_.work("out.pdf"), ignored);
  }
}

// Bytes of a fixed pseudo-random sequence, none of them a NUL or a comma,
// which the stand-in's mode cannot carry.
std::string noise(std::size_t size) {
  std::string bytes;
  std::uint32_t state = 12345;
  while (bytes.size() < size) {
    state = state * 1103515245u + 12345u;
    const char c = static_cast<char>(state >> 24);
    if (c != '\0' && c != ',') bytes += c;
  }
  return bytes;
}

// A typesetter that reports success over something that is no PDF has
// failed: the file stays for a look, writable, and nothing claims it saved.
// A PDF is what a reader can open: the header, and at its end "startxref"
// with the offset of a cross-reference table or stream inside the file.
TEST_F(ProgramTest, WhatIsNoPdfIsNoSuccess) {
  const std::string refused =
      "typst завершился успешно, но файл out.pdf не похож на PDF; он "
      "оставлен как есть\n";
  const std::string stub = fake_typst::pdfStub();
  const std::string trailer = "trailer\n<< /Size 1 >>\nstartxref\n";
  // A cross-reference stream at offset 9, as newer writers make them.
  const std::string streamPdf =
      "%PDF-1.7\n5 0 obj\n<< /Type /XRef /Size 1 /W [1 1 1] /Length 0 >>\n"
      "stream\n\nendstream\nendobj\nstartxref\n9\n%%EOF\n";
  const std::string catalog =
      "%PDF-1.7\n5 0 obj\n<< /Type /Catalog /Length 0 >>\nstream\n\n"
      "endstream\nendobj\nstartxref\n9\n%%EOF\n";
  const struct {
    std::string data;
    bool pdf;
  } cases[] = {
      {stub, true},
      {fake_typst::pdfStub(noise(5000)), true},
      {stub + " \r\n\t\f", true},
      {streamPdf, true},
      {"garbage!", false},
      {"%PDF-1.7\n", false},
      {"%PDF-%%EOF", false},
      {"%PDF-1.7\n" + noise(100000) + "%%EOF", false},
      {" " + stub, false},
      {stub + "x", false},
      // The offset past the end, at the header, in the middle of nothing.
      {"%PDF-1.7\nxref\n0 1\n" + trailer + "999\n%%EOF\n", false},
      {"%PDF-1.7\nxref\n0 1\n" + trailer + "0\n%%EOF\n", false},
      {"%PDF-1.7\nabcxref\n0 1\n" + trailer + "10\n%%EOF\n", false},
      {"%PDF-1.7\nxref\n0 1\n" + trailer + "\n%%EOF\n", false},
      {"%PDF-1.7\nxref\n0 1\n" + trailer + "9%%EOF\n", false},
      {catalog, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.data.substr(0, 20)));
    const testutil::ProcessResult result =
        run({"-count", "40"}, bin_, "pdfdata=" + c.data);
    EXPECT_EQ(result.exitStatus, c.pdf ? 0 : 1);
    EXPECT_EQ(result.out, c.pdf ? savedAs("out.pdf") : "");
    EXPECT_EQ(result.err, c.pdf ? "" : refused);
    EXPECT_EQ(testutil::readFile(runs_.work("out.pdf")), c.data);
    EXPECT_EQ(testutil::permissionBits(runs_.work("out.pdf")),
              c.pdf ? 0400u : 0600u);
    testutil::removeFile(runs_.work("out.pdf"));
  }
}

}  // namespace
}  // namespace codebook
