// The hand-off of the loaded result file to the outside e-mail program "LM_Email", which lies
// beside the suite's programs.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace lumora {

// The tag that tells the e-mail program to speak English (any interface language but Russian).
inline constexpr const char* kEmailEnglishTag = "eng";

// The arguments: the result file ("pp" when none is loaded), then the tag when idLang is not 0.
std::vector<std::string> EmailArguments(const std::string& resultFileName, int idLang);

// The program's path: LM_Email beside the suite's programs.
std::filesystem::path EmailProgramPath();

// Starts the e-mail program by its absolute path with the arguments (never through a shell).
// Empty on success, else why it could not be started.
std::string StartEmailProgram(const std::string& resultFileName, int idLang);

}  // namespace lumora
