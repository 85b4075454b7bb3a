/*
 * Builds scratch directories, files and program runs on std::filesystem, keeping paths as UTF-8
 * strings and converting them at each call. ProgramRuns ties the pieces together: it lays out its
 * directories once, each run combines default and caller variables for runProcess, and the records
 * are read back from disk afterwards. The working directory and the environment belong to the
 * whole process, so overlapping scopes that change them need to end in reverse order.
 */
#include "tests/test_util.h"

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "base/utf8.h"
#include "src/alphabet.h"
#include "src/platform/subprocess.h"

namespace codebook::testutil {
namespace {

namespace fs = std::filesystem;

fs::path pathOf(std::string_view utf8) {
  // The char8_t text tells path that the bytes are UTF-8; a plain char string would be read in the
  // active code page on Windows.
  return fs::path(std::u8string(reinterpret_cast<const char8_t*>(utf8.data()),
                                utf8.size()));
}

std::string utf8Of(const fs::path& path) {
  const std::u8string text = path.u8string();
  return std::string(reinterpret_cast<const char*>(text.data()), text.size());
}

}  // namespace

TempDir::TempDir() {
  const fs::path base = fs::temp_directory_path();
  std::random_device seed;
  for (int attempt = 0; attempt < 100; ++attempt) {
    const fs::path candidate =
        base / ("codebook-test-" + std::to_string(seed()));
    std::error_code ec;
    // False without an error means the directory already exists, so another random number is
    // tried; a real error ends the loop, as retrying would not help.
    if (fs::create_directory(candidate, ec)) {
      path_ = utf8Of(candidate);
      return;
    }
    if (ec) break;
  }
  ADD_FAILURE() << "cannot create a scratch directory under " << base;
}

TempDir::~TempDir() {
  // Read-only files cannot be removed on Windows; links are left alone so
  // that nothing outside changes.
  std::error_code ec;
  // The error_code overloads keep the destructor from throwing. A failed step ends the walk, and
  // remove_all is still tried.
  for (auto it = fs::recursive_directory_iterator(pathOf(path_), ec);
       !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    if (!it->is_symlink()) {
      fs::permissions(it->path(), fs::perms::owner_write, fs::perm_options::add,
                      ec);
    }
  }
  fs::remove_all(pathOf(path_), ec);
}

std::string TempDir::operator/(std::string_view name) const {
  return path_ + static_cast<char>(fs::path::preferred_separator) +
         std::string(name);
}

void makeDir(const std::string& path) { fs::create_directories(pathOf(path)); }

void writeFile(const std::string& path, std::string_view data, unsigned mode) {
  // The temporary stream closes at the end of this statement, before the permissions change, so
  // even a file with mode 0444 gets its contents first.
  std::ofstream(pathOf(path), std::ios::binary | std::ios::trunc)
      .write(data.data(), static_cast<std::streamsize>(data.size()));
  std::error_code ec;
  fs::permissions(pathOf(path), static_cast<fs::perms>(mode), ec);
  if (ec) ADD_FAILURE() << "chmod " << path << ": " << ec.message();
}

std::string readFile(const std::string& path) {
  std::ifstream in(pathOf(path), std::ios::binary);
  if (!in) {
    ADD_FAILURE() << "cannot read " << path;
    return {};
  }
  std::ostringstream data;
  // An empty file sets failbit on data, but str() still returns the correct empty text.
  data << in.rdbuf();
  return data.str();
}

bool exists(const std::string& path) {
  std::error_code ec;
  return fs::exists(fs::symlink_status(pathOf(path), ec));
}

void copyFile(const std::string& from, const std::string& to) {
  std::error_code ec;
  fs::copy_file(pathOf(from), pathOf(to), fs::copy_options::overwrite_existing,
                ec);
  if (ec) ADD_FAILURE() << "copy " << from << " " << to << ": " << ec.message();
}

void removeFile(const std::string& path) {
  std::error_code ec;
  // Both errors are dropped, so a missing file passes silently.
  fs::permissions(pathOf(path), fs::perms::owner_write, fs::perm_options::add,
                  ec);
  fs::remove(pathOf(path), ec);
}

ScopedCwd::ScopedCwd(const std::string& dir)
    : old_(utf8Of(fs::current_path())) {
  std::error_code ec;
  fs::current_path(pathOf(dir), ec);
  if (ec) ADD_FAILURE() << "cannot enter " << dir << ": " << ec.message();
}

ScopedCwd::~ScopedCwd() {
  std::error_code ignored;
  // Leaving comes before removal: Windows cannot delete a current directory. InScratchDir
  // therefore declares cwd_ after tmp_, and it is destroyed first.
  fs::current_path(pathOf(old_), ignored);
}

std::string findOnPath(const std::string& program) {
  const Result<std::string> found = platform::findProgram(program);
  return found ? *found : std::string();
}

Alphabet alphabetOf(std::u32string_view characters) {
  Result<Alphabet> made = assembleAlphabet(utf8::encode(characters), "");
  if (!made || made->size() != characters.size()) {
    ADD_FAILURE() << "not an alphabet of distinct characters";
  }
  return std::move(made).value();
}

bool onPath(const std::string& program) { return !findOnPath(program).empty(); }

namespace {

// A reason to skip, and a failure besides where the tools are promised.
std::string unavailable(const std::string& why) {
  const std::optional<std::string> promised = variable(kToolsPromised);
  // An empty value counts as no promise, but "0" counts as one.
  if (promised && !promised->empty()) {
    ADD_FAILURE() << why << ", and " << kToolsPromised
                  << " says it must be there";
  }
  return why;
}

}  // namespace

std::optional<std::string> missing(
    std::initializer_list<std::string_view> programs) {
  // The search stops at the first absent program, so later ones are not reported.
  for (std::string_view program : programs) {
    if (!onPath(std::string(program))) {
      return unavailable(std::string(program) + " is not on PATH");
    }
  }
  return std::nullopt;
}

ProgramRuns::ProgramRuns(std::string workName)
    : workName_(std::move(workName)) {
  for (const std::string& dir :
       {std::string("bin"), workName_, std::string("rec")}) {
    makeDir(tmp_ / dir);
  }
  installFakeTypst(tmp_ / "bin");
}

namespace {

// dir itself for an empty name.
std::string inside(const std::string& dir, std::string_view name) {
  // Without this, bin("") would put a trailing separator into PATH.
  if (name.empty()) return dir;
  return dir + static_cast<char>(fs::path::preferred_separator) +
         std::string(name);
}

}  // namespace

std::string ProgramRuns::bin(std::string_view name) const {
  return inside(tmp_ / "bin", name);
}
std::string ProgramRuns::work(std::string_view name) const {
  return inside(tmp_ / workName_, name);
}
std::string ProgramRuns::rec(std::string_view name) const {
  return inside(tmp_ / "rec", name);
}

ProcessResult ProgramRuns::run(const std::vector<std::string>& argv,
                               const EnvChanges& env) const {
  // The caller's entries come last and runProcess applies them in order, so a PATH in env
  // overrides bin/.
  EnvChanges all = {{"PATH", bin("")},
                    {"CODEBOOK_FAKE_RECORD", rec("")},
                    {"CODEBOOK_FAKE_MODE", mode}};
  all.insert(all.end(), env.begin(), env.end());
  return runProcess(argv, work(""), all);
}

ProcessResult ProgramRuns::runProgram(std::vector<std::string> args,
                                      const EnvChanges& env) const {
  args.insert(args.begin(), codebookPath());
  return run(args, env);
}

std::string ProgramRuns::record(std::string_view name) const {
  return readFile(rec(name));
}
// Runs do not clear rec/, so a test expecting no record must first remove an earlier one.
bool ProgramRuns::recorded(std::string_view name) const {
  return exists(rec(name));
}

ScopedEnv::ScopedEnv(std::string name, const std::optional<std::string>& value)
    : name_(std::move(name)), old_(variable(name_)) {
  setVariable(name_, value);
}

ScopedEnv::~ScopedEnv() { setVariable(name_, old_); }

}  // namespace codebook::testutil
