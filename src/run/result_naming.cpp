#include "run/result_naming.h"

#include <system_error>

#include "shell/date_time_text.h"
#include "shell/text_lines.h"

namespace lumora {

std::string ResultFileName(const ResultNameInput& in) {
    if (!in.TemplateOn) {
        return SafeFileNamePart(in.ProtocolName_str + "_" + in.NumProtocol + FormatDateTimeText("_d_mm_h_nn", in.Now));
    }
    std::string name = TrimText(in.TemplateCaption);
    if (in.TemplateNumber) name += in.NumProtocol;
    const std::string format = TrimText(in.TemplateFormatted);
    if (!format.empty()) {
        if (!name.empty()) name += "_";
        name += FormatDateTimeText(format, in.Now);
    }
    for (char& c : name)
        if (c == ' ') c = '_';
    return SafeFileNamePart(name);
}

std::filesystem::path AutoRunResultPath(const std::filesystem::path& folder, const std::string& templateName,
                                        const std::string& plateBarcode, const std::tm& now, std::string_view extension) {
    const std::string tail = plateBarcode.empty() ? FormatDateTimeText("_d_mm_h_nn", now) : plateBarcode;
    return folder / (SafeFileNamePart(templateName + tail) + std::string(extension));
}

std::filesystem::path FreeResultPath(const std::filesystem::path& path) {
    std::error_code ec;
    std::filesystem::path free = path;
    const std::string stem = path.stem().string(), extension = path.extension().string();
    for (int n = 2; std::filesystem::exists(free, ec); ++n)
        free = path.parent_path() / (stem + "_" + std::to_string(n) + extension);
    return free;
}

std::filesystem::path FallbackResultPath(const std::filesystem::path& appDir, std::string_view extension) {
    return FreeResultPath(appDir / ("PCR_result" + std::string(extension)));
}

}  // namespace lumora
