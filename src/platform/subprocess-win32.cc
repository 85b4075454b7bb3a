// Finding the typesetter along PATH with the extensions of PATHEXT, and
// running it with CreateProcessW: a quoted command line, standard input from
// a pipe or NUL, standard output and standard error inherited.
#include <windows.h>

#include <optional>
#include <system_error>
#include <thread>

#include "platform/subprocess.h"
#include "platform/win32.h"

namespace platform {
namespace {

using win32::narrow;
using win32::widen;

// Which file a path names, to tell two paths to the same file.
struct FileId {
  DWORD volume;
  DWORD indexHigh;
  DWORD indexLow;
  bool operator==(const FileId&) const = default;
};

// The identity of a file that exists and is no directory (Windows has no
// permission to run to check; whether it starts shows later).
std::optional<FileId> runnableFile(const std::string& path) {
  const HANDLE h = ::CreateFileW(
      widen(path).c_str(), FILE_READ_ATTRIBUTES,
      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
      OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) return std::nullopt;
  BY_HANDLE_FILE_INFORMATION info;
  const bool ok = ::GetFileInformationByHandle(h, &info);
  ::CloseHandle(h);
  if (!ok || (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    return std::nullopt;
  }
  return FileId{info.dwVolumeSerialNumber, info.nFileIndexHigh,
                info.nFileIndexLow};
}

struct Match {
  std::string path;
  FileId id;
};

// The name with the first extension that gives a runnable file.
std::optional<Match> findIn(const std::string& dir, const std::string& name,
                            const std::vector<std::string>& exts) {
  const char last = dir.empty() ? '\\' : dir.back();
  const std::string stem = (last == '\\' || last == '/' || last == ':')
                               ? dir + name
                               : dir + "\\" + name;
  for (const std::string& ext : exts) {
    std::string path = stem + ext;
    if (const std::optional<FileId> id = runnableFile(path)) {
      return Match{std::move(path), *id};
    }
  }
  return std::nullopt;
}

std::vector<std::string> extensions(const std::string& pathExt) {
  std::vector<std::string> out;
  std::size_t start = 0;
  while (start <= pathExt.size()) {
    std::size_t end = pathExt.find(';', start);
    if (end == std::string::npos) end = pathExt.size();
    std::string ext = pathExt.substr(start, end - start);
    start = end + 1;
    if (ext.empty()) continue;
    for (char& c : ext) {
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    if (ext.front() != '.') ext.insert(ext.begin(), '.');
    out.push_back(std::move(ext));
  }
  if (out.empty()) out = {".com", ".exe", ".bat", ".cmd"};
  return out;
}

// Entries split at ';' outside double quotes, the quotes dropped; empty
// entries are left out (the current directory is searched anyway).
std::vector<std::string> searchEntries(const std::string& searchPath) {
  std::vector<std::string> out;
  std::string entry;
  bool quoted = false;
  for (const char c : searchPath) {
    if (c == '"') {
      quoted = !quoted;
    } else if (c == ';' && !quoted) {
      if (!entry.empty()) out.push_back(std::move(entry));
      entry.clear();
    } else {
      entry += c;
    }
  }
  if (!entry.empty()) out.push_back(std::move(entry));
  return out;
}

// A drive with a root ("C:\") or a UNC share; "\dir" and "C:dir" still
// depend on the current drive or its directory.
bool isAbsolute(const std::string& dir) {
  const auto slash = [](char c) { return c == '\\' || c == '/'; };
  if (dir.size() >= 2 && slash(dir[0]) && slash(dir[1])) return true;
  const bool letter = dir.size() >= 3 && ((dir[0] >= 'a' && dir[0] <= 'z') ||
                                          (dir[0] >= 'A' && dir[0] <= 'Z'));
  return letter && dir[1] == ':' && slash(dir[2]);
}

std::string environmentVariable(const wchar_t* name) {
  std::wstring value(256, L'\0');
  for (;;) {
    const DWORD n = ::GetEnvironmentVariableW(name, value.data(),
                                              static_cast<DWORD>(value.size()));
    if (n == 0) return {};
    if (n < value.size()) {
      value.resize(n);
      return narrow(value);
    }
    value.resize(n);
  }
}

// Owns a handle for a scope.
class Handle {
 public:
  Handle() = default;
  explicit Handle(HANDLE h) : h_(h) {}
  ~Handle() { reset(); }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;

  bool valid() const { return h_ != INVALID_HANDLE_VALUE && h_ != nullptr; }
  HANDLE get() const { return h_; }
  HANDLE release() { return std::exchange(h_, INVALID_HANDLE_VALUE); }
  void reset(HANDLE h = INVALID_HANDLE_VALUE) {
    if (valid()) ::CloseHandle(h_);
    h_ = h;
  }

 private:
  HANDLE h_ = INVALID_HANDLE_VALUE;
};

// An inheritable copy of one of our standard handles, or the handle itself
// when there is none to copy.
HANDLE inheritableCopy(DWORD which, Handle& owner) {
  const HANDLE h = ::GetStdHandle(which);
  if (h == nullptr || h == INVALID_HANDLE_VALUE) return h;
  HANDLE copy = nullptr;
  if (!::DuplicateHandle(::GetCurrentProcess(), h, ::GetCurrentProcess(), &copy,
                         0, TRUE, DUPLICATE_SAME_ACCESS)) {
    return h;
  }
  owner.reset(copy);
  return copy;
}

// Writes the whole input and closes the pipe. A child that ended or closed
// its input makes the write fail with a broken pipe; that is no error.
std::optional<Error> feedInput(HANDLE pipe, std::string_view data,
                               const std::string& name) {
  std::optional<Error> failure;
  while (!data.empty()) {
    const DWORD chunk =
        static_cast<DWORD>(std::min<std::size_t>(data.size(), 1 << 20));
    DWORD written = 0;
    if (!::WriteFile(pipe, data.data(), chunk, &written, nullptr)) {
      const DWORD err = ::GetLastError();
      if (err != ERROR_BROKEN_PIPE && err != ERROR_NO_DATA) {
        failure = Error{"write |" + name + ": " + win32::systemMessage(err)};
      }
      break;
    }
    data.remove_prefix(written);
  }
  ::CloseHandle(pipe);
  return failure;
}

std::string systemDirectory() {
  wchar_t dir[MAX_PATH];
  const UINT n = ::GetSystemDirectoryW(dir, MAX_PATH);
  if (n == 0 || n >= MAX_PATH) return "C:\\Windows\\System32";
  return narrow(std::wstring_view(dir, n));
}

}  // namespace

namespace win32 {

Result<std::string> findProgramWith(const std::string& name,
                                    const std::string& searchPath,
                                    const std::string& pathExt) {
  const std::vector<std::string> exts = extensions(pathExt);
  // Windows itself looks in the current directory first; a match there is
  // what the caller must not run by accident.
  std::optional<Match> relativeMatch = findIn(".", name, exts);
  for (const std::string& dir : searchEntries(searchPath)) {
    const bool absolute = isAbsolute(dir);
    if (relativeMatch && !absolute) continue;
    std::optional<Match> match = findIn(dir, name, exts);
    if (!match) continue;
    if (!relativeMatch) {
      if (absolute) return match->path;
      relativeMatch = std::move(match);
      continue;
    }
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

}  // namespace win32

Result<std::string> findProgramOn(const std::string& name,
                                  const std::string& searchPath) {
  return win32::findProgramWith(name, searchPath,
                                environmentVariable(L"PATHEXT"));
}

Result<std::string> findProgram(const std::string& name) {
  return findProgramOn(name, environmentVariable(L"PATH"));
}

Result<ChildEnd> runChild(const ChildRun& run) {
  const auto startFailure = [&](const std::string& message) {
    return Error{"fork/exec " + run.program + ": " + message};
  };
  const auto systemFailure = [&](DWORD err) {
    return startFailure(win32::systemMessage(err));
  };

  std::vector<std::wstring> args;
  for (const std::string& arg : run.args) {
    if (arg.find('\0') != std::string::npos) {
      return startFailure("аргумент содержит нулевой символ");
    }
    args.push_back(widen(arg));
  }
  std::wstring application = widen(run.program);
  std::wstring line;
  // Started directly, a batch file would run through cmd.exe with our
  // arguments parsed by cmd.exe's own rules; build that command line here,
  // where each argument can be checked.
  if (win32::isBatchFile(run.program)) {
    Result<std::wstring> batch = win32::batchCommandLine(application, args);
    if (!batch) return startFailure(batch.error().message);
    line = std::move(*batch);
    application = widen(systemDirectory() + "\\cmd.exe");
  } else {
    line = win32::commandLine(args);
  }

  SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  Handle childInput;
  Handle writeEnd;
  if (run.input) {
    HANDLE readEnd = nullptr;
    HANDLE writer = nullptr;
    if (!::CreatePipe(&readEnd, &writer, &inheritable, 0)) {
      return systemFailure(::GetLastError());
    }
    childInput.reset(readEnd);
    writeEnd.reset(writer);
    // Only the child's end goes to the child, or it would never see the end
    // of its input.
    ::SetHandleInformation(writer, HANDLE_FLAG_INHERIT, 0);
  } else {
    childInput.reset(::CreateFileW(L"NUL", GENERIC_READ,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE,
                                   &inheritable, OPEN_EXISTING, 0, nullptr));
    if (!childInput.valid()) return systemFailure(::GetLastError());
  }
  Handle outCopy;
  Handle errCopy;
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = childInput.get();
  startup.hStdOutput = inheritableCopy(STD_OUTPUT_HANDLE, outCopy);
  startup.hStdError = inheritableCopy(STD_ERROR_HANDLE, errCopy);

  PROCESS_INFORMATION process{};
  // CreateProcessW may write into the command line.
  line.push_back(L'\0');
  const BOOL started = ::CreateProcessW(
      application.c_str(), line.data(), nullptr, nullptr, TRUE,
      CREATE_UNICODE_ENVIRONMENT, nullptr, nullptr, &startup, &process);
  const DWORD startError = ::GetLastError();
  childInput.reset();
  outCopy.reset();
  errCopy.reset();
  if (!started) return systemFailure(startError);
  Handle processHandle(process.hProcess);
  ::CloseHandle(process.hThread);

  ChildEnd end;
  std::thread writer;
  if (run.input) {
    const std::string& name = run.args.empty() ? run.program : run.args[0];
    const HANDLE pipe = writeEnd.release();
    try {
      writer = std::thread([&end, pipe, input = *run.input, &name] {
        end.inputError = feedInput(pipe, input, name);
      });
    } catch (const std::system_error& e) {
      ::CloseHandle(pipe);
      end.inputError = Error{"write |" + name + ": " + e.what()};
    }
  }

  DWORD waitError = 0;
  if (::WaitForSingleObject(processHandle.get(), INFINITE) == WAIT_FAILED) {
    waitError = ::GetLastError();
  }
  if (writer.joinable()) writer.join();
  if (waitError != 0) return Error{"wait: " + win32::systemMessage(waitError)};
  DWORD code = 0;
  if (!::GetExitCodeProcess(processHandle.get(), &code)) {
    return Error{"wait: " + win32::systemMessage(::GetLastError())};
  }
  end.exitStatus = code;
  return end;
}

// Ctrl-C and Ctrl-Break reach every process of the console, the typesetter
// included; nothing is forwarded, so there is nothing to end with.
void endAsInterrupted() {}

}  // namespace platform
