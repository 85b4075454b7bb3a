// The lookup policy and the course of a child's run, the same on every
// system; subprocess-posix.cc and subprocess-win32.cc supply the system's
// part through subprocess-system.h.
#include "src/platform/subprocess.h"

#include "src/platform/subprocess-system.h"

namespace codebook::platform {

namespace system {

Result<std::string> findAlong(const std::string& name,
                              const std::vector<std::string>& dirs,
                              const std::vector<std::string>& suffixes) {
  struct Match {
    std::string path;
    FileId id;
  };
  const auto findIn = [&](const std::string& dir) -> std::optional<Match> {
    const std::string stem = joinPath(dir, name);
    for (const std::string& suffix : suffixes) {
      std::string path = stem + suffix;
      if (const std::optional<FileId> id = runnableFile(path)) {
        return Match{std::move(path), *id};
      }
    }
    return std::nullopt;
  };

  std::optional<Match> relativeMatch;
  for (const std::string& dir : dirs) {
    const bool absolute = isAbsolute(dir);
    if (relativeMatch && !absolute) continue;
    std::optional<Match> match = findIn(dir);
    if (!match) continue;
    if (!relativeMatch) {
      if (absolute) return match->path;
      relativeMatch = std::move(match);
      continue;
    }
    // Only the first absolute match decides: the same file may run.
    if (match->id == relativeMatch->id) return match->path;
    break;
  }
  const std::string prefix = "exec: \"" + name + "\": ";
  if (relativeMatch) {
    return Error{prefix +
                 "cannot run executable found relative to current directory"};
  }
  return Error{prefix + "executable file not found in %PATH%"};
}

}  // namespace system

Result<ChildEnd> runChild(const ChildRun& run) {
  Result<std::unique_ptr<system::Child>> child = system::startChild(run);
  if (!child) {
    return Error{"fork/exec " + run.program + ": " + child.error().message};
  }
  const Result<system::Exit> exit =
      (*child)->finish(run.input.value_or(std::string_view()));
  if (!exit) return Error{"wait: " + exit.error().message};

  ChildEnd end{exit->status, exit->signal, exit->interruptedBy};
  // Input the child did not take matters only when it reports success.
  if (exit->inputFailure && !end.interruptedBy && end.exitStatus == 0u) {
    const std::string& name = run.args.empty() ? run.program : run.args[0];
    return Error{"write |" + name + ": " + *exit->inputFailure};
  }
  return end;
}

}  // namespace codebook::platform
