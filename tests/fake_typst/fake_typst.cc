/*
 * Acts out one typesetter run: the mode variable is parsed into a Mode, the facts of the call are
 * recorded, and the requested behaviour follows. The order is fixed by run, whatever the order of
 * the words in the variable. Whatever ends the process with its input unread comes first, then the
 * input is read or closed, then the PDF is written, linked or removed, and signalling the parent
 * comes last.
 */
#include "tests/fake_typst/fake_typst.h"

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <random>
#include <string>
#include <string_view>
#include <thread>

namespace codebook::fake_typst {
namespace {

namespace fs = std::filesystem;

// The optional fields tell a word that was not given from one given as zero: exit=0 ends the run
// early, while no exit word lets it go on.
struct Mode {
  bool trap = false;
  bool ignoreTerm = false;
  std::optional<unsigned> grandchildMs;
  bool stop = false;
  std::optional<int> killParent;
  unsigned sleepMs = 0;
  unsigned meet = 0;
  unsigned holdSeconds = 0;
  std::optional<std::uint32_t> exitStatus;
  std::optional<int> signal;
  bool closeIn = false;
  bool noPdf = false;
  std::optional<std::string> pdfLink;  // the link's target
  bool removePdf = false;
  std::optional<std::string> pdfData;
  std::optional<std::uint32_t> failStatus;
  bool echo = false;
  bool script = false;
};

// A mistyped mode would otherwise pass for the default and let a test
// check the wrong thing.
[[noreturn]] void badMode(std::string_view word) {
  std::cerr << "fake_typst: unknown mode \"" << word << "\"\n";
  std::exit(125);
}

Mode parseMode(std::string_view text) {
  Mode mode;
  while (!text.empty()) {
    const std::size_t comma = text.find(',');
    const std::string_view word = text.substr(0, comma);
    // The last word has no comma, and the text must then be emptied: npos + 1 wraps to 0 and would
    // parse the same text for ever.
    text = comma == std::string_view::npos ? "" : text.substr(comma + 1);
    const std::size_t eq = word.find('=');
    // Without an equals sign the key is the whole word: "sleep=50" gives key "sleep" and value
    // "50", "stop" gives key "stop" and an empty value.
    const std::string_view key = word.substr(0, eq);
    const std::string value(eq == std::string_view::npos ? ""
                                                         : word.substr(eq + 1));
    const auto number = [&] {
      if (value.empty()) badMode(word);
      return std::stoull(value);
    };
    // Flags are compared as whole words, so "trap=1" is refused as unknown; words that take a
    // value are compared by key.
    if (word == "trap") {
      mode.trap = true;
    } else if (word == "ignoreterm") {
      mode.ignoreTerm = true;
    } else if (key == "grandchild") {
      mode.grandchildMs = static_cast<unsigned>(number());
    } else if (word == "stop") {
      mode.stop = true;
    } else if (key == "killparent") {
      mode.killParent = static_cast<int>(number());
    } else if (key == "sleep") {
      mode.sleepMs = static_cast<unsigned>(number());
    } else if (key == "meet") {
      mode.meet = static_cast<unsigned>(number());
    } else if (key == "hold") {
      mode.holdSeconds = static_cast<unsigned>(number());
    } else if (key == "exit") {
      mode.exitStatus = static_cast<std::uint32_t>(number());
    } else if (key == "signal") {
      mode.signal = static_cast<int>(number());
    } else if (word == "closein") {
      mode.closeIn = true;
    } else if (word == "nopdf") {
      mode.noPdf = true;
    } else if (key == "pdflink") {
      mode.pdfLink = eq == std::string_view::npos ? "nowhere" : value;
    } else if (word == "rmpdf") {
      mode.removePdf = true;
    } else if (key == "pdfdata") {
      // The value ends at the next comma, so the data cannot hold one; further equals signs are
      // kept.
      mode.pdfData = value;
    } else if (key == "fail") {
      mode.failStatus = static_cast<std::uint32_t>(number());
    } else if (word == "echo") {
      mode.echo = true;
    } else if (word == "script") {
      mode.script = true;
    } else if (!word.empty()) {
      badMode(word);
    }
  }
  return mode;
}

// char8_t marks the bytes as UTF-8; a plain char string would be read in the system's own narrow
// encoding on Windows.
fs::path pathOf(const std::string& utf8) {
  return fs::path(std::u8string(reinterpret_cast<const char8_t*>(utf8.data()),
                                utf8.size()));
}

void writeFile(const fs::path& path, const std::string& data) {
  std::ofstream(path, std::ios::binary | std::ios::trunc)
      .write(data.data(), static_cast<std::streamsize>(data.size()));
}

std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

}  // namespace

int run(const std::vector<std::string>& argv) {
  const Mode mode = parseMode(variable("CODEBOOK_FAKE_MODE").value_or(""));
  const std::optional<std::string> record = variable("CODEBOOK_FAKE_RECORD");
  const auto recordAs = [&](const char* name, const std::string& data) {
    if (record) writeFile(pathOf(*record) / name, data);
  };

  std::string args;
  for (std::size_t i = 1; i < argv.size(); ++i) args += argv[i] + '\0';
  recordAs("args", args);
  recordAs("argv0", argv.empty() ? "" : argv[0]);
  recordAs("env", environment());
  if (const std::string line = commandLine(); !line.empty()) {
    recordAs("cmdline", line);
  }
  if (const std::string ignored = ignoredSignals(); !ignored.empty()) {
    recordAs("ignored", ignored);
  }
  if (const std::string ids = processIds(); !ids.empty()) {
    // Renamed into place, so that whoever waits for it never reads half.
    recordAs("ids.tmp", ids);
    if (record) {
      std::error_code ignored;
      fs::rename(pathOf(*record) / "ids.tmp", pathOf(*record) / "ids", ignored);
    }
  }

  // "compile - PDF" names the PDF; "compile SOURCE.typ" implies it.
  const std::size_t at = mode.script ? 1 : 0;  // the script's own path
  fs::path pdf;
  // For "typst compile - out.pdf" the dash is argument 2 and the PDF argument 3; in script mode
  // both move up by one.
  const bool fromInput = argv.size() >= at + 4 && argv[at + 2] == "-";
  if (fromInput) {
    pdf = pathOf(argv[at + 3]);
  } else if (argv.size() >= at + 3) {
    pdf = pathOf(argv[at + 2]);
    pdf.replace_extension(".pdf");
  }

  // trap goes before ignoreterm, so with both given SIGTERM ends up ignored. Both go before the
  // grandchild, which inherits these settings through fork.
  if (mode.trap) trapEndingSignals(record.value_or(""));
  if (mode.ignoreTerm) ignoreTerm();
  if (mode.grandchildMs && !pdf.empty()) {
    const unsigned ms = *mode.grandchildMs;
    recordAs("grandchild", startGrandchild(ms, [&] {
               std::this_thread::sleep_for(std::chrono::milliseconds(ms));
               writeFile(pdf, pdfStub());
               recordAs("late", "");
             }));
  }
  if (mode.stop) {
    recordAs("stopped", "");
    stopSelf();
  }
  if (mode.sleepMs > 0) {
    std::this_thread::sleep_for(std::chrono::milliseconds(mode.sleepMs));
  }
  if (mode.meet > 0 && record) {
    // Named by a random number: copies of this program have no other name
    // that is sure to differ on every system.
    recordAs(("arrived-" + std::to_string(std::random_device()())).c_str(), "");
    // Counts this copy's own file too, and any left in the folder by earlier runs.
    const auto arrived = [&] {
      unsigned n = 0;
      for (const auto& entry : fs::directory_iterator(pathOf(*record))) {
        if (entry.path().filename().string().starts_with("arrived-")) ++n;
      }
      return n;
    };
    // A generous bound, only for a run that never overlaps.
    for (int i = 0; arrived() < mode.meet; ++i) {
      // 12000 rounds of 10 ms make the two minutes.
      if (i == 12000) {
        std::cerr << "fake_typst: only " << arrived() << " of " << mode.meet
                  << " copies met\n";
        return 4;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
  // Started before the early exits below, so that the child can outlive this process with the
  // input still open.
  if (mode.holdSeconds > 0) {
    recordAs("holder", holdInputInBackground(mode.holdSeconds));
  }
  if (mode.exitStatus) std::exit(static_cast<int>(*mode.exitStatus));
  if (mode.signal) dieBySignal(*mode.signal);

  std::string input;
  if (mode.closeIn) {
    closeInput();
  } else {
    input = readInput();
    recordAs("stdin", input);
  }
  // Returns before the status and parent signal below, so fail and killparent have no effect
  // together with nopdf.
  if (mode.noPdf) return 0;

  std::string document = input;
  if (pdf.empty()) {
    std::cerr << "fake_typst: no file to compile\n";
    return 2;
  }
  // When a source file is named, the document is in that file and not on standard input.
  if (mode.echo && !fromInput) document = readFile(pathOf(argv[at + 2]));
  std::error_code ignored;
  if (mode.pdfLink) {
    // create_symlink fails if anything is already at the path.
    fs::remove(pdf, ignored);  // as ln -sf replaces what is there
    fs::create_symlink(pathOf(*mode.pdfLink), pdf, ignored);
  } else if (mode.removePdf) {
    fs::remove(pdf, ignored);
  } else {
    // Given data wins over echo when both are set.
    writeFile(pdf, mode.pdfData ? *mode.pdfData
                   : mode.echo  ? pdfStub(document)
                                : pdfStub());
  }
  if (mode.killParent) {
    // A SIGTERM the parent sends back in response must not end this process before it returns its
    // status.
    ignoreTerm();
    signalParent(*mode.killParent);
  }
  return static_cast<int>(mode.failStatus.value_or(0));
}

}  // namespace codebook::fake_typst
