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

namespace {

// The directory the entry at path is in, as the system will look it up (as
// output.cc has it).
std::string directoryOf(const std::string& path) {
  std::size_t end = path.size();
  while (end > 0 && !platform::isSeparator(path[end - 1])) --end;
  if (end == 0) return ".";
  // "/x" lies in "/", and "dir//x" in "dir".
  while (end > 1 && platform::isSeparator(path[end - 2])) --end;
  return path.substr(0, end == 1 ? 1 : end - 1);
}

}  // namespace

Status checkTemplate(const std::string& path) {
  std::string where;
  TRY_ASSIGN(access, platform::examineFile(path, &where));
  if (!access) return Ok{};
  const std::string advice =
      "; чужой шаблон может напечатать чужие коды: возьмите шаблон из своего "
      "каталога или установленный с программой (укажите его в -doc)";
  if (access->ownedByOther) {
    const std::string what = where == path
                                 ? "шаблон " + path
                                 : "шаблон " + path + " (" + where + ")";
    return Error{what + " принадлежит другому пользователю (" + access->owner +
                 ")" + advice};
  }
  if (access->writableByOthers) {
    return Error{"шаблон " + path +
                 " могут менять другие пользователи (владелец " +
                 access->owner + ")" + advice + ", или уберите у него права " +
                 "на запись для группы и остальных (chmod go-w " + path + ")"};
  }
  // The directories on the way: of the name as given, and of the file the
  // links lead to.
  for (const std::string& dir : {directoryOf(path), directoryOf(where)}) {
    TRY_ASSIGN(open, platform::openToOthers(dir));
    if (open) {
      return Error{"шаблон " + path + " лежит в каталоге " + *open +
                   ", где другие пользователи могут его подменить" + advice};
    }
  }
  return Ok{};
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
