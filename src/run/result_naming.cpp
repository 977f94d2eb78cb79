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

std::filesystem::path FallbackResultPath(const std::filesystem::path& appDir, std::string_view extension) {
    std::error_code ec;
    std::filesystem::path path = appDir / ("PCR_result" + std::string(extension));
    for (int n = 2; std::filesystem::exists(path, ec); ++n)
        path = appDir / ("PCR_result_" + std::to_string(n) + std::string(extension));
    return path;
}

}  // namespace lumora
