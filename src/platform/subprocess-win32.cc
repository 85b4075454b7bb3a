// Finding the typesetter along PATH with the extensions of PATHEXT, and
// running it with CreateProcessW: a quoted command line, standard input from
// a pipe or NUL, standard output and standard error inherited.
#include <windows.h>

#include <cwchar>
#include <memory>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>

#include "src/platform/subprocess-system.h"
#include "src/platform/subprocess.h"
#include "src/platform/system_error.h"
#include "src/platform/win32.h"

namespace codebook::platform {
namespace {

using win32::Handle;
using win32::narrow;
using win32::widen;

std::vector<std::string> extensions(const std::string& pathExt) {
  std::vector<std::string> out;
  for (std::string& ext : system::splitAt(pathExt, ';')) {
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
std::optional<std::string> feedInput(Handle pipe, std::string_view data) {
  const DWORD err = win32::writeAll(pipe.get(), data);
  if (err == 0 || err == ERROR_BROKEN_PIPE || err == ERROR_NO_DATA) {
    return std::nullopt;
  }
  return win32::systemMessage(err);
}

std::string systemDirectory() {
  wchar_t dir[MAX_PATH];
  const UINT n = ::GetSystemDirectoryW(dir, MAX_PATH);
  if (n == 0 || n >= MAX_PATH) return "C:\\Windows\\System32";
  return narrow(std::wstring_view(dir, n));
}

// A started child: its process, the job that ties it to this program, and
// the pipe to its standard input.
class Win32Child : public system::Child {
 public:
  Win32Child(Handle process, Handle job, Handle input)
      : process_(std::move(process)),
        job_(std::move(job)),
        input_(std::move(input)) {}

  Result<system::Exit> finish(std::string_view data) override {
    system::Exit exit;
    // The child may wait for its input before it ends, so the input is
    // written on a thread of its own while this one waits.
    std::thread writer;
    if (input_.valid()) {
      try {
        writer = std::thread([&exit, pipe = std::move(input_), data]() mutable {
          exit.inputFailure = feedInput(std::move(pipe), data);
        });
      } catch (const std::system_error& e) {
        input_.reset();
        exit.inputFailure = e.what();
      }
    }
    DWORD waitError = 0;
    if (::WaitForSingleObject(process_.get(), INFINITE) == WAIT_FAILED) {
      waitError = ::GetLastError();
    }
    // Whatever the child started and left running goes with it.
    if (job_.valid()) ::TerminateJobObject(job_.get(), 1);
    if (writer.joinable()) writer.join();
    if (waitError != 0) {
      return Error{win32::systemMessage(waitError)};
    }
    DWORD code = 0;
    if (!::GetExitCodeProcess(process_.get(), &code)) {
      const DWORD err = ::GetLastError();
      return Error{win32::systemMessage(err)};
    }
    exit.status = code;
    return exit;
  }

 private:
  Handle process_;
  Handle job_;
  Handle input_;
};

}  // namespace

namespace system {

// A drive with a root ("C:\") or a UNC share; "\dir" and "C:dir" still
// depend on the current drive or its directory.
bool isAbsolute(const std::string& dir) {
  const auto slash = [](char c) { return c == '\\' || c == '/'; };
  if (dir.size() >= 2 && slash(dir[0]) && slash(dir[1])) return true;
  const bool letter = dir.size() >= 3 && ((dir[0] >= 'a' && dir[0] <= 'z') ||
                                          (dir[0] >= 'A' && dir[0] <= 'Z'));
  return letter && dir[1] == ':' && slash(dir[2]);
}

std::string joinPath(const std::string& dir, const std::string& name) {
  const char last = dir.empty() ? '\\' : dir.back();
  return (last == '\\' || last == '/' || last == ':') ? dir + name
                                                      : dir + "\\" + name;
}

Result<std::unique_ptr<Child>> startChild(const ChildRun& run) {
  const auto systemFailure = [](DWORD err) {
    return Error{win32::systemMessage(err)};
  };

  std::vector<std::wstring> args;
  for (const std::string& arg : run.args) {
    if (arg.find('\0') != std::string::npos) {
      return Error{"аргумент содержит нулевой символ"};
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
    if (!batch) return batch.error();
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

  // This program's environment, as childEnvironment passes it on: a block of
  // NAME=VALUE strings, each ended by a null, and one more null.
  std::vector<std::string> here;
  if (wchar_t* block = ::GetEnvironmentStringsW()) {
    for (const wchar_t* at = block; *at != L'\0'; at += std::wcslen(at) + 1) {
      here.push_back(win32::narrow(at));
    }
    ::FreeEnvironmentStringsW(block);
  }
  std::wstring environment;
  for (const std::string& entry : childEnvironment(here, ';')) {
    environment += win32::widen(entry);
    environment.push_back(L'\0');
  }
  if (environment.empty()) environment.push_back(L'\0');
  environment.push_back(L'\0');

  PROCESS_INFORMATION process{};
  // CreateProcessW may write into the command line.
  line.push_back(L'\0');
  // Suspended until it is in the job, so that nothing it starts escapes.
  const BOOL started =
      ::CreateProcessW(application.c_str(), line.data(), nullptr, nullptr, TRUE,
                       CREATE_UNICODE_ENVIRONMENT | CREATE_SUSPENDED,
                       environment.data(), nullptr, &startup, &process);
  const DWORD startError = ::GetLastError();
  if (!started) return systemFailure(startError);
  Handle child(process.hProcess);
  const Handle thread(process.hThread);
  // Without a job (a system that refuses one, or one that allows no job
  // inside the job this program runs in) the child runs as before: the
  // console's Ctrl-C still reaches it.
  // This program holds the only handle, so the typesetter, and whatever it
  // started, ends with the program however the program ends (Windows has no
  // signals to forward; Ctrl-C reaches every process of the console anyway).
  Handle job = win32::killOnCloseJob();
  if (job.valid() && !::AssignProcessToJobObject(job.get(), child.get())) {
    job.reset();
  }
  if (::ResumeThread(thread.get()) == static_cast<DWORD>(-1)) {
    const DWORD err = ::GetLastError();
    ::TerminateProcess(child.get(), 1);
    return systemFailure(err);
  }
  return std::unique_ptr<Child>(std::make_unique<Win32Child>(
      std::move(child), std::move(job), std::move(writeEnd)));
}

}  // namespace system

namespace win32 {

Result<std::string> findProgramWith(const std::string& name,
                                    const std::string& searchPath,
                                    const std::string& pathExt) {
  // Windows itself looks in the current directory first; a match there is
  // what the caller must not run by accident.
  std::vector<std::string> dirs = searchEntries(searchPath);
  dirs.insert(dirs.begin(), ".");
  return system::findAlong(name, dirs, extensions(pathExt));
}

}  // namespace win32

Result<std::string> findProgramOn(const std::string& name,
                                  const std::string& searchPath) {
  return win32::findProgramWith(
      name, searchPath, win32::environmentVariable("PATHEXT").value_or(""));
}

Result<std::string> findProgram(const std::string& name) {
  return findProgramOn(name, win32::environmentVariable("PATH").value_or(""));
}

// Ctrl-C and Ctrl-Break reach every process of the console, the typesetter
// included, and end this program as before; nothing is held, so there is
// nothing to end with.
EndingSignals::EndingSignals() = default;
EndingSignals::~EndingSignals() = default;

std::optional<std::string> endingSignal() { return std::nullopt; }

void endAsInterrupted() {}

}  // namespace codebook::platform
