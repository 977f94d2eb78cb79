// Reader of the test definitions file: loads every test section into a new test table in
// ascending order of section names, collects the report forms, checks each signed section,
// and replaces the table in use only when the whole file was read.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "testdefs/signature.h"
#include "testdefs/test_info.h"
#include "testdefs/tests_file_context.h"

namespace lumora {

// A damaged or hostile file: the message names the file, the section and the key or line.
class TestsFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct TestsFileReadResult {
    bool FileMissing = false;  // the example test is in entry 0 and the count is 0
    bool Failed = false;       // nothing was changed; Error says why
    std::string Error;
    std::vector<std::string> Warnings;  // certificate dates, ignored sections
};

// TCreate_Protocol::ReadTestsFile: reads the file that the context names (program folder
// or shared folder) into the table and the count, and the report forms, path and stamp
// into the context. On failure the table, the count and the context stay as they were.
TestsFileReadResult ReadTestsFile(TestsFileContext& context, TestTable& table, int32_t& count);
// The same on the program-wide Test_Table and Count_Test.
TestsFileReadResult ReadTestsFile(TestsFileContext& context);

// The parse alone: the bytes of a test definitions file into a new table. Throws
// TestsFileError (the message names fileName, the section and the key or line).
struct ParsedTestsFile {
    TestTable Table;
    int32_t Count = 0;
    ReportFormsList ReportForms;
    std::vector<std::string> Warnings;
    int IgnoredTestSections = 0;
};
ParsedTestsFile ParseTestsFile(std::string_view bytes, const std::string& fileName, const TestsFileContext& context,
                               const SignatureKey& key);

// One test section (its lines "key=value" as the file holds them, trimmed) read into the entry,
// which is not cleared first. A value the record cannot hold marks the entry (Damage names
// the file, the section and the key) and gives false.
bool ReadTestSectionInto(const std::string& sectionName, const std::vector<std::string>& rawLines,
                         const std::string& fileName, const TestsFileContext& context, const SignatureKey& key,
                         TEST_INFO& entry);

// The file as a whole: no zero byte anywhere (a file cut short by a crash often ends in
// zeros) and every heading that opens with "[" closed with "]". Throws TestsFileError naming
// the file, the line and the section.
void CheckTestsFileStructure(std::string_view bytes, const std::string& fileName);

// Largest file the reader accepts; a full table of 384 tests is a few megabytes.
inline constexpr size_t MaxTestsFileBytes = 64u << 20;
// Largest tube count of a package (one plate).
inline constexpr int MaxPackageTubes = 384;

}  // namespace lumora
