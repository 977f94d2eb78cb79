/*
 * Puts together the arguments for the e-mail program and starts it, handing a failed start back as
 * its error text.
 */
#include "export/email_handoff.h"

#include "platform/process.h"
#include "shell/text_lines.h"

namespace lumora {

std::vector<std::string> EmailArguments(const std::string& resultFileName, int idLang) {
    // A name of blanks alone counts as no file; a real name is passed on untrimmed.
    std::vector<std::string> args{TrimText(resultFileName).empty() ? std::string("pp") : resultFileName};
    if (idLang != 0) args.emplace_back(kEmailEnglishTag);
    return args;
}

std::filesystem::path EmailProgramPath() { return platform::SuiteProgramPath("LM_Email"); }

std::string StartEmailProgram(const std::string& resultFileName, int idLang) {
    platform::StartOptions options;
    options.reapWhenDone = true;
    const platform::ProcessStart start =
        platform::StartProgram(EmailProgramPath(), EmailArguments(resultFileName, idLang), options);
    return start.Ok() ? std::string() : start.error;
}

}  // namespace lumora
