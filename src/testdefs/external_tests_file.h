// The command-line option /TestInfo: the given test definitions file is copied into the
// program folder as "TestINFO__EXTERNAL.ini" and the test table read from it.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "testdefs/tests_file_context.h"
#include "testdefs/tests_file_reader.h"
#include "testdefs/tests_file_writer.h"

namespace lumora {

inline constexpr const char* ExternalTestsFileName = "TestINFO__EXTERNAL.ini";

struct ExternalTestsFileResult {
    // The copy failed (or the copy would not be the file the table is read from): Message
    // says why. With noMessages the table was not read (Fatal): the program must end with
    // a non-zero status rather than run on a stale copy.
    bool CopyFailed = false;
    bool Fatal = false;
    std::string Message;
    TestsFileReadResult Read;
    std::optional<TestsFileWriteResult> Write;  // the file was missing and has been created
};

ExternalTestsFileResult InstallExternalTestsFile(TestsFileContext& context, TestTable& table, int32_t& count,
                                                 const std::filesystem::path& source, bool noMessages);

// The two halves of the above, for a caller that lets a pause pass between them: the copy
// (CopyFailed, Fatal and Message set; nothing read), then, unless the result is Fatal, the
// read of the copy (Read and Write set).
ExternalTestsFileResult CopyExternalTestsFile(TestsFileContext& context, const std::filesystem::path& source,
                                              bool noMessages);
void ReadExternalTestsFile(TestsFileContext& context, TestTable& table, int32_t& count,
                           ExternalTestsFileResult& result);

}  // namespace lumora
