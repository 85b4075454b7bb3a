/*
 * Checks the platform layer's file operations against a real file system: looking up a path,
 * creating a new file, making one read-only and removing one the run created. The tests work on
 * relative names, and compare both the returned state or error text and what is on disk
 * afterwards. For the removal tests, a file's identity is taken when it is created and handed back
 * with its path, so that a name which has since changed hands can be told apart.
 */
#include "src/platform/files.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <utility>

#include "src/platform/system_error.h"
#include "tests/test_util.h"

namespace codebook {
namespace {

namespace fs = std::filesystem;
// What queryPath says about a path.
enum class PathState { kMissing, kExists, kQueryFailed };

using FilesTest = testutil::InScratchDir;

TEST_F(FilesTest, QueryTellsMissingFromTakenFromUnknown) {
  testutil::writeFile("file", "x");
  fs::create_directory("dir");
  // The first argument is what the link points to. Nothing is named "gone", yet the name
  // "dangling" is taken, because lstat looks at the link itself.
  fs::create_symlink("gone", "dangling");
  // A link to itself: lstat of "loop" sees just the link, but "loop/x" has to follow it and fails.
  fs::create_symlink("loop", "loop");
  // Longer than the 255 bytes that Linux file systems usually allow for one name.
  const std::string longName(300, 'n');
  struct Case {
    std::string path;
    PathState state;
    std::string error;
  };
  const Case cases[] = {
      {"missing", PathState::kMissing, ""},
      {"nodir/missing", PathState::kMissing, ""},
      {"file/below", PathState::kMissing, ""},  // a file where a directory goes
      {"file", PathState::kExists, ""},
      {"dir", PathState::kExists, ""},
      {"dangling", PathState::kExists, ""},
      {"loop", PathState::kExists, ""},
      {"loop/x", PathState::kQueryFailed,
       "lstat loop/x: Too many levels of symbolic links"},
      {longName, PathState::kQueryFailed,
       "lstat " + longName + ": File name too long"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const Result<bool> taken = platform::queryPath(c.path);
    // Failure is tested first, since there is a bool to read only when the query succeeded.
    EXPECT_EQ(!taken   ? PathState::kQueryFailed
              : *taken ? PathState::kExists
                       : PathState::kMissing,
              c.state);
    EXPECT_EQ(taken ? "" : taken.error().message, c.error);
  }
}

TEST_F(FilesTest, NewFileIsPrivateAndWhole) {
  const std::string data(300000, 'z');
  ASSERT_OK(platform::createNewFile("new", data));
  EXPECT_EQ(testutil::readFile("new"), data);
  EXPECT_EQ(testutil::permissionBits("new"), 0600u);
}

TEST_F(FilesTest, NewFileRefusesWhatIsThere) {
  testutil::writeFile("file", "earlier");
  fs::create_symlink("target", "dangling");
  for (const char* taken : {"file", "dangling"}) {
    const Result<platform::NewFile> created =
        platform::createNewFile(taken, "doc");
    // A taken name is a successful result with its own value, which a caller can tell from a real
    // failure such as the missing directory below.
    ASSERT_TRUE(created.ok()) << created.error().message;
    EXPECT_EQ(*created, platform::NewFile::kTaken) << taken;
  }
  const Result<platform::NewFile> nodir =
      platform::createNewFile("nodir/new", "doc");
  ASSERT_FALSE(nodir.ok());
  EXPECT_EQ(nodir.error().message, "open nodir/new: No such file or directory");
  EXPECT_EQ(testutil::readFile("file"), "earlier");
  // Opening with O_CREAT but without O_EXCL would follow the dangling link and create its target.
  EXPECT_FALSE(testutil::exists("target"));
}

// Whatever the umask, the owner can read and write the new file.
TEST_F(FilesTest, NewFileModeIgnoresTheUmask) {
  // This umask strips all permission bits from a mode given to open, so 0600 can't come from that
  // argument alone.
  const mode_t old = ::umask(0777);
  // The umask belongs to the whole process, so the old one is restored before a failed assertion
  // can leave the test.
  const Result<platform::NewFile> created = platform::createNewFile("new", "x");
  ::umask(old);
  ASSERT_TRUE(created.ok()) << created.error().message;
  EXPECT_EQ(testutil::permissionBits("new"), 0600u);
}

// The codes on which queryPath tells a free name from a failed look; the
// messages of failed calls stay the system's words.
TEST_F(FilesTest, CodesThatMeanNothingIsThere) {
  // ENOTDIR counts too: it is what a path like "file/below" gives when "file" is a regular file.
  for (const int code : {ENOENT, ENOTDIR}) {
    EXPECT_TRUE(platform::meansNothingThere(code)) << code;
  }
  for (const int code : {EACCES, ELOOP, ENAMETOOLONG, EIO}) {
    EXPECT_FALSE(platform::meansNothingThere(code)) << code;
  }
  EXPECT_EQ(platform::errorFromCode("open", "missing.typ", ENOENT).message,
            "open missing.typ: No such file or directory");
}

TEST_F(FilesTest, FileSizeLimitIsAWriteError) {
  // The limit is set in a child because lowering the hard limit can't be undone without privileges
  // and would hit later tests.
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    const rlimit limit{4, 4};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    const Result<platform::NewFile> status =
        platform::createNewFile("big", "more than four");
    // The parent would not see a test failure recorded in the child, so the verdict travels as the
    // exit status.
    const bool asExpected =
        !status.ok() && status.error().message == "write big: File too large";
    ::_exit(asExpected ? 0 : 1);
  }
  int wstatus;
  ASSERT_EQ(::waitpid(pid, &wstatus, 0), pid);
  // Writing past the limit also raises SIGXFSZ, which kills the process by default; such a death
  // is reported here apart from a wrong message.
  ASSERT_TRUE(WIFEXITED(wstatus)) << "signal " << WTERMSIG(wstatus);
  EXPECT_EQ(WEXITSTATUS(wstatus), 0);
}

TEST_F(FilesTest, MakeReadOnlyTouchesOnlyARegularFile) {
  testutil::writeFile("file", "ok", 0644);
  // The check reads what it asks for, here both ends.
  testutil::writeFile("long", "ok" + std::string(3 * 1024, 'x') + "ok", 0644);
  // Three bytes, so the last two are "k?": the start passes the check, the end does not, and the
  // mode must stay as it was.
  testutil::writeFile("refused", "ok?", 0644);
  testutil::writeFile("empty", "", 0600);
  testutil::writeFile("target", "ok", 0644);
  fs::create_symlink("target", "link");
  // The umask affects the mode it gets here, so the loop sets 0755 before comparing.
  fs::create_directory("dir");
  struct Case {
    std::string path;
    platform::FileState state;
    unsigned mode;  // afterwards
  };
  const Case cases[] = {
      {"file", platform::FileState::kProtected, 0400},
      {"long", platform::FileState::kProtected, 0400},
      {"refused", platform::FileState::kRefused, 0644},
      {"empty", platform::FileState::kEmpty, 0600},
      {"link", platform::FileState::kNotRegular, 0644},  // of the target
      {"dir", platform::FileState::kNotRegular, 0755},
      {"missing", platform::FileState::kMissing, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    ::chmod("dir", 0755);
    const Result<platform::ProtectResult> made = platform::makeReadOnly(
        c.path,
        [](std::uint64_t size, const platform::ReadAt& read) -> Result<bool> {
          TRY_ASSIGN(start, read(0, 2));
          // The size is unsigned, so this needs at least two bytes; for "file", exactly two long,
          // the offset is 0.
          TRY_ASSIGN(end, read(size - 2, 2));
          // Reading at the very end must give empty data, not an error.
          TRY_ASSIGN(past, read(size, 2));
          return start == "ok" && end == "ok" && past.empty();
        });
    ASSERT_OK(made);
    EXPECT_EQ(made->state, c.state);
    EXPECT_FALSE(made->chmodError);
    // Zero marks the case with no file whose mode could be read.
    if (c.mode != 0) {
      EXPECT_EQ(testutil::permissionBits(c.path == "link" ? "target" : c.path),
                c.mode);
    }
  }
  // Unlike queryPath, which reports this path as missing, opening it is an error.
  const Result<platform::ProtectResult> deep =
      platform::makeReadOnly("file/below", {});
  ASSERT_FALSE(deep.ok());
  EXPECT_EQ(deep.error().message, "open file/below: Not a directory");
}

// Creates a new file and gives its identity.
platform::FileId create(const char* path, std::string_view data) {
  // The checks below are EXPECTs because ASSERT macros need a function returning void.
  platform::FileId id;
  const Result<platform::NewFile> made =
      platform::createNewFile(path, data, &id);
  EXPECT_OK(made);
  if (made) {
    EXPECT_EQ(*made, platform::NewFile::kCreated) << path;
  }
  return id;
}

TEST_F(FilesTest, RemoveIfEmptyLeavesEverythingElse) {
  const platform::FileId empty = create("empty", "");
  const platform::FileId full = create("full", "x");
  // The link leads to an empty file with the matching identity, so only noticing the link itself
  // keeps both.
  const platform::FileId target = create("target", "");
  fs::create_symlink("target", "link");
  // Another empty file took the name of the one created.
  const platform::FileId replaced = create("replaced", "");
  testutil::writeFile("other", "");
  // Both files exist until the rename, so their inode numbers differ; deleting and recreating the
  // file could reuse the number.
  fs::rename("other", "replaced");
  const struct {
    const char* path;
    platform::FileId created;
  } cases[] = {{"empty", empty},
               {"full", full},
               {"link", target},
               {"missing", empty},
               {"replaced", replaced}};
  // Nothing is returned to check, so the outcome is judged by what remains on disk.
  for (const auto& c : cases) platform::removeIfEmpty(c.path, c.created);
  EXPECT_FALSE(testutil::exists("empty"));
  EXPECT_TRUE(testutil::exists("full"));
  EXPECT_TRUE(testutil::exists("link"));
  EXPECT_TRUE(testutil::exists("target"));
  EXPECT_TRUE(testutil::exists("replaced"));
}

// After a failure of the run's own, what it created goes whatever it holds;
// a link or a file that took the name stays.
TEST_F(FilesTest, RemoveCreatedTakesOnlyTheFileCreated) {
  // The same content that saves a file from removeIfEmpty does not save it here.
  const platform::FileId full = create("full", "x");
  const platform::FileId target = create("target", "x");
  fs::create_symlink("target", "link");
  const platform::FileId replaced = create("replaced", "x");
  testutil::writeFile("other", "y");
  fs::rename("other", "replaced");
  const std::pair<const char*, platform::FileId> cases[] = {
      {"full", full}, {"link", target}, {"replaced", replaced}};
  for (const auto& [path, id] : cases) platform::removeCreated(path, id);
  EXPECT_FALSE(testutil::exists("full"));
  EXPECT_TRUE(testutil::exists("link"));
  EXPECT_TRUE(testutil::exists("target"));
  // The "y" shows that the newcomer survived, not the file created with "x".
  EXPECT_EQ(testutil::readFile("replaced"), "y");
}

}  // namespace
}  // namespace codebook
