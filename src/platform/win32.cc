// Text conversion, system messages and command-line quoting for the Windows
// halves of the platform layer.
#include "src/platform/win32.h"

#include <windows.h>
// After windows.h, which it needs.
#include <sddl.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <vector>

#include "src/platform/system_error.h"

namespace codebook::platform::win32 {

Result<std::wstring> currentUserSid() {
  HANDLE raw = nullptr;
  if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &raw)) {
    return errorFromCode("OpenProcessToken", "", ::GetLastError());
  }
  const Handle token(raw);
  DWORD size = 0;
  ::GetTokenInformation(token.get(), TokenUser, nullptr, 0, &size);
  // Whole words keep the TOKEN_USER inside aligned.
  std::vector<std::uint64_t> buffer(size / sizeof(std::uint64_t) + 1);
  if (!::GetTokenInformation(
          token.get(), TokenUser, buffer.data(),
          static_cast<DWORD>(buffer.size() * sizeof(std::uint64_t)), &size)) {
    return errorFromCode("GetTokenInformation", "", ::GetLastError());
  }
  const auto* user = reinterpret_cast<const TOKEN_USER*>(buffer.data());
  wchar_t* text = nullptr;
  if (!::ConvertSidToStringSidW(user->User.Sid, &text)) {
    return errorFromCode("ConvertSidToStringSid", "", ::GetLastError());
  }
  const LocalPtr<wchar_t> owned(text);
  return std::wstring(owned.get());
}

Result<SecurityDescriptor> currentUserOnly() {
  TRY_ASSIGN(sid, currentUserSid());
  // D: the access list, P: protected from inheritance, one entry allowing
  // (A) all file access (FA) to the user.
  const std::wstring sddl = L"D:P(A;;FA;;;" + sid + L")";
  PSECURITY_DESCRIPTOR sd = nullptr;
  if (!::ConvertStringSecurityDescriptorToSecurityDescriptorW(
          sddl.c_str(), SDDL_REVISION_1, &sd, nullptr)) {
    return errorFromCode("ConvertStringSecurityDescriptor", "",
                         ::GetLastError());
  }
  return SecurityDescriptor(sd);
}

std::wstring widen(std::string_view utf8) {
  if (utf8.empty()) return {};
  // Converted in pieces that fit an int; a piece ends before a byte that
  // continues a sequence, so no character is split.
  std::wstring out;
  while (!utf8.empty()) {
    std::size_t take = std::min<std::size_t>(utf8.size(), INT_MAX / 2);
    while (take < utf8.size() && take > 0 &&
           (static_cast<unsigned char>(utf8[take]) & 0xC0) == 0x80) {
      --take;
    }
    const int inLen = static_cast<int>(take);
    const int n =
        ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), inLen, nullptr, 0);
    const std::size_t at = out.size();
    out.resize(at + static_cast<std::size_t>(n));
    ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), inLen, out.data() + at, n);
    utf8.remove_prefix(take);
  }
  return out;
}

std::size_t wholeUnits(std::wstring_view text, std::size_t most) {
  if (text.size() <= most) return text.size();
  // A high surrogate at the end waits for its low half.
  if (most > 1 && text[most - 1] >= 0xD800 && text[most - 1] <= 0xDBFF) {
    return most - 1;
  }
  return most;
}

std::string narrow(std::wstring_view utf16) {
  std::string out;
  while (!utf16.empty()) {
    const std::size_t take = wholeUnits(utf16, INT_MAX / 4);
    const int inLen = static_cast<int>(take);
    const int n = ::WideCharToMultiByte(CP_UTF8, 0, utf16.data(), inLen,
                                        nullptr, 0, nullptr, nullptr);
    const std::size_t at = out.size();
    out.resize(at + static_cast<std::size_t>(n));
    ::WideCharToMultiByte(CP_UTF8, 0, utf16.data(), inLen, out.data() + at, n,
                          nullptr, nullptr);
    utf16.remove_prefix(take);
  }
  return out;
}

std::optional<std::string> environmentVariable(std::string_view name) {
  const std::wstring wide = widen(name);
  const DWORD n = ::GetEnvironmentVariableW(wide.c_str(), nullptr, 0);
  if (n == 0) {
    if (::GetLastError() == ERROR_ENVVAR_NOT_FOUND) return std::nullopt;
    return std::string();
  }
  std::wstring value(n, L'\0');
  value.resize(::GetEnvironmentVariableW(wide.c_str(), value.data(), n));
  return narrow(value);
}

std::optional<std::string> moduleMessage(unsigned long code, HMODULE module) {
  wchar_t* buffer = nullptr;
  const DWORD n = ::FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_IGNORE_INSERTS |
          (module ? FORMAT_MESSAGE_FROM_HMODULE : FORMAT_MESSAGE_FROM_SYSTEM),
      module, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  const LocalPtr<wchar_t> owned(buffer);
  if (n == 0 || buffer == nullptr) return std::nullopt;
  std::wstring_view text(buffer, n);
  while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r' ||
                           text.back() == L' ')) {
    text.remove_suffix(1);
  }
  return narrow(text);
}

std::string systemMessage(unsigned long code) {
  return moduleMessage(code, nullptr)
      .value_or("Windows error " + std::to_string(code));
}

DWORD writeAll(HANDLE handle, std::string_view data) {
  while (!data.empty()) {
    const DWORD chunk =
        static_cast<DWORD>(std::min<std::size_t>(data.size(), 1 << 20));
    DWORD written = 0;
    if (!::WriteFile(handle, data.data(), chunk, &written, nullptr)) {
      return ::GetLastError();
    }
    if (written == 0) return ERROR_WRITE_FAULT;
    data.remove_prefix(written);
  }
  return 0;
}

Handle killOnCloseJob() {
  Handle job(::CreateJobObjectW(nullptr, nullptr));
  JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
  limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
  if (job.valid() &&
      !::SetInformationJobObject(job.get(), JobObjectExtendedLimitInformation,
                                 &limits, sizeof limits)) {
    job.reset();
  }
  return job;
}

namespace {

// The C runtime's rule: backslashes are literal unless a double quote
// follows them; then each pair stands for one backslash and an odd one
// escapes the quote.
void appendQuoted(std::wstring& line, std::wstring_view arg) {
  if (!arg.empty() && arg.find_first_of(L" \t\n\v\"") == std::wstring::npos) {
    line += arg;
    return;
  }
  line += L'"';
  std::size_t backslashes = 0;
  for (const wchar_t c : arg) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    if (c == L'"') {
      line.append(2 * backslashes + 1, L'\\');
    } else {
      line.append(backslashes, L'\\');
    }
    backslashes = 0;
    line += c;
  }
  line.append(2 * backslashes, L'\\');  // before the closing quote
  line += L'"';
}

bool needsQuotesForCmd(std::wstring_view arg) {
  if (arg.empty() || arg.back() == L'\\') return true;
  // Anything but letters, digits and a few harmless signs is quoted; inside
  // quotes cmd.exe leaves & | < > ^ ( ) , ; = and spaces alone.
  constexpr std::wstring_view kPlain = L"#$*+-./:?@\\_";
  for (const wchar_t c : arg) {
    const bool alnum = (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') ||
                       (c >= L'0' && c <= L'9');
    if (!alnum && kPlain.find(c) == std::wstring_view::npos) return true;
  }
  return false;
}

// What cmd.exe changes even between double quotes: a quote ends the quoting,
// % expands variables, ! expands them too where a script turned delayed
// expansion on, and line ends cut the command.
bool cmdCannotCarry(wchar_t c) {
  return c == L'"' || c == L'%' || c == L'!' || c < 0x20 || c == 0x7F;
}

}  // namespace

std::wstring commandLine(const std::vector<std::wstring>& args) {
  std::wstring line;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (i == 0) {
      const bool plain = !args[0].empty() &&
                         args[0].find_first_of(L" \t") == std::wstring::npos;
      line += plain ? args[0] : L"\"" + args[0] + L"\"";
      continue;
    }
    line += L' ';
    appendQuoted(line, args[i]);
  }
  return line;
}

bool isBatchFile(std::string_view path) {
  const std::size_t dot = path.rfind('.');
  if (dot == std::string_view::npos) return false;
  std::string ext(path.substr(dot));
  for (char& c : ext) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return ext == ".bat" || ext == ".cmd";
}

Result<std::wstring> batchCommandLine(std::wstring_view script,
                                      const std::vector<std::wstring>& args) {
  const auto refuse = [](std::wstring_view what) {
    return Error{"cmd.exe не может передать " + narrow(what) +
                 " без искажений: символы \", %, ! и управляющие символы в "
                 "аргументах пакетного файла (.bat, .cmd) не допускаются"};
  };
  if (script.find_first_of(L"\"%") != std::wstring_view::npos) {
    return refuse(L"путь \"" + std::wstring(script) + L"\"");
  }
  // /d skips AutoRun commands, /e:on and /v:off fix the parsing whatever the
  // registry says, and /s keeps everything between the outer quotes as is.
  std::wstring line = L"cmd.exe /d /e:on /v:off /s /c \"\"";
  line += script;
  line += L'"';
  for (std::size_t i = 1; i < args.size(); ++i) {
    const std::wstring& arg = args[i];
    for (const wchar_t c : arg) {
      if (cmdCannotCarry(c)) return refuse(L"аргумент \"" + arg + L"\"");
    }
    line += L' ';
    if (!needsQuotesForCmd(arg)) {
      line += arg;
      continue;
    }
    // No quote inside, so only trailing backslashes need doubling for the
    // C runtime of whatever program the script hands %* on to.
    line += L'"';
    line += arg;
    std::size_t trailing = 0;
    while (trailing < arg.size() && arg[arg.size() - 1 - trailing] == L'\\') {
      ++trailing;
    }
    line.append(trailing, L'\\');
    line += L'"';
  }
  line += L'"';
  return line;
}

}  // namespace codebook::platform::win32
