/*
 * Reads the leading lines of a small text file and spreads them by position over the held texts of
 * a MeltCurve_auto. A short list leaves the remaining texts as they were.
 */
#include "testsettings/melting_files.h"

#include <fstream>

#include "platform/codepage.h"
#include "shell/text_lines.h"

namespace lumora {

MeltingFileLines ReadMeltingFileLines(const std::filesystem::path& file, int count) {
    MeltingFileLines out;
    std::ifstream in(file, std::ios::binary);
    if (!in) return out;
    // A line is read up to 4,999 characters; what follows on a longer line is dropped.
    constexpr std::size_t kLineLimit = 4999;
    std::string line;
    // The count is tested before the read, so a count of 0 reads nothing and still ends as
    // complete.
    while (static_cast<int>(out.Lines.size()) < count && std::getline(in, line)) {
        // The cut is made on the single-byte code page 1251 text, where it cannot split a
        // character; after the conversion to UTF-8 it could.
        if (line.size() > kLineLimit) line.resize(kLineLimit);
        out.Lines.push_back(TrimText(platform::Cp1251ToUtf8(line)));
    }
    out.Complete = static_cast<int>(out.Lines.size()) == count;
    return out;
}

void PutSampleTypes(MeltCurve_auto& held, const std::vector<std::string>& lines) {
    std::string* texts[] = {&held.Homozygote_1, &held.Homozygote_2, &held.Invalid_type, &held.Heterozygote};
    for (std::size_t i = 0; i < lines.size() && i < 4; ++i) *texts[i] = lines[i];
}

void PutStandards(MeltCurve_auto& held, bool hex, const std::vector<std::string>& lines) {
    std::string* fam[] = {&held.Heterozygote, &held.Homozygote_1, &held.Homozygote_2};
    std::string* hexTexts[] = {&held.Heterozygote_second, &held.Homozygote_1_second, &held.Homozygote_2_second};
    for (std::size_t i = 0; i < lines.size() && i < 3; ++i) *(hex ? hexTexts : fam)[i] = lines[i];
}

}  // namespace lumora
