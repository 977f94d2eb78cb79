// What the reader and the writer of the test definitions file keep between calls and take
// from the program: the program folder and file name, the frame's texts, the path and stamp
// of the file last read and its report forms. The protocol frame holds one of these.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "platform/file_io.h"
#include "testdefs/test_info.h"
#include "testdefs/test_kinds.h"

namespace lumora {

// Message texts of the test definitions file. The first two come from the language file's
// common section (the shell fills them); the others are this unit's own texts, with the
// placeholders %1 (a path or a name) and %2 (a second detail).
struct TestsFileMessages {
    std::string Attention_str = "Внимание!";
    std::string OnlyRead_str;
    std::string ChangedOnDisk_str =
        "The test definitions file %1 was changed by another program after it was read. "
        "Nothing was saved; reload the tests and make the changes again.";
    std::string DuplicateTest_str =
        "Two tests have the same name and version \"%1\". Nothing was saved; give one of them "
        "another name or version.";
    std::string TooManyTests_str =
        "The test definitions file %1 holds more than 384 tests; %2 of them were not loaded. "
        "Saving would remove them, so nothing was saved.";
    std::string Busy_str = "The test definitions file %1 is being saved by another program; try again.";
    std::string Lossy_str = "Some characters of the tests have no form in code page 1251 and were saved as \"?\".";
    std::string DamagedTest_str =
        "%1. The test is shown marked and is saved back unchanged; correct it in the file.";
};

struct TestsFileContext {
    // Inputs, set by the program.
    std::filesystem::path ApplicationDir;         // Application_Dir
    std::string TestInfoFile = "Test_INFO.ini";   // TMainForm::TestInfoFile
    std::filesystem::path RegistryStore;          // empty: the store of the settings root
    ProtocolTexts Texts;
    TestsFileMessages Messages;
    TestPreference GlobalPreference = DefaultPreference();  // copied into the example test
    std::string DecimalSeparator = ".";           // the system's, for the "system" number forms
    const DyeNameTable* Dyes = &Dye_Names;

    // State of the last read.
    std::filesystem::path TestsFilePath;
    ReportFormsList ReportFormList;               // TMainForm::ReportFormList
    bool HasRead = false;
    std::optional<platform::FileStamp> ReadStamp; // nothing: the file did not exist
    int IgnoredTestSections = 0;                  // test sections beyond 384
};

// "Network Test.ini" key of the registry, below the base key.
inline constexpr const char* NetworkTestKey = "\\Preference\\Others\\Network Test.ini";

// The file the reader and the writer use: the program folder + TestInfoFile, or the shared
// folder when "Use_NetworkTest" contains "yes" and "Network_Pass" is not blank.
std::filesystem::path TestsFileTarget(const TestsFileContext& context);
// The program-folder file alone.
std::filesystem::path LocalTestsFile(const TestsFileContext& context);
// "pubkey.cer" in the program folder (never in the shared folder).
std::filesystem::path CertificateFile(const TestsFileContext& context);

// The template with %1 and %2 replaced.
std::string FormatMessage(const std::string& text, const std::string& first, const std::string& second = {});

}  // namespace lumora
