// Writer of the test definitions file: the report forms and every test of the table, one
// section per test, saved whole through a temporary file, then read back so the table
// mirrors the file.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "testdefs/test_info.h"
#include "testdefs/tests_file_context.h"
#include "testdefs/tests_file_reader.h"

namespace lumora {

struct TestsFileWriteResult {
    bool Written = false;   // the file was replaced and read back (see Reread)
    bool Refused = false;   // nothing was written: Caption and Message say why
    bool Failed = false;    // the save failed: Message says why; the file is unchanged
    std::string Caption;
    std::string Message;
    std::vector<std::string> Warnings;
    TestsFileReadResult Reread;
    // Refused because the file changed on disk since it was read; DiskStamp is its state
    // now (nothing: it is gone), for a caller that asks the user whether to replace it.
    bool ChangedOnDisk = false;
    std::optional<platform::FileStamp> DiskStamp;
};

struct TestsFileWriteOptions {
    // The user chose to replace a file that changed on disk: the write goes ahead while the
    // file is still in exactly that state, and keeps every test of the table.
    bool ReplaceChangedFile = false;
    std::optional<platform::FileStamp> ChangedFileStamp;
};

// TCreate_Protocol::WriteTestsFile: writes entries 0..count-1 and the context's report
// forms to the file the context names, under an advisory lock, and reads the file back
// into the table. Refused, with nothing written, when two tests share a section name, when
// the file cannot be written, when it changed on disk since the context read it, or when
// it holds more tests than the table could load. A target that does not exist is created
// without test sections.
TestsFileWriteResult WriteTestsFile(TestsFileContext& context, TestTable& table, int32_t& count,
                                    const TestsFileWriteOptions& options = {});
// The same on the program-wide Test_Table and Count_Test.
TestsFileWriteResult WriteTestsFile(TestsFileContext& context);

// The bytes the writer saves for these tests and report forms (code page 1251). Throws
// TestsFileError when two tests have the same section name ("name version", compared
// without regard to case). lossy tells whether a character had no 1251 form.
std::string BuildTestsFileBytes(const TestTable& table, int count, const ReportFormsList& reportForms,
                                const TestsFileContext& context, bool& lossy);

// A file we may replace: it can be opened for writing and does not carry the read-only mark
// (no write permission bit, which also stops the owner when the program runs as root).
bool IsWritableTestsFile(const std::filesystem::path& file);
// The advisory lock every writer of a test definitions file holds: ".<file>.lock" beside it.
std::filesystem::path TestsFileLockPath(const std::filesystem::path& target);

// Section name of a test: Name_Test, one blank, Version_Test; a damaged test keeps the name
// it had in the file.
std::string TestSectionName(const TEST_INFO& test);
// Two section names the INI engine takes for one (case folded in code page 1251, trimmed).
bool SameSectionName(const std::string& a, const std::string& b);

}  // namespace lumora
