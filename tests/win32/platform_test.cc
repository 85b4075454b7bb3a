// The Windows platform layer on its own: text conversion, command-line
// quoting, file queries and creation, the read-only attribute, the
// typesetter lookup and the random source.
#include <gtest/gtest.h>
#include <windows.h>
// These need the types of windows.h first.
#include <aclapi.h>
#include <sddl.h>
#include <shellapi.h>

#include <algorithm>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "src/platform/console.h"
#include "src/platform/files.h"
#include "src/platform/random.h"
#include "src/platform/subprocess.h"
#include "src/platform/system_error.h"
#include "src/platform/win32.h"
#include "tests/golden.h"
#include "tests/test_util.h"

namespace codebook {
namespace {

// What queryPath says about a path.
enum class PathState { kMissing, kExists, kQueryFailed };
using platform::win32::narrow;
using platform::win32::widen;

std::vector<std::wstring> splitAgain(const std::wstring& line) {
  int count = 0;
  wchar_t** parts = CommandLineToArgvW(line.c_str(), &count);
  std::vector<std::wstring> out(parts, parts + count);
  LocalFree(parts);
  return out;
}

TEST(Win32Text, RoundTripsThroughUtf16) {
  const std::string text = "Файл \xF0\x9F\x98\x80 out.pdf";
  EXPECT_EQ(narrow(widen(text)), text);
  EXPECT_EQ(widen("Ж"), L"\u0416");
  EXPECT_EQ(narrow(widen("a\xFF")), "a\xEF\xBF\xBD");  // invalid → U+FFFD
}

// Text handed to the system in pieces never splits a surrogate pair.
TEST(Win32Text, PiecesKeepSurrogatePairsTogether) {
  using platform::win32::wholeUnits;
  const std::wstring smile = L"ab\xD83D\xDE00";
  EXPECT_EQ(wholeUnits(smile, 8), 4u);  // all of it
  EXPECT_EQ(wholeUnits(smile, 4), 4u);
  EXPECT_EQ(wholeUnits(smile, 3), 2u);  // the pair waits for the next piece
  EXPECT_EQ(wholeUnits(smile, 2), 2u);
  EXPECT_EQ(wholeUnits(L"\xD83D\xDE00", 1), 1u);  // no smaller piece there is
}

TEST(Win32CommandLine, EveryArgumentComesBackWhole) {
  const std::vector<std::wstring> tricky = {
      L"compile",
      L"-",
      L"out.pdf",
      L"",
      L"my fonts",
      L"C:\\my fonts\\",
      L"C:\\fonts\\\\",
      L"a\"b",
      L"\"",
      L"\\\"",
      L"\\\\\"\\",
      L"tab\there",
      L"new\nline",
      L"шрифты «Мои»",
      L"a b\\",
      L"\\\\server\\share dir\\x",
      L"%PATH% & | < > ^",
      L"  ",
  };
  std::vector<std::wstring> args = {L"typst"};
  args.insert(args.end(), tricky.begin(), tricky.end());
  EXPECT_EQ(splitAgain(platform::win32::commandLine(args)), args);
  for (const std::wstring& arg : tricky) {
    SCOPED_TRACE(narrow(arg));
    EXPECT_EQ(splitAgain(platform::win32::commandLine({L"typst", arg})),
              (std::vector<std::wstring>{L"typst", arg}));
  }
  EXPECT_EQ(platform::win32::commandLine({L"typst", L"compile", L"a b", L""}),
            L"typst compile \"a b\" \"\"");
}

TEST(Win32CommandLine, BatchFilesGetQuotedArgumentsOrNone) {
  using platform::win32::batchCommandLine;
  const Result<std::wstring> line = batchCommandLine(
      L"C:\\bin dir\\typst.cmd",
      {L"typst", L"compile", L"-", L"мой файл.pdf", L"--font-path",
       L"C:\\fonts & more\\", L"a^b(c)<d>|e", L"", L"x=y,z;w"});
  ASSERT_OK(line);
  EXPECT_EQ(*line,
            L"cmd.exe /d /e:on /v:off /s /c \"\"C:\\bin dir\\typst.cmd\" "
            L"compile - \"мой файл.pdf\" --font-path "
            L"\"C:\\fonts & more\\\\\" \"a^b(c)<d>|e\" \"\" \"x=y,z;w\"\"");
  for (const std::wstring bad :
       {L"a\"b", L"50%", L"%PATH%", L"hi!", L"line\nfeed", L"cr\r"}) {
    SCOPED_TRACE(narrow(bad));
    const Result<std::wstring> refused =
        batchCommandLine(L"C:\\bin\\typst.bat", {L"typst", L"compile", bad});
    ASSERT_FALSE(refused.ok());
    EXPECT_NE(refused.error().message.find(narrow(bad)), std::string::npos)
        << refused.error().message;
  }
  EXPECT_FALSE(batchCommandLine(L"C:\\100%\\typst.bat", {L"typst"}).ok());
  EXPECT_TRUE(platform::win32::isBatchFile("C:\\bin\\typst.CMD"));
  EXPECT_TRUE(platform::win32::isBatchFile("typst.bat"));
  EXPECT_FALSE(platform::win32::isBatchFile("C:\\bin\\typst.exe"));
  EXPECT_FALSE(platform::win32::isBatchFile("C:\\x.bat\\typst"));
}

using Win32FilesTest = testutil::InScratchDir;

// Whether a file's ends hold "%PDF" and "F": the read-only step's check.
// Looks at both ends of the file, as a check of the read-only step may.
Result<bool> pdfEnds(std::uint64_t size, const platform::ReadAt& read) {
  const std::size_t ends =
      static_cast<std::size_t>(std::min<std::uint64_t>(size, 1024));
  TRY_ASSIGN(start, read(0, ends));
  TRY_ASSIGN(end, read(size - ends, ends));
  return start.starts_with("%PDF") && end.ends_with("F");
}

TEST_F(Win32FilesTest, QueryTellsMissingFromTaken) {
  testutil::writeFile("file", "x");
  testutil::makeDir("dir");
  testutil::writeFile("файл.pdf", "x");
  const struct {
    std::string path;
    PathState state;
  } cases[] = {
      {"missing", PathState::kMissing},
      {"nodir\\missing", PathState::kMissing},
      {"file", PathState::kExists},
      {"dir", PathState::kExists},
      {"файл.pdf", PathState::kExists},
      {"файл.typ", PathState::kMissing},
      {tmp_ / "file", PathState::kExists},
      {tmp_ / "nodir\\missing", PathState::kMissing},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    const Result<bool> taken = platform::queryPath(c.path);
    ASSERT_OK(taken);
    EXPECT_EQ(*taken ? PathState::kExists : PathState::kMissing, c.state);
  }
  for (const DWORD code : {ERROR_FILE_NOT_FOUND, ERROR_PATH_NOT_FOUND,
                           ERROR_BAD_NETPATH, ERROR_BAD_NET_NAME}) {
    EXPECT_TRUE(platform::meansNothingThere(code)) << code;
  }
  EXPECT_FALSE(platform::meansNothingThere(DWORD{ERROR_INVALID_NAME}));
  EXPECT_FALSE(platform::meansNothingThere(DWORD{ERROR_ACCESS_DENIED}));
  const Result<bool> bad = platform::queryPath("a\"b.pdf");
  ASSERT_FALSE(bad.ok());
  EXPECT_EQ(bad.error().message.rfind("GetFileAttributes a\"b.pdf: ", 0), 0u)
      << bad.error().message;
}

TEST_F(Win32FilesTest, SourceIsCreatedNewAndWritable) {
  const Result<platform::NewFile> created =
      platform::createNewFile("новый.typ", "doc");
  ASSERT_OK(created);
  EXPECT_EQ(*created, platform::NewFile::kCreated);
  EXPECT_EQ(testutil::readFile("новый.typ"), "doc");
  EXPECT_FALSE(testutil::isReadOnly("новый.typ"));
  const Result<platform::NewFile> again =
      platform::createNewFile("новый.typ", "other");
  ASSERT_TRUE(again.ok()) << again.error().message;
  EXPECT_EQ(*again, platform::NewFile::kTaken);
  EXPECT_EQ(testutil::readFile("новый.typ"), "doc");
  EXPECT_FALSE(platform::createNewFile("nodir\\x.typ", "doc").ok());
}

// The descriptor a file carries, read back from the file system: whether
// its access list is protected from the folder's, and its entries as
// "type mask SID".
struct ReadBack {
  bool found = false;
  bool isProtected = false;
  std::vector<std::wstring> entries;
};

ReadBack readSecurity(const std::wstring& path) {
  ReadBack out;
  PACL dacl = nullptr;
  PSECURITY_DESCRIPTOR sd = nullptr;
  if (::GetNamedSecurityInfoW(path.c_str(), SE_FILE_OBJECT,
                              DACL_SECURITY_INFORMATION, nullptr, nullptr,
                              &dacl, nullptr, &sd) != ERROR_SUCCESS) {
    return out;
  }
  out.found = dacl != nullptr;
  SECURITY_DESCRIPTOR_CONTROL control = 0;
  DWORD revision = 0;
  ::GetSecurityDescriptorControl(sd, &control, &revision);
  out.isProtected = (control & SE_DACL_PROTECTED) != 0;
  for (DWORD i = 0; dacl != nullptr && i < dacl->AceCount; ++i) {
    void* ace = nullptr;
    if (!::GetAce(dacl, i, &ace)) continue;
    const auto* allowed = static_cast<ACCESS_ALLOWED_ACE*>(ace);
    wchar_t* sid = nullptr;
    ::ConvertSidToStringSidW(const_cast<DWORD*>(&allowed->SidStart), &sid);
    wchar_t mask[16];
    swprintf(mask, 16, L"%lx", static_cast<unsigned long>(allowed->Mask));
    out.entries.push_back(std::to_wstring(allowed->Header.AceType) + L" " +
                          mask + L" " + (sid ? sid : L"?"));
    if (sid != nullptr) ::LocalFree(sid);
  }
  ::LocalFree(sd);
  return out;
}

bool grantsEveryone(const ReadBack& security) {
  for (const std::wstring& entry : security.entries) {
    if (entry.ends_with(L" S-1-1-0")) return true;
  }
  return false;
}

// Wine keeps no access list of a file's own: it turns the one it is given
// into the file's Unix mode, and reads back a list made from that mode
// (SYSTEM and the owner, and Everyone for the bits of others).
bool underWine() {
  return ::GetProcAddress(::GetModuleHandleW(L"ntdll.dll"),
                          "wine_get_version") != nullptr;
}

// Both files of a run carry one entry from the start: full access for the
// user who ran it, nothing inherited from the folder, so that a folder
// open to others does not open the codes to them.
TEST_F(Win32FilesTest, NewFilesAreTheCurrentUsersOnly) {
  const Result<std::wstring> user = platform::win32::currentUserSid();
  ASSERT_OK(user);
  const std::wstring only = L"0 1f01ff " + *user;  // allowed, FILE_ALL_ACCESS
  // Under Wine: a list made from mode 0600, and from 0400 once read-only.
  const std::vector<std::wstring> expected =
      underWine() ? std::vector<std::wstring>{L"0 1f01ff S-1-5-18", only}
                  : std::vector<std::wstring>{only};
  const std::vector<std::wstring> expectedReadOnly =
      underWine() ? std::vector<std::wstring>{L"0 1f01ff S-1-5-18",
                                              L"0 1e00a9 " + *user}
                  : std::vector<std::wstring>{only};

  // The folder lets everyone in, as a shared folder would, and passes that
  // on to whatever is created in it with the default security.
  PSECURITY_DESCRIPTOR open = nullptr;
  ASSERT_TRUE(::ConvertStringSecurityDescriptorToSecurityDescriptorW(
      L"D:P(A;OICI;FA;;;WD)", SDDL_REVISION_1, &open, nullptr));
  SECURITY_ATTRIBUTES shared{sizeof shared, open, FALSE};
  ASSERT_TRUE(::CreateDirectoryW(L"shared", &shared));
  ::LocalFree(open);
  EXPECT_TRUE(grantsEveryone(readSecurity(L"shared")));
  testutil::writeFile("shared\\plain.txt", "x");
  const ReadBack plain = readSecurity(L"shared\\plain.txt");
  ASSERT_TRUE(plain.found);
  EXPECT_TRUE(grantsEveryone(plain));

  for (const char* path : {"shared\\out.typ", "shared\\out.pdf"}) {
    SCOPED_TRACE(path);
    ASSERT_EQ(*platform::createNewFile(path, "doc"),
              platform::NewFile::kCreated);
    const ReadBack file = readSecurity(widen(path));
    ASSERT_TRUE(file.found);
    EXPECT_TRUE(file.isProtected || underWine());
    EXPECT_EQ(file.entries, expected);
    EXPECT_EQ(testutil::readFile(path), "doc");
  }
  // The read-only step keeps the list and adds the attribute.
  ASSERT_OK(platform::makeReadOnly("shared\\out.pdf",
                                   [](std::uint64_t, const platform::ReadAt&)
                                       -> Result<bool> { return true; }));
  EXPECT_TRUE(testutil::isReadOnly("shared\\out.pdf"));
  EXPECT_EQ(readSecurity(L"shared\\out.pdf").entries, expectedReadOnly);
}

TEST_F(Win32FilesTest, ReadOnlyAttribute) {
  testutil::writeFile("out.pdf", "%PDF");
  testutil::writeFile("empty.pdf", "");
  EXPECT_FALSE(testutil::isReadOnly("out.pdf"));
  const Result<platform::ProtectResult> made =
      platform::makeReadOnly("out.pdf", pdfEnds);
  ASSERT_OK(made);
  EXPECT_EQ(made->state, platform::FileState::kProtected);
  EXPECT_FALSE(made->chmodError);
  EXPECT_TRUE(testutil::isReadOnly("out.pdf"));
  EXPECT_EQ(testutil::readFile("out.pdf"), "%PDF");

  // What fails the check stays writable; the check sees both ends of a
  // file larger than it reads.
  testutil::writeFile("lie.pdf", "%PDF" + std::string(5000, 'x'));
  testutil::writeFile("long.pdf", "%PDF" + std::string(5000, 'x') + "F");
  const Result<platform::ProtectResult> lie =
      platform::makeReadOnly("lie.pdf", pdfEnds);
  ASSERT_OK(lie);
  EXPECT_EQ(lie->state, platform::FileState::kRefused);
  EXPECT_FALSE(testutil::isReadOnly("lie.pdf"));
  const Result<platform::ProtectResult> longer =
      platform::makeReadOnly("long.pdf", pdfEnds);
  ASSERT_OK(longer);
  EXPECT_EQ(longer->state, platform::FileState::kProtected);
  EXPECT_TRUE(testutil::isReadOnly("long.pdf"));

  const Result<platform::ProtectResult> empty =
      platform::makeReadOnly("empty.pdf", pdfEnds);
  ASSERT_TRUE(empty.ok()) << empty.error().message;
  EXPECT_EQ(empty->state, platform::FileState::kEmpty);
  EXPECT_FALSE(testutil::isReadOnly("empty.pdf"));
  const Result<platform::ProtectResult> missing =
      platform::makeReadOnly("gone.pdf", pdfEnds);
  ASSERT_TRUE(missing.ok()) << missing.error().message;
  EXPECT_EQ(missing->state, platform::FileState::kMissing);

  // A directory (a reparse point is refused the same way) is no PDF.
  ASSERT_TRUE(::CreateDirectoryW(L"dir.pdf", nullptr));
  const Result<platform::ProtectResult> dir =
      platform::makeReadOnly("dir.pdf", pdfEnds);
  ASSERT_TRUE(dir.ok()) << dir.error().message;
  EXPECT_EQ(dir->state, platform::FileState::kNotRegular);
}

// The read-only step opens a link as itself: its target keeps its
// attributes.
TEST_F(Win32FilesTest, ReadOnlyStepDoesNotFollowALink) {
  testutil::writeFile("target.pdf", "%PDF");
  if (!::CreateSymbolicLinkW(L"link.pdf", L"target.pdf", 0)) {
    GTEST_SKIP() << "no symbolic links here: " << ::GetLastError();
  }
  const Result<platform::ProtectResult> made =
      platform::makeReadOnly("link.pdf", pdfEnds);
  ASSERT_TRUE(made.ok()) << made.error().message;
  // Windows reports the link as what it is; Wine cannot open a link as
  // itself and reports nothing there. Both end the run, neither protects
  // the target.
  EXPECT_TRUE(made->state == platform::FileState::kNotRegular ||
              made->state == platform::FileState::kMissing);
  EXPECT_FALSE(testutil::isReadOnly("target.pdf"));
}

TEST_F(Win32FilesTest, RemoveIfEmptyLeavesEverythingElse) {
  platform::FileId empty, full, replaced;
  ASSERT_OK(platform::createNewFile("empty.pdf", "", &empty));
  ASSERT_OK(platform::createNewFile("full.pdf", "%PDF", &full));
  // Another empty file took the name of the one created.
  ASSERT_OK(platform::createNewFile("replaced.pdf", "", &replaced));
  testutil::writeFile("other.pdf", "");
  ASSERT_TRUE(
      ::MoveFileExW(L"other.pdf", L"replaced.pdf", MOVEFILE_REPLACE_EXISTING));
  platform::removeIfEmpty("empty.pdf", empty);
  platform::removeIfEmpty("full.pdf", full);
  platform::removeIfEmpty("gone.pdf", empty);
  platform::removeIfEmpty("replaced.pdf", replaced);
  EXPECT_EQ(::GetFileAttributesW(L"empty.pdf"), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(testutil::readFile("full.pdf"), "%PDF");
  EXPECT_NE(::GetFileAttributesW(L"replaced.pdf"), INVALID_FILE_ATTRIBUTES);
}

// Nobody would learn the PDF's name from a message that was not written.
TEST(Win32Console, StdoutFailureIsAnError) {
  const HANDLE saved = ::GetStdHandle(STD_OUTPUT_HANDLE);
  ::SetStdHandle(STD_OUTPUT_HANDLE, INVALID_HANDLE_VALUE);
  const Status written = platform::writeStdout("Файл сохранен\n");
  ::SetStdHandle(STD_OUTPUT_HANDLE, saved);
  ASSERT_FALSE(written.ok());
  EXPECT_EQ(written.error().message.rfind("write stdout: ", 0), 0u)
      << written.error().message;
}

TEST_F(Win32FilesTest, OverSizeTemplateIsRefused) {
  // Sparse would be quicker, but a plain file past the limit is what a user
  // can make by mistake.
  testutil::writeFile("big.typ",
                      std::string(platform::kMaxTemplateBytes + 1, 'x'));
  const Result<std::string> read = platform::readFile("big.typ");
  ASSERT_FALSE(read.ok());
  EXPECT_EQ(read.error().message, "шаблон big.typ больше предела в 16 МиБ");
  testutil::makeDir("папка");
  for (const std::string path : {"NUL", "папка"}) {
    const Result<std::string> refused = platform::readFile(path);
    ASSERT_FALSE(refused.ok()) << path;
    EXPECT_EQ(refused.error().message,
              "шаблон " + path + " не является обычным файлом или каналом");
  }
}

TEST_F(Win32FilesTest, ReadsWholeFilesWithUnicodeNames) {
  std::string big(300000, 'x');
  big[299999] = 'y';
  testutil::writeFile("шаблон.typ", big);
  const Result<std::string> read = platform::readFile("шаблон.typ");
  ASSERT_OK(read);
  EXPECT_TRUE(*read == big);
  const Result<std::string> missing = platform::readFile("нет.typ");
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error().message.rfind("open нет.typ: ", 0), 0u);
  EXPECT_GT(missing.error().message.size(),
            std::string("open нет.typ: ").size());
}

TEST_F(Win32FilesTest, FindingTheTypesetter) {
  const std::string bin = tmp_ / "bin";
  const std::string other = tmp_ / "other";
  const std::string rel = tmp_ / "rel";
  const std::string empty = tmp_ / "empty";
  const std::string dirOnly = tmp_ / "dironly";
  const std::string batch = tmp_ / "batch";
  const std::string upper = tmp_ / "upper";
  for (const std::string& dir : {bin, other, rel, empty, dirOnly, batch, upper})
    testutil::makeDir(dir);
  testutil::writeFile(bin + "\\typst.exe", "");
  testutil::writeFile(other + "\\typst.exe", "");
  testutil::writeFile(rel + "\\typst.exe", "");
  testutil::makeDir(dirOnly + "\\typst.exe");
  testutil::writeFile(batch + "\\typst.cmd", "");
  testutil::writeFile(batch + "\\typst.txt", "");
  testutil::writeFile(upper + "\\typst.COM", "");

  using platform::win32::findProgramWith;
  const struct {
    std::string searchPath;
    std::string pathExt;
    std::string found;  // or the error
  } cases[] = {
      {"", "", kNotFound},
      {empty, "", kNotFound},
      {dirOnly, "", kNotFound},
      {dirOnly + ";" + bin, "", bin + "\\typst.exe"},
      {empty + ";;" + bin + "\\", "", bin + "\\typst.exe"},
      {"\"" + bin + "\"", "", bin + "\\typst.exe"},
      {batch, "", batch + "\\typst.cmd"},
      {batch, ".EXE;.COM", kNotFound},
      {batch, ".TXT;.CMD", batch + "\\typst.txt"},
      {batch, "txt", batch + "\\typst.txt"},
      {upper + ";" + bin, "", upper + "\\typst.com"},
      {upper + ";" + bin, ".exe;.com", upper + "\\typst.com"},
      {bin + ";rel", "", bin + "\\typst.exe"},
      {"rel", "", kRelative},
      {"rel;" + bin, "", kRelative},
      {"rel;" + rel, "", rel + "\\typst.exe"},
      {"rel;" + empty + ";" + rel + "\\", "", rel + "\\typst.exe"},
      {"rel;" + other + ";" + rel, "", kRelative},
      {".\\rel;" + tmp_.path() + "\\.\\rel", "",
       tmp_.path() + "\\.\\rel\\typst.exe"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.searchPath + " with " + c.pathExt);
    const Result<std::string> found =
        findProgramWith("typst", c.searchPath, c.pathExt);
    EXPECT_EQ(found.ok() ? found.value() : found.error().message, c.found);
  }

  // A match in the current directory is refused unless the first absolute
  // match is the same file.
  testutil::ScopedCwd inRel(rel);
  EXPECT_EQ(findProgramWith("typst", bin, "").error().message, kRelative);
  EXPECT_EQ(findProgramWith("typst", "", "").error().message, kRelative);
  EXPECT_EQ(findProgramWith("typst", empty + ";" + rel, "").value(),
            rel + "\\typst.exe");
  EXPECT_EQ(findProgramWith("typst", empty, ".cmd").error().message, kNotFound);
}

TEST(Win32Random, FillsTheWholeSpan) {
  std::set<unsigned> seen;
  std::uint8_t out[128] = {};
  ASSERT_OK(platform::secureRandomFill(out));
  for (int i = 0; i < 128; i += 2) seen.insert(out[i] * 256u + out[i + 1]);
  EXPECT_GT(seen.size(), 50u);
  platform::wipe(out);
  for (const std::uint8_t b : out) EXPECT_EQ(b, 0);
}

}  // namespace
}  // namespace codebook
