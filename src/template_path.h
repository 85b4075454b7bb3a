// Which template file a run reads when the working directory may not hold
// the default one: an installed program runs from anywhere.
#ifndef CODEBOOK_TEMPLATE_PATH_H_
#define CODEBOOK_TEMPLATE_PATH_H_

#include <functional>
#include <string>
#include <string_view>

#include "base/result.h"

namespace codebook {

// The file name of the default template, in the working directory and in
// the directory installed with the program.
inline constexpr std::string_view kTemplateName = "dravelinA7.typ";

// An explicit -doc is always used as given. Otherwise the default path wins
// when anything is there (or the system cannot tell), then the copy in
// installedDir (empty when unknown) when it is there; when neither is, the
// default path again, so that the error names the file the user expects.
// isMissing says whether nothing at all is at a path.
std::string chooseTemplate(
    const std::string& doc, bool docGiven, const std::string& installedDir,
    const std::function<bool(const std::string&)>& isMissing);

// chooseTemplate on the real file system, with the directory installed
// beside the running executable (argumentZero as platform::installedDataDir
// takes it).
std::string findTemplate(const std::string& doc, bool docGiven,
                         std::string_view argumentZero);

// Refuses a template another user could have written: the codes the
// booklet prints are whatever the template makes of them, so a template
// planted in a shared directory would print the planter's codes. The file,
// and a link on the way to it, must be the user's own or the
// administrator's, writable by nobody else, in a directory nobody else can
// rename or replace entries of (a sticky shared one is fine: there only the
// file's owner may). A template the program is handed as a descriptor
// (/dev/stdin) and one that is not there pass: the read says what follows.
Status checkTemplate(const std::string& path);

}  // namespace codebook

#endif  // CODEBOOK_TEMPLATE_PATH_H_
