// typst.exe of the Windows zip: runs the bundled typesetter, the script
// typst-node\typst on typst-node\node.exe beside this file, with this
// process's arguments, standard handles and environment, and ends with its
// exit status. A batch file could do the same but for its arguments, which
// cmd.exe would parse by rules of its own; here they are handed on exactly as
// they came, wide characters and quotes untouched.
#include <windows.h>

#include <string>
#include <string_view>

#include "src/platform/console.h"
#include "src/platform/win32.h"

namespace {

using codebook::platform::writeStderr;
using codebook::platform::win32::Handle;
using codebook::platform::win32::killOnCloseJob;
using codebook::platform::win32::narrow;
using codebook::platform::win32::systemMessage;

// The folder of this executable, however long its path; empty when the
// system does not tell (never the current folder: node.exe is not taken
// from wherever the user happens to be).
std::wstring ownFolder() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = ::GetModuleFileNameW(nullptr, path.data(),
                                         static_cast<DWORD>(path.size()));
    if (n == 0) return {};
    if (n < path.size()) {
      path.resize(n);
      break;
    }
    path.resize(path.size() * 2);
  }
  const std::size_t slash = path.find_last_of(L"\\/");
  return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash);
}

// What follows argument zero on a command line, as the C runtime splits it:
// argument zero runs to the first blank outside double quotes, and no
// backslash escapes anything in it. The rest keeps its leading blank.
std::wstring_view afterProgramName(std::wstring_view line) {
  bool quoted = false;
  std::size_t i = 0;
  for (; i < line.size(); ++i) {
    if (line[i] == L'"') {
      quoted = !quoted;
    } else if (!quoted && (line[i] == L' ' || line[i] == L'\t')) {
      break;
    }
  }
  return line.substr(i);
}

// Ctrl-C reaches node.exe as well; this process outlives it to hand on the
// status it ends with. A handler routine, unlike ignoring the event, is not
// inherited.
BOOL WINAPI waitForTheTypesetter(DWORD event) {
  return event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT;
}

// One of our standard handles, made inheritable so that node.exe gets it.
HANDLE handOn(DWORD which) {
  const HANDLE h = ::GetStdHandle(which);
  if (h != nullptr && h != INVALID_HANDLE_VALUE) {
    ::SetHandleInformation(h, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
  }
  return h;
}

// "op path: system message", as the program words its own failures.
int fail(const char* op, const std::wstring& node, DWORD err) {
  std::string text(op);
  text.append(" ").append(narrow(node)).append(": ");
  text.append(systemMessage(err)).append("\n");
  writeStderr(text);
  return 1;
}

}  // namespace

int wmain() {
  std::wstring folder = ownFolder();
  if (folder.empty())
    return fail("GetModuleFileName", L"typst.exe", ::GetLastError());
  folder.append(L"\\typst-node\\");
  const std::wstring node = folder + L"node.exe";
  // Neither path can hold a double quote: Windows allows none in a name.
  // Appended piece by piece: g++ 12 misreads a chain of + on strings.
  std::wstring line;
  line.append(L"\"").append(node).append(L"\" \"");
  line.append(folder).append(L"typst\"");
  line.append(afterProgramName(::GetCommandLineW()));

  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = handOn(STD_INPUT_HANDLE);
  startup.hStdOutput = handOn(STD_OUTPUT_HANDLE);
  startup.hStdError = handOn(STD_ERROR_HANDLE);

  ::SetConsoleCtrlHandler(waitForTheTypesetter, TRUE);
  PROCESS_INFORMATION process{};
  // Suspended until it is in the job, so that nothing it starts escapes.
  if (!::CreateProcessW(node.c_str(), line.data(), nullptr, nullptr, TRUE,
                        CREATE_SUSPENDED, nullptr, nullptr, &startup,
                        &process)) {
    return fail("fork/exec", node, ::GetLastError());
  }
  const Handle child(process.hProcess);
  const Handle thread(process.hThread);
  // Ends node.exe when this process ends, however it ends: the handle closes
  // with the process. When this process already runs in a job that allows
  // none inside it (before Windows 8), node.exe stays in that one and ends
  // with it.
  const Handle job = killOnCloseJob();
  if (job.valid()) ::AssignProcessToJobObject(job.get(), child.get());
  if (::ResumeThread(thread.get()) == static_cast<DWORD>(-1)) {
    const DWORD resumeError = ::GetLastError();
    ::TerminateProcess(child.get(), 1);
    return fail("fork/exec", node, resumeError);
  }
  DWORD status = 1;
  if (::WaitForSingleObject(child.get(), INFINITE) != WAIT_OBJECT_0 ||
      !::GetExitCodeProcess(child.get(), &status)) {
    return fail("wait", node, ::GetLastError());
  }
  // The whole status, also one that does not fit a positive int.
  ::ExitProcess(status);
}
