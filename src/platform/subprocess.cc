// The lookup policy and the course of a child's run, the same on every
// system; subprocess-posix.cc and subprocess-win32.cc supply the system's
// part through subprocess-system.h.
#include "src/platform/subprocess.h"

#include "base/strings.h"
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

namespace {

// Whether the entry's name, before its "=", begins with (or is) prefix,
// ASCII letters in either case, as Windows compares names.
bool nameStarts(std::string_view entry, std::string_view prefix, bool whole) {
  const std::size_t eq = entry.find('=', 1);
  const std::string_view name = entry.substr(0, eq);
  if (name.size() < prefix.size() || (whole && name.size() != prefix.size()))
    return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    if (lowerAscii(name[i]) != lowerAscii(prefix[i])) return false;
  }
  return true;
}

}  // namespace

std::vector<std::string> childEnvironment(
    const std::vector<std::string>& environment, char separator) {
  std::vector<std::string> out;
  out.reserve(environment.size());
  for (const std::string& entry : environment) {
    if (nameStarts(entry, "NODE_", false)) continue;
    if (!nameStarts(entry, "PATH", true)) {
      out.push_back(entry);
      continue;
    }
    const std::size_t eq = entry.find('=', 1);
    if (eq == std::string::npos) continue;
    std::string path = entry.substr(0, eq + 1);
    bool first = true;
    for (const std::string& dir :
         splitAt(std::string_view(entry).substr(eq + 1), separator)) {
      if (dir.empty() || !isAbsolute(dir)) continue;
      if (!first) path += separator;
      path += dir;
      first = false;
    }
    out.push_back(std::move(path));
  }
  return out;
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
