/*
 * Finds the test definitions file of a manager entry, lists a file's sections with their signature
 * states, and copies chosen sections into the users' files. Entry numbers link the parts: 0 is the
 * guest and entry n is the operator at index n - 1, and ManagerEntryFile turns either into a path
 * or an empty one. Failures to read a file or to accept an operator name are reported in the
 * results, so the caller has to look at Error and Refused.
 */
#include "testdefs/test_file_manager.h"

#include "platform/codepage.h"
#include "platform/file_io.h"
#include "platform/ini_text.h"
#include "shell/operators.h"
#include "shell/text_lines.h"
#include "testdefs/signature.h"
#include "testdefs/test_sections_copy.h"
#include "testdefs/tests_file_reader.h"
#include "testdefs/tests_file_context.h"
#include "testdefs/tests_file_values.h"

namespace lumora {

std::filesystem::path ManagerEntryFile(const std::filesystem::path& applicationDir, int entry,
                                       const std::string& entryText) {
    if (entry == 0) return applicationDir / "Test_INFO.ini";
    if (entry < 0 || !IsSafeOperatorName(entryText)) return {};
    // The folder is compared through a dummy child "x" because applicationDir may end in a
    // separator: "app/" differs from "app" as a path, but the parent of "app/x" is "app" in both
    // cases.
    const std::filesystem::path file = applicationDir / OperatorTestInfoFile(entryText);
    // The name makes one file directly in the program folder, nothing else.
    if (file.parent_path() != (applicationDir / "x").parent_path() ||
        file.filename().string() != OperatorTestInfoFile(entryText))
        return {};
    return file;
}

// Only the spellings ".ini" and ".INI" count, at any position: "Tests" becomes "Tests.ini", while
// "Tests.ini.old" stays as it is.
std::string WithIniExtension(const std::string& chosen) {
    if (chosen.empty() || chosen.find(".ini") != std::string::npos || chosen.find(".INI") != std::string::npos)
        return chosen;
    return chosen + ".ini";
}

FileSectionList ListFileSections(const std::filesystem::path& file, const std::filesystem::path& certificateFile) {
    FileSectionList list;
    const auto stamp = platform::StatFile(file);
    // A missing file is not an error: Exists stays false and Error empty, which tells it apart
    // from a file that could not be read.
    if (!stamp) return list;
    list.Exists = true;
    // The size is tested before reading, so an oversized file is never loaded into memory. The
    // shift by 20 in the message turns bytes into megabytes.
    if (static_cast<unsigned long long>(stamp->size) > MaxTestsFileBytes) {
        list.Error = file.string() + ": the file is larger than " + std::to_string(MaxTestsFileBytes >> 20) +
                     " MB and is not a test definitions file";
        return list;
    }
    std::string bytes;
    try {
        bytes = platform::ReadFileBytes(file);
    } catch (const platform::FileError& e) {
        list.Error = e.what();
        return list;
    }
    FileSignatureCheck states = CheckFileSignatures(file, certificateFile);
    list.Messages = std::move(states.Messages);
    const RawSections sections = SplitRawSections(bytes);
    for (size_t i = 0; i < sections.Sections.size(); ++i) {
        const RawSection& raw = sections.Sections[i];
        std::vector<std::string> lines;
        // Starts at 1 to pass over the section's first line, then reduces the rest to plain
        // "key=value" lines without blanks around either part.
        for (size_t k = 1; k < raw.Lines.size(); ++k) {
            const std::string_view trimmed = platform::TrimIniBlanks(raw.Lines[k]);
            const size_t eq = trimmed.find('=');
            // The empty test must stand before front(), which is undefined on an empty view.
            if (trimmed.empty() || trimmed.front() == ';' || eq == std::string_view::npos) continue;
            // Splits at the first "=", so a value may contain more of them: "Name_Test = A=B"
            // becomes "Name_Test=A=B".
            lines.push_back(std::string(platform::TrimIniBlanks(trimmed.substr(0, eq))) + "=" +
                            std::string(platform::TrimIniBlanks(trimmed.substr(eq + 1))));
        }
        const IniSectionView view(lines);
        FileSectionItem item;
        item.Section = raw.Name;
        // The fallback depends on whether the key is present, not on what it holds.
        item.Display = view.Has("Name_Test") ? view.Text("Name_Test", "") : std::string(FirstWord(raw.Name));
        item.Version = view.Text("Version_Test", "");
        if (TrimText(item.Version).empty()) item.Version = "v1.0";
        // States are matched to sections by position, so both lists must follow the file's order;
        // a section without a state is shown as "-1".
        item.State = i < states.States.size() ? states.States[i] : "-1";
        list.Items.push_back(std::move(item));
    }
    return list;
}

std::vector<UserFileCopy> CopyIntoEveryUserFile(const std::filesystem::path& source, const std::vector<bool>& chosen,
                                                const std::filesystem::path& applicationDir,
                                                const std::vector<std::string>& operatorNames, int sourceEntry,
                                                const TestsFileContext& context, const SectionCopyTexts& texts,
                                                const std::string& unsafeOperatorText,
                                                const std::function<ExistingSectionAnswer(const CheckedSection&)>& ask) {
    std::vector<UserFileCopy> copies;
    for (int entry = 0; entry <= static_cast<int>(operatorNames.size()); ++entry) {
        // With three operators and sourceEntry 2, the results are for entries 0, 1 and 3. A
        // position in the returned list is therefore not an entry number; use Entry for that.
        if (entry == sourceEntry) continue;
        UserFileCopy copy;
        copy.Entry = entry;
        const std::string text = entry == 0 ? std::string() : operatorNames[static_cast<size_t>(entry - 1)];
        copy.Target = ManagerEntryFile(applicationDir, entry, text);
        // A refused name still adds a result, so every entry except the source is accounted for.
        if (copy.Target.empty()) {
            copy.Result.Refused = true;
            copy.Result.Message = FormatMessage(unsafeOperatorText, text);
        } else {
            SectionCopyRequest request;
            request.Target = copy.Target;
            request.AskExisting = ask;
            request.AskAboutReportForms = true;
            // Targets are handled one after another with the same ask callback, so the user may be
            // asked again for each file.
            copy.Result = CopyTestFileSections(source, chosen, request, context, texts);
        }
        copies.push_back(std::move(copy));
    }
    return copies;
}

}  // namespace lumora
