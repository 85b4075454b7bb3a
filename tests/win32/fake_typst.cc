// A stand-in for the typesetter on Windows. It records its arguments as the
// C runtime split them, its raw command line and its standard input into
// the folder named by CODEBOOK_FAKE_RECORD, then acts as CODEBOOK_FAKE_MODE
// says: "" writes the PDF, "exit=N" ends with status N, "nopdf" writes
// none, "closein" closes its input unread and writes the PDF.
#include <windows.h>

#include <cstdlib>
#include <string>

namespace {

std::string narrow(const std::wstring& text) {
  if (text.empty()) return {};
  const int n = WideCharToMultiByte(CP_UTF8, 0, text.data(),
                                    static_cast<int>(text.size()), nullptr, 0,
                                    nullptr, nullptr);
  std::string out(static_cast<std::size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                      out.data(), n, nullptr, nullptr);
  return out;
}

std::wstring variable(const wchar_t* name) {
  wchar_t buffer[4096];
  const DWORD n = GetEnvironmentVariableW(name, buffer, 4096);
  return n > 0 && n < 4096 ? std::wstring(buffer, n) : std::wstring();
}

void writeFile(const std::wstring& path, const std::string& data) {
  const HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr,
                               CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return;
  DWORD written = 0;
  WriteFile(h, data.data(), static_cast<DWORD>(data.size()), &written, nullptr);
  CloseHandle(h);
}

std::string readInput() {
  const HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
  std::string data;
  char buffer[65536];
  DWORD n = 0;
  while (ReadFile(in, buffer, sizeof buffer, &n, nullptr) && n > 0) {
    data.append(buffer, n);
  }
  return data;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  const std::wstring record = variable(L"CODEBOOK_FAKE_RECORD");
  const std::wstring mode = variable(L"CODEBOOK_FAKE_MODE");
  if (!record.empty()) {
    std::string args;
    for (int i = 1; i < argc; ++i) args += narrow(argv[i]) + '\0';
    writeFile(record + L"\\args", args);
    writeFile(record + L"\\argv0", narrow(argv[0]));
    writeFile(record + L"\\cmdline", narrow(GetCommandLineW()));
  }
  if (mode.rfind(L"exit=", 0) == 0) {
    ExitProcess(static_cast<UINT>(std::wcstoul(mode.c_str() + 5, nullptr, 10)));
  }
  if (mode == L"closein") {
    CloseHandle(GetStdHandle(STD_INPUT_HANDLE));
  } else {
    const std::string input = readInput();
    if (!record.empty()) writeFile(record + L"\\stdin", input);
  }
  if (mode == L"nopdf") return 0;
  std::wstring pdf;
  if (argc >= 4 && std::wstring(argv[2]) == L"-") {
    pdf = argv[3];
  } else if (argc >= 3) {
    pdf = argv[2];
    if (pdf.size() >= 4 && pdf.substr(pdf.size() - 4) == L".typ") {
      pdf.resize(pdf.size() - 4);
    }
    pdf += L".pdf";
  }
  if (!pdf.empty()) writeFile(pdf, "%PDF-1.7\n");
  return 0;
}
