/*
 * Holds the test editor's logic apart from its window: edits go into a working copy of the test
 * table and reach the program's table through one commit. CopyTestsForEditing fills the copy,
 * DeleteTestAt and NameRefusal serve the edits made on it, and the two checks for missing programs
 * and all-zero standards supply grounds for warnings before saving. CommitTestEdits then builds a
 * candidate table, writes it to the file and swaps it in after a successful write. Loops over
 * entries stop at MaxTests even when a caller passes a larger count.
 */
#include "testdefs/test_editor.h"

#include "platform/codepage.h"
#include "shell/text_lines.h"
#include "testdefs/report_library.h"
#include "testdefs/test_kinds.h"
#include "testdefs/tests_file_values.h"

namespace lumora {

TestTable TestSystem_Test_Table;
int32_t TestSystem_Count_Test = 0;
int NameEditIndex = 0;

bool IsPackagePageKind(int32_t kind) {
    switch (kind) {
        case TestKind::Hla:
        case TestKind::HlaDq:
        case TestKind::Rhd:
        case TestKind::Gender:
        case TestKind::QualityPackage:
        case TestKind::Hpv:
        case TestKind::Azf:
        case TestKind::Immunity:
        case TestKind::CpAllMy:
            return true;
        default:
            return false;
    }
}

// Single is the fallback, so a kind unknown to these checks still gets a page.
int PageOfKind(int32_t kind) {
    if (kind == TestKind::Biocenose) return TestEditorPage::Biocenose;
    if (IsPackagePageKind(kind)) return TestEditorPage::Package;
    if (kind == TestKind::CpAll) return TestEditorPage::CpAll;
    return TestEditorPage::Single;
}

int PageOfTest(const TEST_INFO& test) {
    return test.Multi_Test ? TestEditorPage::Multi : PageOfKind(test.Type_Analysis);
}

int ProgramImageTarget(int page) {
    switch (page) {
        case TestEditorPage::Multi: return 3;
        case TestEditorPage::Biocenose: return 4;
        case TestEditorPage::Package: return 5;
        case TestEditorPage::CpAll: return 6;
        default: return 2;
    }
}

bool PackagePageOffersKindSettings(int32_t kind) {
    switch (kind) {
        case TestKind::Hpv:
        case TestKind::HlaDq:
        case TestKind::Rhd:
        case TestKind::Gender:
        case TestKind::Immunity:
        case TestKind::CpAllMy:
        case TestKind::QualityPackage: return true;
        default: return false;
    }
}

int KindIconOfTest(int32_t kind) {
    switch (kind) {
        case TestKind::Biocenose: return 16;
        case TestKind::Gender: return 24;
        case TestKind::Rhd: return 23;
        case TestKind::QualityPackage: return 17;
        case TestKind::Hpv: return 20;
        case TestKind::Azf: return 22;
        case TestKind::Hla:
        case TestKind::HlaDq: return 21;
        case TestKind::Immunity: return 26;
        case TestKind::CpAll: return 25;
        case TestKind::CpAllMy: return 27;
        default: return -1;
    }
}

// The count is clamped to 0..MaxTests before the copy, and workingCount receives the clamped
// value, so it can differ from the count passed in.
void CopyTestsForEditing(const TestTable& source, int count, TestTable& working, int32_t& workingCount) {
    if (count < 0) count = 0;
    if (count > MaxTests) count = MaxTests;
    working.CopyFrom(source, count);
    workingCount = count;
}

// A program of blanks counts as missing. Multi-tests are skipped, so their empty Text_Program
// gives no warning.
std::vector<std::string> TestsWithoutProgram(const TestTable& working, int count) {
    std::vector<std::string> names;
    for (int i = 0; i < count && i < MaxTests; ++i)
        if (!working[i].Multi_Test && TrimText(working[i].Text_Program).empty()) names.push_back(working[i].Name_Test);
    return names;
}

// Names "A" and "B" give str_0, a space, "A,B" and then str_1 directly, so any space after the
// names has to come from str_1 itself.
std::string ProgramAbsentMessage(const TestEditorTexts& texts, const std::vector<std::string>& names) {
    std::string joined;
    for (size_t i = 0; i < names.size(); ++i) joined += (i ? "," : "") + names[i];
    return texts.ProgramIsAbsent_str_0 + " " + joined + texts.ProgramIsAbsent_str_1;
}

// The first nonzero concentration ends the search. With standards at 0 or below nothing is
// compared and the answer is true.
bool StandardConcentrationsAllZero(const TEST_INFO& test, int standards) {
    if (standards > MaxStandards) standards = MaxStandards;
    for (const auto& channel : test.Conc_Standart)
        for (int j = 0; j < standards; ++j)
            if (channel[static_cast<size_t>(j)] != 0.0) return false;
    return true;
}

std::string MethodAbsentMessage(const TestEditorTexts& texts, const std::string& method) {
    if (TrimText(texts.MethodIsAbsent_str).empty()) return "Method: " + method + " is absent!";
    return method + " " + texts.MethodIsAbsent_str;
}

// With nameList "P1=GAPDH;P2=ACTB", the tube line "actb;foo" becomes "P2;-;" and CR-LF. The output
// keeps one item per name in the same order, so positions in Tube_ProgNames match those in
// Tube_Names.
std::string TranslateCpAllTubeNames(const std::string& tubeNames, const std::string& nameList) {
    std::vector<std::string> keys, values;
    for (const auto& line : SplitLines(SemicolonsToLines(nameList))) {
        const size_t eq = line.find('=');
        // A line without "=" or with nothing before it is no pair. Skipping it here keeps keys and
        // values the same length, which the shared index k below relies on.
        if (eq == std::string::npos || eq == 0) continue;
        keys.push_back(TrimText(std::string_view(line).substr(0, eq)));
        values.push_back(TrimText(std::string_view(line).substr(eq + 1)));
    }
    std::string out;
    for (const auto& tube : SplitLines(tubeNames)) {
        size_t start = 0;
        // An empty name between two separators still yields an item, so "a;;b" gives three. A
        // trailing ";" adds none, because start then equals the line's size.
        while (start < tube.size()) {
            size_t end = tube.find(';', start);
            if (end == std::string::npos) end = tube.size();
            const std::string name = tube.substr(start, end - start);
            std::string key = "-";
            for (size_t k = 0; k < values.size(); ++k)
                if (platform::EqualNoCase1251(platform::ToCp1251(values[k]), platform::ToCp1251(name))) {
                    key = keys[k];
                    break;
                }
            out += key + ";";
            start = end + 1;
        }
        out += "\r\n";
    }
    return out;
}

// All work is done on copies of the table and context, which replace the caller's objects after
// the write has succeeded. That is what lets the caller repeat the commit after a refusal.
TestEditorCommitResult CommitTestEdits(TestsFileContext& context, TestTable& table, int32_t& count,
                                       const TestTable& working, int workingCount,
                                       const ReportFormsList& reportForms, const ReportLibrary* library,
                                       const TestsFileWriteOptions& options) {
    if (workingCount < 0) workingCount = 0;
    if (workingCount > MaxTests) workingCount = MaxTests;
    // Starting from a full copy keeps the entries at and beyond workingCount as they were in the
    // program's table.
    TestTable candidate = table;
    const bool translate = library && library->HasGetReportFormInfo();
    for (int i = 0; i < workingCount; ++i) {
        TEST_INFO& entry = candidate[i];
        entry = working[i];
        // An entry with Damage text keeps the Tube_ProgNames it came with, as do all entries when
        // the library is absent or lacks GetReportFormInfo.
        if (translate && entry.Type_Analysis == TestKind::CpAll && entry.Damage.empty()) {
            const ReportFormInfo info = library->GetReportFormInfo(entry.CpAll.CpALL_progMethod, "");
            entry.CpAll.Tube_ProgNames = TranslateCpAllTubeNames(entry.CpAll.Tube_Names, info.NameList);
        }
    }
    TestsFileContext candidateContext = context;
    candidateContext.ReportFormList = reportForms;
    int32_t candidateCount = workingCount;

    const TestsFileWriteResult written = WriteTestsFile(candidateContext, candidate, candidateCount, options);
    TestEditorCommitResult result;
    result.FilePath = TestsFileTarget(candidateContext).string();
    result.Warnings = written.Warnings;
    for (const auto& w : written.Reread.Warnings) result.Warnings.push_back(w);
    // Returning before the swap leaves table, count and context untouched. The disk stamp is
    // handed on for a repeated commit, and a missing caption falls back to the general attention
    // text.
    if (!written.Written) {
        result.ChangedOnDisk = written.ChangedOnDisk;
        result.DiskStamp = written.DiskStamp;
        result.Caption = written.Caption.empty() ? context.Messages.Attention_str : written.Caption;
        result.Message = written.Message;
        return result;
    }
    // A failed re-read is reported as a warning and does not stop the commit, since the file has
    // already been written by then.
    if (written.Reread.Failed) result.Warnings.push_back(written.Reread.Error);
    table.Swap(candidate);
    count = candidateCount;
    context = std::move(candidateContext);
    result.Written = true;
    return result;
}

// With three tests and index 0, entries 1 and 2 move to 0 and 1 and the count becomes 2. The lower
// limit of two means that one test remains after any deletion.
bool DeleteTestAt(TestTable& working, int32_t& workingCount, int index) {
    if (workingCount < 2 || index < 0 || index >= workingCount) return false;
    for (int j = index; j < workingCount - 1; ++j) working[j] = working[j + 1];
    --workingCount;
    return true;
}

// Checks run in order: blank name, characters that code page 1251 cannot hold, then a section name
// already taken. The index must name an entry of the working table, because its Version_Test is
// read to form the section name.
std::optional<std::string> NameRefusal(const TestTable& working, int count, int index, const std::string& name,
                                       const TestEditorTexts& texts) {
    if (TrimText(name).empty()) return texts.NameEmpty_str;
    if (platform::Utf8To1251(name).lossy) return FormatMessage(texts.NameCodePage_str, name);
    const std::string section = name + " " + working[index].Version_Test;
    // The entry itself is skipped, otherwise confirming an unchanged name would be refused as a
    // duplicate of itself.
    for (int i = 0; i < count && i < MaxTests; ++i)
        if (i != index && SameSectionName(TestSectionName(working[i]), section))
            return FormatMessage(texts.NameExists_str, section);
    return std::nullopt;
}

// A null pointer means no member is chosen and gives an empty preview. An unknown name gives the
// same result.
MultiTestPreview PreviewMultiTestMember(const TestTable& working, int searchCount, const std::string* chosen) {
    MultiTestPreview preview;
    if (!chosen) return preview;
    for (int i = 0; i < searchCount && i < MaxTests; ++i) {
        const TEST_INFO& test = working[i];
        if (test.Name_Test != *chosen) continue;
        preview.NameLabel = "(" + test.Name_Test + ")";
        const std::string program = TrimText(test.Text_Program);
        // The label is already set here, so a member whose program is blank or "..." shows its
        // name while the empty ProgramLines clears the picture.
        if (program.empty() || program == "...") return preview;
        preview.ProgramName = test.Name_Program;
        preview.ProgramLines = SemicolonsToLines(test.Text_Program);
        return preview;
    }
    return preview;
}

}  // namespace lumora
