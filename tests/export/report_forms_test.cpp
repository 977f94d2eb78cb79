/*
 * Fills a temporary folder with form files and checks the two texts that ListReportForms makes of
 * it: the file list and the caption lines that come from the report library. Problems arrive
 * through the note callback and are collected, so a test can tell a silent fallback from a
 * reported failure.
 */
#include "export/report_forms.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/test_support.h"

namespace lumora {
namespace {

class ReportFormsTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder = dir.Path() / "Forms";
        // A folder that carries the form extension must not be listed.
        std::filesystem::create_directories(folder / "Nested.qzr");
        // Only Blood and quality are expected in the list: the extension matches in either case,
        // while the first three names are left out although they are forms.
        for (const char* name : {"Default.qzr", "QZReportA.qzr", "MyReport.qzr", "quality.qzr", "Blood.QZR", "notes.txt"})
            test::WriteFileBytes(folder / name, "form");
    }
    test::TempDir dir;
    std::filesystem::path folder;
    std::vector<std::string> problems;
    std::function<void(const std::string&)> note = [this](const std::string& p) { problems.push_back(p); };
};

TEST_F(ReportFormsTest, ListsTheOfferedFormsAndTheCaptionsTheLibraryGives) {
    const ReportFormList list = ListReportForms(folder, LUMORA_TEST_REPORT_LIBRARY, note);
    EXPECT_EQ(list.Files, "----------\r\n   Blood\r\n   quality\r\n");
    // Blood has no caption in the library: listed, but without a form line.
    EXPECT_EQ(list.FormNames, "$quality$:Qualitative package (2.14)\r\n");
    EXPECT_TRUE(problems.empty());
}

TEST_F(ReportFormsTest, WithoutTheLibraryOnlyTheFilesAreListed) {
    const ReportFormList list = ListReportForms(folder, folder / "absent" / "libQZReport2.so", note);
    EXPECT_EQ(list.Files, "----------\r\n   Blood\r\n   quality\r\n");
    EXPECT_EQ(list.FormNames, "");
    EXPECT_TRUE(problems.empty()) << "an absent library is not an error";

    // A library that is there but does not load is reported.
    const ReportFormList damaged = ListReportForms(folder, folder / "quality.qzr", note);
    EXPECT_EQ(damaged.FormNames, "");
    // One entry after two calls: the absent library added none, the damaged one added this text.
    EXPECT_EQ(problems, std::vector<std::string>{kReportLibraryLoadText});

    // A missing folder yields just the heading line.
    EXPECT_EQ(ListReportForms(folder / "none", folder / "absent.so", note).Files, "----------\r\n");
}

}  // namespace
}  // namespace lumora
