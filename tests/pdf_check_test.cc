// The program's check of a finished PDF (a header, a startxref that points
// at a cross-reference table or stream inside the file, %%EOF) passes what
// every Typst release the README names writes: the same run through the
// program on each bundled release, in both argument forms.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/test_util.h"

namespace codebook {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

TEST(PdfCheck, EveryTypstReleasePasses) {
  const fs::path bundled = fs::path(CODEBOOK_SOURCE_DIR) / "tools" / "typst";
  const struct {
    std::string release;
    fs::path dir;
  } releases[] = {
      {"0.11", bundled / "releases" / "0.11"},
      {"0.12", bundled / "releases" / "0.12"},
      {"0.13", bundled / "releases" / "0.13"},
      {"0.14", bundled},
  };
  for (const auto& r : releases) {
    SCOPED_TRACE(r.release);
    ASSERT_TRUE(fs::exists(r.dir / "node_modules"))
        << "Typst " << r.release
        << " is not installed: run tools/ensure-typst --releases";
    for (const bool source : {false, true}) {
      testutil::TempDir dir;
      fs::copy_file(fs::path(CODEBOOK_SOURCE_DIR) / "dravelinA7.typ",
                    dir / "dravelinA7.typ");
      std::vector<std::string> args = {CODEBOOK_BIN, "-count", "20"};
      if (source) args.push_back("-source");
      const auto run = testutil::runProcess(
          args, dir.path(),
          {{"PATH", r.dir.string() + ":/usr/local/bin:/usr/bin:/bin"}});
      EXPECT_EQ(run.exitStatus, 0) << run.err;
      EXPECT_EQ(run.out, "Файл сохранен под именем out.pdf\n");
      EXPECT_EQ(testutil::permissionBits(dir / "out.pdf"), 0400u);
    }
  }
}

}  // namespace
}  // namespace codebook
