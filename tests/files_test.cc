#include "platform/files.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "test_util.h"

namespace {

namespace fs = std::filesystem;
using platform::PathState;

using FilesTest = testutil::InScratchDir;

TEST_F(FilesTest, QueryTellsMissingFromTakenFromUnknown) {
  testutil::writeFile("file", "x");
  fs::create_directory("dir");
  fs::create_symlink("gone", "dangling");
  fs::create_symlink("loop", "loop");
  const std::string longName(300, 'n');
  struct Case {
    std::string path;
    PathState state;
    std::string error;
  };
  const Case cases[] = {
      {"missing", PathState::Missing, ""},
      {"nodir/missing", PathState::Missing, ""},
      {"file/below", PathState::Missing, ""},  // a file where a directory goes
      {"file", PathState::Exists, ""},
      {"dir", PathState::Exists, ""},
      {"dangling", PathState::Exists, ""},
      {"loop", PathState::Exists, ""},
      {"loop/x", PathState::QueryFailed,
       "lstat loop/x: Too many levels of symbolic links"},
      {longName, PathState::QueryFailed,
       "lstat " + longName + ": File name too long"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const platform::PathQuery query = platform::queryPath(c.path);
    EXPECT_EQ(query.state, c.state);
    EXPECT_EQ(query.error, c.error);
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
  struct Case {
    std::string path;
    std::string error;
  };
  const Case cases[] = {
      {"file", "open file: File exists"},
      {"dangling", "open dangling: File exists"},
      {"nodir/new", "open nodir/new: No such file or directory"},
  };
  for (const Case& c : cases) {
    const Status status = platform::createNewFile(c.path, "doc");
    ASSERT_FALSE(status.ok()) << c.path;
    EXPECT_EQ(status.error().message, c.error);
  }
  EXPECT_EQ(testutil::readFile("file"), "earlier");
  EXPECT_FALSE(testutil::exists("target"));
}

// Past the file-size limit the write must fail with a message instead of the
// signal ending the program. Tried in a child so the limit stays there.
TEST_F(FilesTest, FileSizeLimitIsAWriteError) {
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    const rlimit limit{4, 4};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    const Status status = platform::createNewFile("big", "more than four");
    const bool asExpected =
        !status.ok() && status.error().message == "write big: File too large";
    ::_exit(asExpected ? 0 : 1);
  }
  int wstatus;
  ASSERT_EQ(::waitpid(pid, &wstatus, 0), pid);
  ASSERT_TRUE(WIFEXITED(wstatus)) << "signal " << WTERMSIG(wstatus);
  EXPECT_EQ(WEXITSTATUS(wstatus), 0);
}

TEST_F(FilesTest, MakeReadOnly) {
  testutil::writeFile("file", "x", 0644);
  ASSERT_OK(platform::makeReadOnly("file"));
  EXPECT_EQ(testutil::permissionBits("file"), 0400u);
  const Status missing = platform::makeReadOnly("missing");
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error().message,
            "chmod missing: No such file or directory");
}

}  // namespace
