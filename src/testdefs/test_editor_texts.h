// Language texts of the test editor: the members named after their keys (most in the form's
// message section, four in the common section) and the editor's own messages about saving
// and renaming.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace lumora {

inline constexpr const char* kTestEditorFormName = "TestSystem_Form";

struct TestEditorTexts {
    std::string Box_Fam_str, Specific_str, IC_str, Standart_str, format_str, Variant_1_str, Variant_2_str,
        Type_TubeRHD_str, Type_TubeGender_str, Type_TubeQP_str, Type_TubeImmunity_str, Type_TubeHPV_str,
        Type_TubeHLA_str, Type_TubeAZF_str, default_str, NameResearch_str, NameAlgorithm_str, NullStandart_str,
        MethodIsAbsent_str, ProgramIsAbsent_str_0, ProgramIsAbsent_str_1, Attention_0_str;
    std::string Form_Caption;
    // The editor's own messages; %1 stands for a path or a name.
    std::string ChangedOnDiskAsk_str, NameExists_str, NameEmpty_str, NameCodePage_str, DamagedTest_str;
};

// One text of the table: its key, whether it lives in the common section, its member, and the
// built-in text (nullptr where the editor has none).
struct TestEditorTextKey {
    const char* Key;
    bool Common;
    std::string TestEditorTexts::*Member;
    const char* BuiltIn;
};
const std::vector<TestEditorTextKey>& TestEditorTextKeys();

// The built-in texts of the table (empty where there is none).
TestEditorTexts BuiltInTestEditorTexts();
// The built-in texts, replaced by the language file's (also by an empty one) when the file
// exists.
TestEditorTexts LoadTestEditorTexts(const std::filesystem::path& languageFile);

}  // namespace lumora
