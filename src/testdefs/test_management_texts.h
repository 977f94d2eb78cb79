// Language texts of the test list dialog, the new-name dialog and the test file manager, with
// the texts the copy of test sections refuses with; the members are named after their keys.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "testdefs/test_sections_copy.h"

namespace lumora {

inline constexpr const char* kEditTestFormName = "EditTest_Form";
inline constexpr const char* kNewNameTestFormName = "NewNameTest_Form";
inline constexpr const char* kManagerTestsFormName = "Form_ManagerTests";

struct TestManagementTexts {
    // Common section.
    std::string Attention_str, OnlyRead_str, Guest_str;
    // The test list dialog.
    std::string EditTest_Caption, DeleteTest_str, Attention_Test_str, tmp0_str, CopyDamaged_str;
    // The new-name dialog.
    std::string NewName_Caption, NewName_Title, TestExist_str, NameCodePage_str;
    // The test file manager.
    std::string Manager_Caption, SaveCopy_str, ForAllUsers_str, FromIniFile_str, ToIniFile_str, UnsafeOperator_str;
    // Refusals of a copy (manager and group import).
    std::string SameTestTwice_str, NothingCopied_str;
};

struct TestManagementTextKey {
    const char* Form;  // nullptr: the common section
    const char* Key;
    std::string TestManagementTexts::*Member;
    const char* BuiltIn;
};
const std::vector<TestManagementTextKey>& TestManagementTextKeys();

TestManagementTexts BuiltInTestManagementTexts();
// The built-in texts, replaced by the language file's (also by an empty one) when the file
// exists.
TestManagementTexts LoadTestManagementTexts(const std::filesystem::path& languageFile);

// The refusal texts of a copy, with the program's limit text.
SectionCopyTexts CopyTextsOf(const TestManagementTexts& texts, const std::string& testLimitText);

}  // namespace lumora
