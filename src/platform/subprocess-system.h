// What each system's half (subprocess-posix.cc, subprocess-win32.cc) gives
// the portable subprocess.cc: how a search path reads, how a file is named
// and told apart, and how a child starts, is fed and ends. The policy and
// the messages stay in subprocess.cc.
#ifndef CODEBOOK_PLATFORM_SUBPROCESS_SYSTEM_H_
#define CODEBOOK_PLATFORM_SUBPROCESS_SYSTEM_H_

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "base/strings.h"
#include "src/platform/files.h"
#include "src/platform/subprocess.h"

namespace codebook::platform::system {

// Search paths are cut with the program's one splitAt (base/strings.h).
using ::codebook::splitAt;

// Whether dir names the same directory whatever the current one is.
bool isAbsolute(const std::string& dir);
// dir and name joined with the system's separator.
std::string joinPath(const std::string& dir, const std::string& name);
// The identity of the file at path when it is one the user may run
// (files-*.cc, beside the other file identities).
std::optional<FileId> runnableFile(const std::string& path);

// Looks name up in dirs in order, trying each suffix (".exe"…, or just "")
// in turn, by the policy findProgramOn states.
Result<std::string> findAlong(const std::string& name,
                              const std::vector<std::string>& dirs,
                              const std::vector<std::string>& suffixes);

// The environment a child starts with, from this program's NAME=VALUE
// entries: every variable whose name begins with NODE_ (in any case) left
// out, since the Node.js that runs a bundled typesetter reads them before
// its script does (NODE_OPTIONS opens a debugger or preloads code,
// NODE_PATH, NODE_REPL_EXTERNAL_MODULE, NODE_CHANNEL_FD and others name
// code or channels to take in), and the empty and relative entries of PATH
// (cut at separator) left out, so that nothing the child looks up by name
// comes from the current directory. The rest, Typst's own variables among
// them, stays.
std::vector<std::string> childEnvironment(
    const std::vector<std::string>& environment, char separator);

// How a child ended, as waiting for it tells.
struct Exit {
  std::optional<std::uint32_t> status;  // set when it ended by itself
  std::string signal;                   // otherwise, what stopped it
  // A failure feeding the input other than the child closing it early: the
  // system's message, after the call's name when that is not the write.
  std::optional<std::string> inputFailure;
  // A termination signal that reached this program meanwhile.
  std::optional<std::string> interruptedBy;
};

// A started child process.
class Child {
 public:
  virtual ~Child() = default;
  // Feeds input (when the run has any) while the child runs and waits for
  // its end. An error is the system's message of a failed wait.
  virtual Result<Exit> finish(std::string_view input) = 0;
};

// Starts the child as runChild describes. An error is what follows
// "fork/exec <program>: ".
Result<std::unique_ptr<Child>> startChild(const ChildRun& run);

}  // namespace codebook::platform::system

#endif  // CODEBOOK_PLATFORM_SUBPROCESS_SYSTEM_H_
