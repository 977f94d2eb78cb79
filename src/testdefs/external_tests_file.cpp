/*
 * Installs a given definitions file under a fixed name and fills the test table through that name.
 * InstallExternalTestsFile runs the copy and then the read, which gets the context and the first
 * half's result but not the source path. Both halves point the context's TestInfoFile at the fixed
 * name, and it stays so even when the copy fails.
 */
#include "testdefs/external_tests_file.h"

#include "platform/file_io.h"
#include "platform/paths.h"

namespace lumora {

ExternalTestsFileResult InstallExternalTestsFile(TestsFileContext& context, TestTable& table, int32_t& count,
                                                 const std::filesystem::path& source, bool noMessages) {
    ExternalTestsFileResult result = CopyExternalTestsFile(context, source, noMessages);
    if (!result.Fatal) ReadExternalTestsFile(context, table, count, result);
    return result;
}

ExternalTestsFileResult CopyExternalTestsFile(TestsFileContext& context, const std::filesystem::path& source,
                                              bool noMessages) {
    ExternalTestsFileResult result;
    context.TestInfoFile = ExternalTestsFileName;
    const std::filesystem::path copy = platform::JoinAppPath(context.ApplicationDir.string(), ExternalTestsFileName);
    try {
        const auto stamp = platform::StatFile(source);
        // Checked before the read so that an oversized file is not loaded; a file of exactly the
        // limit passes, and an empty stamp skips the check. The throw ends in the handler below,
        // like a failed read or write.
        if (stamp && static_cast<unsigned long long>(stamp->size) > MaxTestsFileBytes)
            throw platform::FileError(source.string() + ": the file is too large for a test definitions file");
        platform::WriteFileAtomically(copy, platform::ReadFileBytes(source));
    } catch (const platform::FileError& e) {
        result.CopyFailed = true;
        result.Message = "The test file " + source.string() + " could not be copied to " + copy.string() + ": " +
                         e.what();
    }
    // With a shared folder set, the reader would take another file of that name.
    const std::filesystem::path target = TestsFileTarget(context);
    if (!result.CopyFailed && target != copy) {
        result.CopyFailed = true;
        result.Message = "The test file " + source.string() + " was copied to " + copy.string() +
                         ", but the tests are read from the shared folder (" + target.string() + ")";
    }
    // When messages are allowed a failed copy is not fatal, and InstallExternalTestsFile still
    // reads the table.
    result.Fatal = result.CopyFailed && noMessages;
    return result;
}

void ReadExternalTestsFile(TestsFileContext& context, TestTable& table, int32_t& count,
                           ExternalTestsFileResult& result) {
    context.TestInfoFile = ExternalTestsFileName;
    result.Read = ReadTestsFile(context, table, count);
    if (result.Read.FileMissing) result.Write = WriteTestsFile(context, table, count);
}

}  // namespace lumora
