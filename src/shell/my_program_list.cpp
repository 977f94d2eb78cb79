/*
 * Loads and saves the program list, which is code page 1251 on disk and UTF-8 lines in memory.
 * Loading falls back to the built-in example when the file yields no lines, so its result is never
 * empty. Saving turns an exception into false.
 */
#include "shell/my_program_list.h"

#include "platform/codepage.h"
#include "platform/file_io.h"
#include "platform/paths.h"
#include "shell/text_lines.h"

namespace lumora {

const std::vector<std::string>& ExampleProgramLines() {
    static const std::vector<std::string> lines = {
        "XPRG 0 35 0", "XLEV 9400 30 0 0 0 0", "XCYC 1",  "XLEV 9200 10 0 0 0 0", "XLEV 6200 10 0 0 0 1",
        "XLEV 7200 10 0 0 0 0", "XCYC 30", "XLEV 1000 10 0 0 0 0", "XHLD", "XSAV EXAMPLE_1"};
    return lines;
}

std::vector<std::string> LoadMyProgramList(const std::string& applicationDir) {
    std::vector<std::string> lines;
    if (auto bytes = platform::TryReadFileBytes(platform::JoinAppPath(applicationDir, "\\My_Program.dat"))) {
        const std::string text = platform::Cp1251ToUtf8(*bytes);
        // A file of blanks only leaves the list empty and so takes the same path as a missing one.
        if (!TrimText(text).empty()) lines = SplitLines(text);
    }
    if (!lines.empty()) return lines;
    const auto example = platform::JoinAppPath(applicationDir, "\\EXAMPLE_1.lma");
    try {
        platform::WriteFileAtomically(example, JoinLinesCrLf(ExampleProgramLines()));
    } catch (const std::exception&) {
        // A failed write of the example is not reported; the list still holds it.
    }
    // The header must come before the program's lines and name the path the example was written to
    // above.
    lines.push_back("%PROGRAM%name=EXAMPLE_1%path=" + example.string());
    lines.insert(lines.end(), ExampleProgramLines().begin(), ExampleProgramLines().end());
    return lines;
}

bool SaveMyProgramList(const std::string& applicationDir, const std::vector<std::string>& lines) {
    try {
        // The conversion also runs inside the try, so a standard exception from it gives false
        // too.
        platform::WriteFileAtomically(platform::JoinAppPath(applicationDir, "\\My_Program.dat"),
                                      platform::ToCp1251(JoinLinesCrLf(lines)));
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace lumora
