#include "src/template_path.h"

#include "src/platform/files.h"
#include "src/platform/self.h"

namespace codebook {

std::string chooseTemplate(
    const std::string& doc, bool docGiven, const std::string& installedDir,
    const std::function<bool(const std::string&)>& isMissing) {
  if (docGiven || !isMissing(doc) || installedDir.empty()) return doc;
  // A forward slash serves on Windows as well.
  std::string installed = installedDir;
  if (installed.back() != '/' && installed.back() != '\\') installed += '/';
  installed += kTemplateName;
  return isMissing(installed) ? doc : installed;
}

std::string findTemplate(const std::string& doc, bool docGiven,
                         std::string_view argumentZero) {
  if (docGiven) return doc;
  const Result<std::string> dir = platform::installedDataDir(argumentZero);
  return chooseTemplate(doc, docGiven, dir ? *dir : std::string(),
                        [](const std::string& path) {
                          const Result<bool> taken = platform::queryPath(path);
                          return taken && !*taken;
                        });
}

}  // namespace codebook
