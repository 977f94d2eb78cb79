// Names of a run's result file: the default name from the protocol number and the time, the
// laboratory's name template, the automatic run's name, the program folder's fallback, and
// the character rule every name built from outside text keeps (shell/file_names.h).
#pragma once

#include <ctime>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "shell/file_names.h"

namespace lumora {

struct ResultNameInput {
    std::string ProtocolName_str;  // language text
    std::string NumProtocol;       // Run_NumProtocol
    std::tm Now{};
    bool TemplateOn = false;       // Template_FN
    bool TemplateNumber = false;   // Template_NUM
    std::string TemplateCaption = "Protocol";
    std::string TemplateFormatted = "d mmmm h nn";
};

// The name without folder and extension: ProtocolName_str + "_" + number + "_d_mm_h_nn", or by
// the template (caption, number, "_" and the formatted time, blanks made "_").
std::string ResultFileName(const ResultNameInput& input);

// The automatic run's path: folder, template name, then the plate barcode or the time
// "_d_mm_h_nn", and the extension.
std::filesystem::path AutoRunResultPath(const std::filesystem::path& folder, const std::string& templateName,
                                        const std::string& plateBarcode, const std::tm& now, std::string_view extension);

// `path` when no file of that name exists, else the first of "<name>_2<ext>", "<name>_3<ext>",
// ... in its folder that does not: a name given without a dialog never replaces an earlier
// result.
std::filesystem::path FreeResultPath(const std::filesystem::path& path);

// The name a run takes for itself: `path`, or when a file of that name exists the first of
// "<name>_2<ext>", "<name>_3<ext>", ... that does not, made at once as an empty file that only
// this call could create (O_EXCL), so that another window or program naming its run in the same
// folder at the same moment gets another name. Empty when no file can be made there, with the
// reason in `why` when given.
std::filesystem::path ClaimFreeResultPath(const std::filesystem::path& path, std::string* why = nullptr);

// The same look for a free name with another way of making the file there: `make` makes it and
// gives 0, or the reason it could not (EEXIST: the name is in use, the next one is tried).
std::filesystem::path MakeFreeResultPath(const std::filesystem::path& path,
                                         const std::function<int(const std::filesystem::path&)>& make,
                                         std::string* why = nullptr);

// `path` made as an empty file for this run alone; false (with the reason) when it exists or
// cannot be made.
bool ClaimResultPath(const std::filesystem::path& path, std::string* why = nullptr);

// The program folder's fallback result file: "PCR_result" + extension, or, when a file of that
// name exists, the first of "PCR_result_2", "PCR_result_3", ... that does not, so that no
// earlier result is overwritten or deleted. The name is taken for the run as
// ClaimFreeResultPath takes it (in a folder that takes no file it is only looked for).
std::filesystem::path FallbackResultPath(const std::filesystem::path& appDir, std::string_view extension);
// The fallback's free name made by `make` (MakeFreeResultPath); empty, with the reason in `why`,
// when no file can be made there.
std::filesystem::path MakeFallbackResultFile(const std::filesystem::path& appDir, std::string_view extension,
                                             const std::function<int(const std::filesystem::path&)>& make,
                                             std::string* why = nullptr);

}  // namespace lumora
