// The test editor as a whole, without its window: the working table it edits, the page that
// shows a test, the checks and the commit of OK, deleting and renaming a test, and the member
// lookup of the multi-test preview. The form's handlers call these.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "testdefs/test_editor_texts.h"
#include "testdefs/test_info.h"
#include "testdefs/tests_file_context.h"
#include "testdefs/tests_file_writer.h"

namespace lumora {

class ReportLibrary;

// The editor's working copy of the test table and its count; filled from Test_Table each time
// an editor is made, copied back only by OK.
extern TestTable TestSystem_Test_Table;
extern int32_t TestSystem_Count_Test;
// The entry whose name is being typed in the test-name box.
extern int NameEditIndex;

// Pages of Page_TypeTest.
namespace TestEditorPage {
inline constexpr int Single = 0;
inline constexpr int Multi = 1;
inline constexpr int Biocenose = 2;
inline constexpr int Package = 3;
inline constexpr int CpAll = 4;
inline constexpr int Count = 5;
}  // namespace TestEditorPage

// The family kinds shown on the tube-package page (every kind with a package but CpAll).
bool IsPackagePageKind(int32_t kind);
// Whether the tube-package page offers its additional-settings button for a kind: every package
// kind but HLA typing (0x400) and AZF (0x5000).
bool PackagePageOffersKindSettings(int32_t kind);
// The page of a kind (a multi-test always goes to the multi-test page).
int PageOfKind(int32_t kind);
int PageOfTest(const TEST_INFO& test);
// The text-image target of a page's program picture (2 to 6).
int ProgramImageTarget(int page);
// The image of the form's image list drawn beside a test's name for its kind; -1 for none.
int KindIconOfTest(int32_t kind);
inline constexpr int kMultiTestIcon = 12;

// Construction: entries 0..count-1 of the source copied whole into the working table, the
// count taken over.
void CopyTestsForEditing(const TestTable& source, int count, TestTable& working, int32_t& workingCount);

// OK, step 1: names of the tests (not multi-tests) without a program, and the warning.
std::vector<std::string> TestsWithoutProgram(const TestTable& working, int count);
std::string ProgramAbsentMessage(const TestEditorTexts& texts, const std::vector<std::string>& names);
// OK, step 2: every concentration of the first `standards` standards is 0 in every channel.
bool StandardConcentrationsAllZero(const TEST_INFO& test, int standards);
// The warning when a CpAll test's report form is not installed.
std::string MethodAbsentMessage(const TestEditorTexts& texts, const std::string& method);

// Tube_ProgNames of a CpAll test: for every name of every tube line of tubeNames, the key of
// the first "key=value" pair of nameList (";"-separated) whose value equals the name without
// regard to case, or "-"; each followed by ";", each tube line by CR-LF.
std::string TranslateCpAllTubeNames(const std::string& tubeNames, const std::string& nameList);

// What OK's save came to. Nothing of the program's table, count, report forms or file changes
// unless Written.
struct TestEditorCommitResult {
    bool Written = false;
    // The file changed on disk since it was read: ask the user, then commit again with
    // ReplaceChangedFile and this DiskStamp.
    bool ChangedOnDisk = false;
    std::optional<platform::FileStamp> DiskStamp;
    std::string Caption;  // a refusal or failure to show
    std::string Message;
    std::vector<std::string> Warnings;  // the writer's and the re-read's
    std::string FilePath;
};

// OK, steps 5 to 9: the working entries (CpAll tube names translated with the library when it
// offers GetReportFormInfo) replace entries 0..workingCount-1 of a copy of the table, the
// report forms replace the context's, and the copy is written through the test file writer.
// Only a written file makes the copy the program's table (read back from the file), the
// count workingCount and the context the writer's; a refusal or a failed save leaves table,
// count, context and file as they were.
TestEditorCommitResult CommitTestEdits(TestsFileContext& context, TestTable& table, int32_t& count,
                                       const TestTable& working, int workingCount,
                                       const ReportFormsList& reportForms, const ReportLibrary* library,
                                       const TestsFileWriteOptions& options = {});

// The hidden delete button: entry `index` removed, the ones after it moved down (the old last
// entry stays beyond the count). False, and nothing changed, with fewer than two tests.
bool DeleteTestAt(TestTable& working, int32_t& workingCount, int index);

// A name typed for entry `index` that the file could not hold as it stands, or that another
// test of the working table already has with the same version (section names compare
// without regard to case): the message why; nothing when the name may stay.
std::optional<std::string> NameRefusal(const TestTable& working, int count, int index, const std::string& name,
                                       const TestEditorTexts& texts);

// The multi-test preview of the member chosen in the member list.
struct MultiTestPreview {
    std::string NameLabel;    // "(" + name + ")" when the member was found
    std::string ProgramName;  // the member's Name_Program when its program is drawn
    std::string ProgramLines; // the program, one command per CR-LF line; empty: clear the picture
};
// chosen: the text of the chosen member line, nothing when none is chosen. The first entry of
// the first searchCount whose name is exactly the text is the member.
MultiTestPreview PreviewMultiTestMember(const TestTable& working, int searchCount, const std::string* chosen);

}  // namespace lumora
