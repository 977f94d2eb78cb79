/*
 * Turns the name lists reported by a calculation module into the choices offered for a tube cell.
 * LoadCpAllModule queries the library, picks the algorithm and joins the lists into one text whose
 * groups are marked by "~". CpAllNameChoices then extracts the chosen group through GetNameGroup,
 * removes duplicates and adds the fixed tail.
 */
#include "testdefs/test_editor_cpall.h"

#include "platform/codepage.h"
#include "shell/text_lines.h"
#include "testdefs/report_library.h"
#include "testdefs/test_editor_load.h"

namespace lumora {

namespace {

std::string Replace(std::string text, char from, std::string_view to) {
    std::string out;
    for (char c : text) {
        if (c == from) out += to;
        else out += c;
    }
    return out;
}

}  // namespace

// "~P1=GAPDH" becomes "~GAPDH": the group mark stands before the key and would be lost with it if
// it were not put back.
std::string StripProgramPrefixes(const std::string& text) {
    std::string out;
    for (const auto& raw : SplitLines(text)) {
        std::string line = TrimText(raw);
        const size_t eq = line.find('=');
        if (eq != std::string::npos) {
            const bool tilde = line.find('~') != std::string::npos;
            line = (tilde ? "~" : "") + line.substr(eq + 1);
        }
        out += line + "\r\n";
    }
    return out;
}

// Names are first joined by ";" so that each "~" can become the line break between groups. GetLine
// then picks a whole group, and its ";" turn back into line breaks.
std::string GetNameGroup(const std::string& text, int k) {
    const std::string joined = Replace(JoinLinesCrLf(SplitLines(text)), '\r', "");
    const std::string groups = Replace(Replace(joined, '\n', ";"), '~', "\r\n");
    const std::string group = GetLine(groups, k);
    return Replace(group, ';', "\r\n");
}

std::string UniqueLines(const std::string& text) {
    std::vector<std::string> kept;
    for (const auto& line : SplitLines(text)) {
        bool seen = false;
        for (const auto& k : kept) seen = seen || platform::EqualNoCaseUtf8(k, line);
        if (!seen) kept.push_back(line);
    }
    return JoinLinesCrLf(kept);
}

std::vector<std::string> CpAllNameChoices(const std::string& nameLists, int algorithms, int chosen) {
    std::string choices;
    // With fewer than two algorithms the text has no groups to pick from and is used whole. With
    // more and none chosen, just the tail is offered.
    if (algorithms < 2) choices = nameLists;
    else if (chosen >= 0) choices = GetNameGroup(nameLists, chosen);
    // Empty lines of a group (the list's own separators) offer nothing to choose.
    std::vector<std::string> lines;
    for (auto& line : SplitLines(UniqueLines(JoinLinesCrLf(SplitLines(choices)) + kCpAllChoiceTail)))
        if (!line.empty()) lines.push_back(std::move(line));
    return lines;
}

CpAllModuleInfo LoadCpAllModule(const ReportLibrary& library, const std::string& method, const std::string& progName) {
    CpAllModuleInfo info;
    const ReportFormInfo all = library.GetReportFormInfo(method, "");
    info.Algorithms = TubeItems(all.Algorithms);
    if (!info.Algorithms.empty()) {
        info.Chosen = 0;
        for (size_t i = 0; i < info.Algorithms.size(); ++i)
            if (platform::EqualNoCaseUtf8(info.Algorithms[i], progName)) {
                info.Chosen = static_cast<int>(i);
                break;
            }
        // A match keeps the caller's spelling of progName. Without a match Chosen stays 0 and the
        // first algorithm's name is taken.
        info.ProgName = info.Chosen == 0 && !platform::EqualNoCaseUtf8(info.Algorithms[0], progName)
                            ? info.Algorithms[0]
                            : progName;
    }
    info.OwnSettings = all.HasOwnSettings();
    if (info.Algorithms.size() < 2) {
        info.NameLists = all.NameList;
    } else {
        for (const auto& algorithm : info.Algorithms)
            info.NameLists += library.GetReportFormInfo(method, algorithm).NameList + "\r\n~";
    }
    // Splitting at ";" must come first, because the prefix is cut once per line: "P1=A;P2=B" left
    // whole would become "A;P2=B".
    info.NameLists = StripProgramPrefixes(Replace(info.NameLists, ';', "\r\n"));
    info.Choices = CpAllNameChoices(info.NameLists, static_cast<int>(info.Algorithms.size()), info.Chosen);
    return info;
}

}  // namespace lumora
