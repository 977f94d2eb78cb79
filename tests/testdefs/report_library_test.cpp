/*
 * Loads the test report plugin through ReportLibrary and checks what comes back for its forms and
 * its setup dialog. The variants differ by folder: "full" has every entry point, "nosetup" lacks
 * the setup dialog, and "none" yields no library. The expected texts are the fixed answers of the
 * plugin, so a change there must be matched here.
 */
#include <gtest/gtest.h>

#include "testdefs/report_library.h"

namespace lumora {
namespace {

// Variants share one file name and are told apart only by the folder "plugins_" plus the variant.
std::filesystem::path PluginFile(const char* variant) {
    return std::filesystem::path(LUMORA_TEST_PLUGIN_DIR) / (std::string("plugins_") + variant) / LUMORA_REPORT_LIBRARY_FILE;
}

TEST(ReportLibrary, FormInfoOfTheNamedForms) {
    std::string error;
    const auto library = ReportLibrary::Load(PluginFile("full"), &error);
    ASSERT_TRUE(library) << error;
    ASSERT_TRUE(library->HasGetReportFormInfo());

    const ReportFormInfo hla = library->GetReportFormInfo("hla2", "");
    EXPECT_TRUE(hla.HasOwnSettings());
    EXPECT_EQ(hla.Flags[2], 1);
    EXPECT_EQ(hla.Caption, "HLA typing report");

    const ReportFormInfo all = library->GetReportFormInfo("quality", "");
    EXPECT_EQ(all.Algorithms, "QP1;QP2;");
    EXPECT_EQ(all.NameList, "QP1=Chlamydia;QP1=IC;QP2=Mycoplasma;");
    EXPECT_EQ(library->GetReportFormInfo("quality", "QP2").NameList, "QP2=Mycoplasma;");

    // The plugin leaves the flags and the name list alone for an unknown form, so these values
    // show what the wrapper starts from.
    const ReportFormInfo unknown = library->GetReportFormInfo("nothing", "");
    EXPECT_FALSE(unknown.HasOwnSettings());
    EXPECT_TRUE(unknown.NameList.empty());
}

TEST(ReportLibrary, SetupDialogResults) {
    const auto library = ReportLibrary::Load(PluginFile("full"));
    ASSERT_TRUE(library);
    ASSERT_TRUE(library->HasShowSetupDialog());

    // The settings reach the plugin as given: "QUJD" comes back unchanged in front of the added
    // text, with no base64 decoding on the way.
    const ReportSetupResult edited = library->ShowSetupDialog("hla2", "prog", "HLA-B27", "", "QUJD");
    EXPECT_TRUE(edited.Error.empty());
    EXPECT_TRUE(edited.Changed);
    EXPECT_EQ(edited.Settings, "QUJD;edited for HLA-B27");

    // "keep" makes the plugin write no output at all, so the result must fall back to the settings
    // passed in.
    const ReportSetupResult cancelled = library->ShowSetupDialog("hla2", "prog", "HLA-B27", "", "keep");
    EXPECT_FALSE(cancelled.Changed);
    EXPECT_EQ(cancelled.Settings, "keep");

    // An error also keeps the incoming settings, so a caller can store the result without losing
    // them.
    const ReportSetupResult failed = library->ShowSetupDialog("xyz", "prog", "T", "<x/>", "a");
    EXPECT_EQ(failed.Error, "Unknown report form \"xyz\"");
    EXPECT_FALSE(failed.Changed);
    EXPECT_EQ(failed.Settings, "a");
}

TEST(ReportLibrary, MissingExportIsNotBound) {
    const auto library = ReportLibrary::Load(PluginFile("nosetup"));
    ASSERT_TRUE(library);
    EXPECT_TRUE(library->HasGetReportFormInfo());
    EXPECT_FALSE(library->HasShowSetupDialog());
    // Calling the unbound function is allowed and looks like a cancel, with no change and no
    // error. Callers who need to tell the two apart ask HasShowSetupDialog first.
    const ReportSetupResult none = library->ShowSetupDialog("hla2", "p", "t", "", "s");
    EXPECT_FALSE(none.Changed);
    EXPECT_TRUE(none.Error.empty());
}

TEST(ReportLibrary, AbsentOrUnsafeLibraryGivesNothing) {
    std::string error;
    // The error text is checked along with the null result, because the two refusals have
    // different reasons.
    EXPECT_FALSE(ReportLibrary::Load(PluginFile("none"), &error));
    EXPECT_NE(error.find("no report library"), std::string::npos);
    EXPECT_FALSE(ReportLibrary::Load(LUMORA_REPORT_LIBRARY_FILE, &error));  // a bare name
    EXPECT_NE(error.find("absolute path"), std::string::npos);
    // The default place is the plugin folder below the suite's library folder.
    EXPECT_EQ(ReportLibrary::DefaultFile().parent_path().filename(), "plugins");
    EXPECT_TRUE(ReportLibrary::DefaultFile().is_absolute());
}

}  // namespace
}  // namespace lumora
