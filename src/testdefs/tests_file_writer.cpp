/*
 * Turns the test table and the report forms into one INI image and replaces the definitions file
 * with it. BuildTestsFileBytes rejects colliding section names before it emits anything; WriteTest
 * then puts the common keys of each test and hands the kind-dependent ones to WriteKindKeys.
 * WriteTestsFile surrounds this with a lock, a comparison of the file's stamp with the one in the
 * context, and a read back into the same table. Each refusal comes before the atomic write, so a
 * refused save leaves the file as it was.
 */
#include "testdefs/tests_file_writer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <unordered_map>

#include "platform/codepage.h"
#include "platform/file_io.h"
#include "platform/file_lock.h"
#include "shell/text_lines.h"
#include "testdefs/tests_file_formats.h"
#include "testdefs/tests_file_image.h"
#include "testdefs/tests_file_values.h"
#include "testdefs/tests_file_writer_kinds.h"

namespace lumora {

// The duplicate check and WriteTest both take the name from here, so the names compared are the
// names written.
std::string TestSectionName(const TEST_INFO& test) {
    return test.Damage.empty() ? test.Name_Test + " " + test.Version_Test : test.DamagedSection;
}

namespace {

// Three depths: a damaged test is put back line by line without a look at its fields, a multi-test
// ends after its member list, and a single test goes on to the analysis and kind keys.
void WriteTest(const TEST_INFO& t, const TestsFileContext& ctx, TestsFileImage& image) {
    image.BeginSection(TestSectionName(t));
    if (!t.Damage.empty()) {
        for (const auto& line : t.DamagedLines) image.PutLine(line);
        return;
    }
    image.PutText("Name_Test", t.Name_Test);
    image.PutText("Version_Test", t.Version_Test);
    image.PutText("name_rus", t.name_rus);
    image.PutText("name_eng", t.name_eng);
    image.PutText("packages", t.packages);
    image.PutText("shell_version", t.shell_version);
    image.PutText("lib_name", t.lib_name);
    image.PutText("lib_version", t.lib_version);
    image.PutText("valid_till", t.valid_till);
    image.PutText("progName", t.progName);
    image.PutText("reportSettings", t.reportSettings);
    image.PutFlag("Multi_Test", t.Multi_Test);
    image.PutText("Manual_Test", t.Manual_Test);
    // Written only when off, so a section without the key has to be read as on.
    if (!t.ExportReport) image.Put("ExportReport", "0");
    if (t.Multi_Test) {
        // A value has one line in the file, so the members, one per line in memory, are joined:
        // "A" CR-LF "B" becomes "A;B".
        image.PutText("Multi_Text", LinesToSemicolons(t.Multi_Text));
        image.PutInt("Type_MultiTest", t.Type_MultiTest);
        return;
    }
    image.PutText("Name_Program", t.Name_Program);
    image.PutText("Text_Program", t.Text_Program);

    image.PutInt("Type_Analysis", t.Type_Analysis);
    image.PutInt("Method_Analysis", t.Method_Analysis);
    image.Put("Change_Test", "1");
    image.PutInt("Type_Fluor", t.Type_Fluor);
    image.PutInt("Index_Fluor", t.Index_Fluor);
    image.PutInt("Timed_Channels", t.Timed_Channels);
    image.PutInt("type_standart", t.type_standart);
    // FAM and HEX become "FAM HEX"; the trim removes the blank after the last name.
    std::string dyes;
    for (const auto& name : t.Name_Fluor) dyes += name + " ";
    image.PutText("Name Fluor", TrimText(dyes));
    image.PutInt("Type_Pump", t.Type_Pump);
    image.PutInt("Volume_Pump", t.Volume_Pump);
    const auto& p = t.Preference;
    // The list is positional: a value inserted in the middle would shift the meaning of those
    // after it. Flags go in as 1 or 0.
    const std::array<int32_t, 9> prefs = {p.Leng_LinFitting,  p.Depth_CheckLinFit,
                                          p.Criteria_PCR,     p.CoefThreshold_Default,
                                          p.Num_Exp_Fit,      p.Sts_AmplNorm ? 1 : 0,
                                          p.View_CalibrationData_Analysis ? 1 : 0,
                                          p.Threshold_PositiveResult, p.Threshold_ValidityResult};
    image.Put("Preference", FormatIntList(prefs));

    WriteKindKeys(t, ctx, image);

    // Both values are passed on as stored; nothing in this function computes them.
    if (!t.no_sign.empty()) image.PutText("no_sign", t.no_sign);
    image.PutText("hash", t.hash);
}

// Case folding of a section name as the INI engine compares names.
std::string FoldName(const std::string& utf8) {
    // Conversion comes first because UpperCase1251 works on single bytes, while a Cyrillic letter
    // takes two in UTF-8. "hpv v1.0" and "HPV V1.0 " fold to the same name.
    std::string folded = platform::ToCp1251(utf8);
    for (char& c : folded) c = platform::UpperCase1251(c);
    return TrimText(folded);
}

}  // namespace

bool SameSectionName(const std::string& a, const std::string& b) { return FoldName(a) == FoldName(b); }

std::string BuildTestsFileBytes(const TestTable& table, int count, const ReportFormsList& reportForms,
                                const TestsFileContext& context, bool& lossy) {
    if (count < 0) count = 0;
    if (count > MaxTests) count = MaxTests;
    // Two tests of one section name would merge key by key into one section.
    std::unordered_map<std::string, int> names;
    // Runs over all entries before any output; the message names the later test of a colliding
    // pair.
    for (int i = 0; i < count; ++i) {
        const std::string name = TestSectionName(table[i]);
        if (!names.emplace(FoldName(name), i).second)
            throw TestsFileError(FormatMessage(context.Messages.DuplicateTest_str, name));
    }
    // The name is reserved even when there are no report forms to write.
    if (names.count(FoldName("#ReportForms")))
        throw TestsFileError(FormatMessage(context.Messages.DuplicateTest_str, "#ReportForms"));

    TestsFileImage image;
    if (!reportForms.empty()) {
        image.BeginSection("#ReportForms");
        for (const auto& form : reportForms) image.PutText(form.Name, form.Value);
    }
    for (int i = 0; i < count; ++i) WriteTest(table[i], context, image);
    return image.Encode(lossy);
}

bool IsWritableTestsFile(const std::filesystem::path& file) {
    struct stat st {};
    if (::stat(file.c_str(), &st) != 0) return false;
    if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return false;
    // Without O_CREAT and O_TRUNC the probe neither creates nor empties a file. It also finds
    // obstacles the mode bits do not show, such as a read-only file system.
    const int fd = ::open(file.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    if (fd < 0) return false;
    ::close(fd);
    return true;
}

// "/data/tests.ini" gives "/data/.tests.ini.lock". The lock needs a file of its own because the
// save replaces the target, and a lock on the replaced file would not hold back the next writer.
std::filesystem::path TestsFileLockPath(const std::filesystem::path& target) {
    return target.parent_path() / ("." + target.filename().string() + ".lock");
}

TestsFileWriteResult WriteTestsFile(TestsFileContext& context, TestTable& table, int32_t& count,
                                    const TestsFileWriteOptions& options) {
    TestsFileWriteResult result;
    const std::filesystem::path target = TestsFileTarget(context);
    // Fills in the shared result and returns it, so ChangedOnDisk and DiskStamp set just before a
    // call are kept.
    auto refuse = [&](std::string message) {
        result.Refused = true;
        result.Caption = context.Messages.Attention_str;
        result.Message = std::move(message);
        return result;
    };
    const std::string readOnly = target.string() + " - " + context.Messages.OnlyRead_str;

    platform::FileLock lock(TestsFileLockPath(target));
    try {
        if (!lock.TryLockFor(std::chrono::seconds(5))) return refuse(FormatMessage(context.Messages.Busy_str, target.string()));
    } catch (const platform::FileError& e) {
        // The lock file's own name and the reason: the tests file itself may be writable.
        return refuse(e.what());
    }

    // The file must be the one the table was read from, unchanged since, or the very state
    // the user agreed to replace.
    const std::optional<platform::FileStamp> stamp = platform::StatFile(target);
    const bool sameFile = context.HasRead && context.TestsFilePath == target;
    // Consent covers one exact state: if the file changed again after the question, the stamps
    // differ and the save is refused. Two empty stamps match, which covers a file that is gone.
    const bool replacing = options.ReplaceChangedFile && stamp == options.ChangedFileStamp;
    // An existing file must have the path and stamp of the last read. A missing one is an obstacle
    // only if the context had read it there.
    if (!replacing &&
        (stamp ? !(sameFile && context.ReadStamp == stamp) : (sameFile && context.ReadStamp.has_value()))) {
        result.ChangedOnDisk = true;
        result.DiskStamp = stamp;
        return refuse(FormatMessage(context.Messages.ChangedOnDisk_str, target.string()));
    }
    // The ignored sections are not in the table, so a save would drop them from the file.
    if (stamp && context.IgnoredTestSections > 0)
        return refuse(FormatMessage(context.Messages.TooManyTests_str, target.string(),
                                    std::to_string(context.IgnoredTestSections)));
    if (stamp && !IsWritableTestsFile(target)) return refuse(readOnly);

    // A file that does not exist yet is created without tests, unless the user chose to
    // replace a file that went away with the tests in hand.
    const int tests = stamp || replacing ? count : 0;
    std::string bytes;
    bool lossy = false;
    try {
        bytes = BuildTestsFileBytes(table, tests, context.ReportFormList, context, lossy);
    } catch (const TestsFileError& e) {
        return refuse(e.what());
    }
    try {
        platform::WriteFileAtomically(target, bytes);
    } catch (const platform::FileError& e) {
        result.Failed = true;
        result.Message = e.what();
        return result;
    }
    // Lost characters give a warning, not a refusal: the file has been written by now.
    if (lossy) result.Warnings.push_back(context.Messages.Lossy_str);
    result.Written = true;
    result.Reread = ReadTestsFile(context, table, count);
    return result;
}

TestsFileWriteResult WriteTestsFile(TestsFileContext& context) { return WriteTestsFile(context, Test_Table, Count_Test, {}); }

}  // namespace lumora
