// What the test file manager works on, without its window: the test definitions file of each
// entry of its lists (the guest's, each operator's, a chosen file), the sections of a file as
// the manager lists them with their signature states and versions, and the name of a new file.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "testdefs/test_sections_copy.h"

namespace lumora {

// The file of an entry of the manager's lists, always in the program folder: entry 0 (guest)
// "Test_INFO.ini", an operator entry "TestINFO_" + its text + ".ini". Empty for an operator
// name that would not make a file name inside the program folder (a path separator, "..",
// a control character).
std::filesystem::path ManagerEntryFile(const std::filesystem::path& applicationDir, int entry,
                                       const std::string& entryText);

// A file name chosen for a new test file: ".ini" appended unless the name holds ".ini" or
// ".INI" anywhere; empty stays empty.
std::string WithIniExtension(const std::string& chosen);

// One section of a file as the manager lists it.
struct FileSectionItem {
    std::string Section;  // the section's name
    std::string Display;  // Name_Test when the section has it, else the first word of its name
    std::string State;    // signature state "-1", "0" or "1"
    std::string Version;  // Version_Test, "v1.0" when missing or blank
    // The marks line of the manager's lists: state, a blank, version.
    std::string Mark() const { return State + " " + Version; }
};
struct FileSectionList {
    bool Exists = false;
    std::vector<FileSectionItem> Items;   // every section in file order, "#ReportForms" too
    std::vector<std::string> Messages;    // the certificate's dates
    std::string Error;                    // the file could not be read
};
FileSectionList ListFileSections(const std::filesystem::path& file, const std::filesystem::path& certificateFile);

// The copy into every user's file: the guest's (entry 0) and each operator's (entries 1..n), but
// the file of entry `sourceEntry` (the source itself; -1 for a file chosen elsewhere). An
// operator whose name makes no file in the program folder gets a refusal naming it
// (unsafeOperatorText, %1 the name). Each file is copied into on its own, so one refusal
// leaves the other files to their own copies.
struct UserFileCopy {
    int Entry = 0;
    std::filesystem::path Target;
    SectionCopyResult Result;
};
std::vector<UserFileCopy> CopyIntoEveryUserFile(const std::filesystem::path& source, const std::vector<bool>& chosen,
                                                const std::filesystem::path& applicationDir,
                                                const std::vector<std::string>& operatorNames, int sourceEntry,
                                                const TestsFileContext& context, const SectionCopyTexts& texts,
                                                const std::string& unsafeOperatorText,
                                                const std::function<ExistingSectionAnswer(const CheckedSection&)>& ask);

}  // namespace lumora
