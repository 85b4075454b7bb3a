#include <csignal>
#include <cstdio>

#include "platform/console.h"

namespace platform {

void prepareProcess() {
  std::signal(SIGPIPE, SIG_IGN);
  std::signal(SIGXFSZ, SIG_IGN);
}

std::vector<std::string> arguments(int argc, char** argv) {
  if (argc < 1) return {};
  return std::vector<std::string>(argv + 1, argv + argc);
}

std::string programName(int argc, char** argv) {
  return argc > 0 ? argv[0] : "codebook";
}

namespace {

void writeAll(std::FILE* stream, std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stream);
  std::fflush(stream);
}

}  // namespace

void writeStdout(std::string_view text) { writeAll(stdout, text); }
void writeStderr(std::string_view text) { writeAll(stderr, text); }

}  // namespace platform
