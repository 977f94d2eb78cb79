// The outside report library's result panel on a Cp_All run: a report form chosen in the
// analysis types shows that method's results for the chosen test, and the library's report
// settings go into the chosen test.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "app/result_pages_fixture.h"
#include "export/report_link.h"
#include "testdefs/report_library.h"
#include "workspace/ui/analysis_pcr.h"
#include "shell/base64.h"
#include "shell/preferences.h"
#include "support/test_support.h"
#include "testdefs/test_info.h"

namespace lumora {
namespace {

const std::filesystem::path kLibrary = std::filesystem::path(LUMORA_TEST_REPORT_LIBRARY_DIR) / "libQZReport2.so";

// The stand-in library's record of calls and its callbacks (the frame loads the same file).
struct StandIn {
    void* handle = ::dlopen(kLibrary.c_str(), RTLD_NOW | RTLD_LOCAL);
    ~StandIn() {
        if (handle) ::dlclose(handle);
    }
    std::string Log() const {
        char* text = reinterpret_cast<char* (*)()>(::dlsym(handle, "TestReportLog"))();
        std::string out(text);
        reinterpret_cast<void (*)(char*)>(::dlsym(handle, "ReportLibraryFree"))(text);
        return out;
    }
    void Clear() const { reinterpret_cast<void (*)()>(::dlsym(handle, "TestReportLogClear"))(); }
    int Call(const char* what, const char* a = "") const {
        return reinterpret_cast<int (*)(const char*, const char*, const char*, const char*)>(::dlsym(handle, "TestReportCall"))(
            what, a, "", "");
    }
};

class CpAllPanel : public test::ResultPagesFixture {
protected:
    void SetUp() override {
        ResultPagesFixture::SetUp();
        ::setenv("LUMORA_PLUGIN_DIR", kLibrary.parent_path().c_str(), 1);
        const std::filesystem::path forms = std::filesystem::path(Application_Dir) / "Forms";
        std::filesystem::create_directories(forms);
        test::WriteFileBytes(forms / "quality.qzr", "form");
    }
    void TearDown() override {
        ResultPagesFixture::TearDown();
        ::unsetenv("LUMORA_PLUGIN_DIR");
    }
    static int ItemWithData(const QComboBox* box, int data) {
        for (int i = 0; i < box->count(); ++i)
            if (box->itemData(i).toInt() == data) return i;
        return -1;
    }
    static int ItemWithText(const QComboBox* box, const QString& text) {
        for (int i = 0; i < box->count(); ++i)
            if (box->itemText(i).trimmed() == text) return i;
        return -1;
    }
};

// The main window appends the genotype item and the report forms once, after the 32 built-in
// analysis types, and the frame keeps the forms' captions.
TEST_F(CpAllPanel, TheReportFormsFollowTheGenotypeItemOnce) {
    auto form = std::make_unique<TMainForm>(std::vector<std::string>{"archive"});
    const QComboBox* types = form->AnalysisPCR1->TypeANALYSIS;
    ASSERT_EQ(types->count(), 36);
    EXPECT_EQ(types->itemText(32), "----------");
    EXPECT_EQ(types->itemText(33), "   SNP_4");
    EXPECT_EQ(types->itemText(34), "----------");
    EXPECT_EQ(types->itemText(35), "   quality");
    EXPECT_EQ(form->AnalysisPCR1->ReportFormNames, (std::vector<std::string>{"$quality$:Qualitative package (2.14)"}));
    form->close();
}

TEST_F(CpAllPanel, AChosenTestShowsItsReportFormsResultsAndTheSettingsGoIntoIt) {
    const StandIn standIn;
    ASSERT_TRUE(standIn.handle) << ::dlerror();
    test::FamilyRun run = test::CpAllRun();
    run.Tests[0].CpAll.CpALL_progMethod = "quality";
    TAnalysisPCR& frame = Open(run, 0);
    ASSERT_TRUE(frame.ReportLib && frame.ReportLib->Library) << "the frame did not load the library";
    const int test = ItemWithData(frame.Test_Type, 0);
    ASSERT_GE(test, 0);
    frame.Location_Num->setChecked(true);

    // The test chosen in the test list: its report form is chosen in the analysis types, and
    // the library shows that form's results for the test.
    standIn.Clear();
    frame.Test_Type->setCurrentIndex(test);
    frame.Test_TypeCloseUp();
    EXPECT_EQ(frame.TypeANALYSIS->currentIndex(), ItemWithText(frame.TypeANALYSIS, "quality"));
    const std::string log = standIn.Log();
    EXPECT_NE(log.find("CloseResults\nShowResults .xml [quality] [0]\nChangePositionColInResults 0\n"), std::string::npos) << log;
    ASSERT_NE(frame.CpALL_Page, nullptr);
    EXPECT_EQ(frame.Page_Result->currentWidget(), frame.CpALL_Page);
    EXPECT_EQ(frame.Page_Result->tabText(frame.Page_Result->indexOf(frame.CpALL_Page)), "Qualitative package (2.14)");

    // The library's settings of the report form are stored in the chosen test (the test list
    // shows its name; its number is the item's).
    standIn.Call("settings", "<cfg a=\"1\"/>");
    EXPECT_EQ(Test_Table[0].reportSettings, EncodeBase64(std::string_view("<cfg a=\"1\"/>")));
    EXPECT_TRUE(Test_Table[1].reportSettings.empty());
}

}  // namespace
}  // namespace lumora
