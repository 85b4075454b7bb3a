#include "src/output.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "src/platform/subprocess.h"
#include "tests/golden.h"
#include "tests/test_util.h"

namespace codebook {
namespace {

namespace fs = std::filesystem;
using testutil::exists;
using testutil::permissionBits;
using testutil::readFile;

// A part counts only when a NUL ends it, as each recorded argument has: "compile\0-\0" gives
// "compile" and "-". Empty arguments are kept, and bytes after the last NUL are dropped.
std::vector<std::string> splitNul(const std::string& text) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find('\0', start)) != std::string::npos;
       start = end + 1) {
    parts.push_back(text.substr(start, end - start));
  }
  return parts;
}

// Returns its argument so that a directory can be made within an expression. A directory that
// already exists is no error.
std::string makeDir(const std::string& path) {
  fs::create_directories(path);
  return path;
}

// Bytes of every value, longer than a pipe holds, so that the writer must
// wait for the child to read.
std::string bigDocument() {
  std::string doc(1 << 20, '\0');
  for (std::size_t i = 0; i < doc.size(); ++i) {
    // 131 is odd, so each block of 256 bytes runs through all values. The i / 256 term shifts
    // every block by one (byte 0 is 0, byte 256 is 1), so a lost or swapped block changes the
    // data.
    doc[i] = static_cast<char>((i * 131 + i / 256) % 256);
  }
  return doc;
}

// produceOutput in this process, in the layout of testutil::ProgramRuns;
// bin/ is empty until a test puts a typesetter there.
class OutputTest : public testing::Test {
 protected:
  OutputTest() { testutil::removeFile(runs_.bin("typst")); }

  // The stand-in typesetter in bin_, acting as mode says (see
  // tests/fake_typst/fake_typst.h).
  void installFake(const std::string& mode = "") {
    testutil::installFakeTypst(bin_);
    // emplace destroys the earlier ScopedEnv before it builds the new one, so a test may call this
    // again for each mode without nesting the settings.
    mode_.emplace("CODEBOOK_FAKE_MODE", mode);
  }

  std::vector<std::string> recordedArgs() const {
    return splitNul(runs_.record("args"));
  }
  std::string recordedInput() const { return runs_.record("stdin"); }

  // The default base is a relative name, so the files land in whatever directory is current at the
  // call, not always in work_.
  static Result<OutputResult> produce(const std::string& doc,
                                      bool source = false,
                                      const std::string& fontPath = "",
                                      const std::string& base = "out") {
    return produceOutput(doc, OutputOptions{base, source, fontPath});
  }

  // Must stay the first member: the paths and scoped settings below are built from it, and they
  // are destroyed before it in reverse order.
  testutil::ProgramRuns runs_;
  const std::string bin_ = runs_.bin("");
  const std::string work_ = runs_.work("");
  testutil::ScopedCwd cwd_{work_};
  testutil::ScopedEnv path_{"PATH", bin_};
  testutil::ScopedEnv record_{"CODEBOOK_FAKE_RECORD", runs_.rec("")};
  // Empty until installFake, so a test that writes its own bin/typst sets no mode.
  std::optional<testutil::ScopedEnv> mode_;
};

// Without source mode the document goes through standard input ("-") and the PDF is named in the
// arguments. With it the document is a file, and the PDF name is left to follow from out.typ.
TEST_F(OutputTest, ArgumentListsAndFiles) {
  installFake();
  const std::string doc = "#let codes = (\"АБВ\",)\n";
  struct Case {
    bool source;
    std::string fontPath;
    std::vector<std::string> args;
  };
  const Case cases[] = {
      {false, "", {"compile", "-", "out.pdf"}},
      {false,
       "/my fonts",
       {"compile", "-", "out.pdf", "--font-path", "/my fonts"}},
      {true, "", {"compile", "out.typ"}},
      {true, "fonts", {"compile", "out.typ", "--font-path", "fonts"}},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << "source=" << c.source << " fontPath=" << c.fontPath);
    // Each case needs an empty directory: a pair left by the case before would push the result to
    // out_1.pdf and break the expected arguments.
    testutil::ScopedCwd fresh(makeDir(runs_ / ("case" + std::to_string(n++))));
    const Result<OutputResult> result = produce(doc, c.source, c.fontPath);
    ASSERT_OK(result);
    EXPECT_EQ(result->pdfPath, "out.pdf");
    EXPECT_FALSE(result->warning);
    EXPECT_EQ(recordedArgs(), c.args);
    EXPECT_EQ(permissionBits("out.pdf"), 0400u);
    if (c.source) {
      EXPECT_EQ(recordedInput(), "");
      EXPECT_EQ(readFile("out.typ"), doc);
      EXPECT_EQ(permissionBits("out.typ"), 0600u);
    } else {
      EXPECT_EQ(recordedInput(), doc);
      EXPECT_FALSE(exists("out.typ"));
    }
  }
}

TEST_F(OutputTest, BigDocumentArrivesWhole) {
  installFake();
  const std::string doc = bigDocument();
  const Result<OutputResult> result = produce(doc);
  ASSERT_OK(result);
  // Compared outside EXPECT_EQ so that a mismatch does not print a mebibyte of binary data.
  EXPECT_TRUE(recordedInput() == doc);
}

// The child shuts its input with most of the document unsent, so the writer meets a broken pipe.
// That alone must not fail the run; the exit status and the PDF decide.
TEST_F(OutputTest, ChildClosingItsInputEarlyIsNoFailure) {
  installFake("closein");
  const Result<OutputResult> result = produce(bigDocument());
  ASSERT_OK(result);
  EXPECT_EQ(result->pdfPath, "out.pdf");
}

// A number is free only if neither its .pdf nor its .typ exists, even when no source is to be
// written. With out.pdf, out_1.pdf and out_2.typ present, the first three numbers are each half
// taken, so the answer is out_3.pdf.
TEST_F(OutputTest, FreePairReplacesNothing) {
  installFake();
  struct Case {
    std::vector<std::string> files;
    std::vector<std::string> danglingLinks;
    std::string pdf;
  };
  const Case cases[] = {
      {{}, {}, "out.pdf"},
      {{"out.pdf"}, {}, "out_1.pdf"},
      {{"out.typ"}, {}, "out_1.pdf"},
      {{"out.pdf", "out_1.pdf", "out_2.typ"}, {}, "out_3.pdf"},
      {{}, {"out.typ"}, "out_1.pdf"},
      {{}, {"out.pdf"}, "out_1.pdf"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pdf + " case " + std::to_string(n));
    testutil::ScopedCwd fresh(makeDir(runs_ / ("case" + std::to_string(n++))));
    for (const std::string& f : c.files) testutil::writeFile(f, "earlier " + f);
    // A check that follows links would report these names as absent. They must count as taken, and
    // "gone" must not come into being through them.
    for (const std::string& l : c.danglingLinks) fs::create_symlink("gone", l);

    const Result<OutputResult> result = produce("doc");
    ASSERT_OK(result);
    EXPECT_EQ(result->pdfPath, c.pdf);
    for (const std::string& f : c.files) EXPECT_EQ(readFile(f), "earlier " + f);
    EXPECT_FALSE(exists("gone"));
  }
}

// Opening out.typ for writing would create the link's target. The name is passed over instead, and
// the source and the PDF move on to out_1 together.
TEST_F(OutputTest, SourceIsNeverWrittenThroughALink) {
  installFake();
  fs::create_symlink("target", "out.typ");
  const Result<OutputResult> result = produce("doc", true);
  ASSERT_OK(result);
  EXPECT_EQ(result->pdfPath, "out_1.pdf");
  EXPECT_EQ(readFile("out_1.typ"), "doc");
  EXPECT_FALSE(exists("target"));
}

// A numbered suffix only makes the name longer, so every candidate fails with an error other than
// "not found". A search that took such errors for taken names would never end.
TEST_F(OutputTest, SearchEndsWhenQueriesKeepFailing) {
  installFake();
  const std::string base(300, 'n');  // too long a name for any file system
  const Result<OutputResult> result = produce("doc", false, "", base);
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error().message,
            "не удалось выбрать имя для результата: lstat " + base +
                ".pdf: File name too long");
  // No record of arguments means the typesetter was not started.
  EXPECT_FALSE(exists(runs_.rec("args")));
}

// The cases share one directory. The last one still expects out.pdf, so the failures before it
// must not leave a file that occupies the name.
TEST_F(OutputTest, TypesetterFailures) {
  struct Case {
    std::string mode;
    std::string error;
  };
  const Case cases[] = {
      {"exit=3", "exit status 3"},
      {"exit=255", "exit status 255"},
      {"signal=9", "signal: killed"},
      {"signal=15", "signal: terminated"},
      {"nopdf", "typst завершился успешно, но файл out.pdf не создан"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    installFake(c.mode);
    // The child may end with most of this document unread; the broken pipe must not hide the exit
    // status or the signal in the message.
    const Result<OutputResult> result = produce(bigDocument());
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().message, c.error);
  }
}

TEST_F(OutputTest, LinkInPlaceOfThePdfIsAnError) {
  // The link replaces the placeholder; its target must keep its mode.
  testutil::writeFile(runs_ / "target", "x", 0644);
  // The slash binds tighter than the plus, so the path is joined first and then appended to the
  // mode.
  installFake("pdflink=" + runs_ / "target");
  const Result<OutputResult> result = produce("doc");
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error().message,
            "файл out.pdf подменен: это не обычный файл, права не изменены");
  // chmod follows links, so setting the PDF's mode without a check would have turned this into
  // 0400.
  EXPECT_EQ(permissionBits(runs_ / "target"), 0644u);
}

TEST_F(OutputTest, MissingTypesetterKeepsTheSource) {
  // Unset, empty, and set to a directory without a typesetter: all three must give the same
  // message.
  const std::optional<std::string> paths[] = {std::nullopt, "", bin_};
  int n = 0;
  for (const std::optional<std::string>& path : paths) {
    SCOPED_TRACE(path.value_or("(unset)"));
    testutil::ScopedCwd fresh(makeDir(runs_ / ("case" + std::to_string(n++))));
    testutil::ScopedEnv env("PATH", path);
    const Result<OutputResult> result = produce("doc", true);
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().message, kNotFound);
    EXPECT_EQ(readFile("out.typ"), "doc");
  }
}

// Both files are executable, so the search accepts them and the failure comes only from exec. The
// first must not be handed to a shell, as execvp would do; in the second the missing file is the
// interpreter, though the message names the script.
TEST_F(OutputTest, TypesetterThatCannotStart) {
  const struct {
    const char* content;
    const char* cause;
  } cases[] = {
      {"not a program\n", "Exec format error"},
      {"#!/nonexistent/interpreter\n", "No such file or directory"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.content);
    testutil::writeFile(bin_ + "/typst", c.content, 0755);
    const Result<OutputResult> result = produce("doc");
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().message,
              "fork/exec " + bin_ + "/typst: " + c.cause);
  }
}

// The program is started by its full path, but it must see the plain name it was looked up by.
TEST_F(OutputTest, ArgumentZeroIsTheBareName) {
  installFake();
  ASSERT_OK(produce("doc", false, "f"));
  EXPECT_EQ(readFile(runs_.rec("argv0")), "typst");
  EXPECT_EQ(recordedArgs(), (std::vector<std::string>{"compile", "-", "out.pdf",
                                                      "--font-path", "f"}));
}

TEST_F(OutputTest, FindingTheTypesetter) {
  const std::string rel = makeDir(work_ + "/rel");
  const std::string other = makeDir(runs_ / "other");
  const std::string linked = makeDir(runs_ / "linked");
  const std::string empty = makeDir(runs_ / "empty");
  const std::string dirOnly = makeDir(runs_ / "dironly");
  const std::string plain = makeDir(runs_ / "plain");
  // Copies: each is a file of its own.
  testutil::installFakeTypst(rel);
  // The current directory gets a copy too, so that an empty entry in the search path finds
  // something and the refusal is really put to the test.
  testutil::installFakeTypst(work_);
  testutil::installFakeTypst(other);
  fs::create_symlink(rel + "/typst", linked + "/typst");
  // A directory named typst, and below it a file without the execute bit: the search must pass
  // over both.
  makeDir(dirOnly + "/typst");
  testutil::writeFile(plain + "/typst", "#!/bin/sh\n", 0644);

  struct Case {
    std::string searchPath;
    std::string found;  // or the error
  };
  // A match through a relative entry is not run by itself. It is accepted only if the first
  // absolute match is the same file, and the absolute path is then returned. In "rel:" + other +
  // ":" + rel that first match is a different copy, so the result is an error although the later
  // entry would fit.
  const Case cases[] = {
      {"", kNotFound},
      {empty, kNotFound},
      {dirOnly + ":" + plain, kNotFound},
      {dirOnly + ":" + plain + ":" + other, other + "/typst"},
      {other + ":rel", other + "/typst"},
      {"rel", kRelative},
      {":" + other, kRelative},  // the empty entry is the current directory
      {empty + "::" + empty, kRelative},
      {"rel:" + other, kRelative},
      // The same file through an absolute entry may run.
      {"rel:" + rel, rel + "/typst"},
      {"rel:" + empty + ":" + rel + "/", rel + "/typst"},
      {"rel:" + linked, linked + "/typst"},
      // Only the first absolute match counts.
      {"rel:" + other + ":" + rel, kRelative},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.searchPath);
    const Result<std::string> found =
        platform::findProgramOn("typst", c.searchPath);
    EXPECT_EQ(found.ok() ? found.value() : found.error().message, c.found);
  }
}

// The form changes between 65535 and 65536; larger values are written in hexadecimal without
// padding, hence 0x10000.
TEST(ExitStatusText, DecimalThenHexadecimal) {
  const std::pair<std::uint32_t, std::string> cases[] = {
      {1, "exit status 1"},
      {255, "exit status 255"},
      {65535, "exit status 65535"},
      {65536, "exit status 0x10000"},
      {0xc0000005, "exit status 0xc0000005"},
      {0xffffffff, "exit status 0xffffffff"},
  };
  for (const auto& [status, text] : cases)
    EXPECT_EQ(exitStatusText(status), text);
}

}  // namespace
}  // namespace codebook
