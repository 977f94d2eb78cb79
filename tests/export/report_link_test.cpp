#include "export/report_link.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include "shell/base64.h"
#include "support/family_runs.h"
#include "support/test_support.h"
#include "testdefs/report_library.h"
#include "workspace/frame_tools.h"

namespace lumora {
namespace {

// The stand-in library's own exports for the tests: its record of calls and its callbacks.
struct StandIn {
    // A library opened twice by the same path is loaded once and shares its data, so this handle
    // reads the log of calls made through ReportLibrary.
    void* handle = ::dlopen(LUMORA_TEST_REPORT_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    // The log is cleared before closing because another open handle would keep the library, and
    // its old lines, in memory for the next test.
    ~StandIn() {
        if (!handle) return;
        Clear();
        ::dlclose(handle);
    }
    // The text belongs to the library, so it is copied and then given back to the library's own
    // release function. Reading does not clear the log. The handle must not be null here, nor in
    // Clear and Call.
    std::string Log() const {
        auto log = reinterpret_cast<char* (*)()>(::dlsym(handle, "TestReportLog"));
        auto release = reinterpret_cast<void (*)(char*)>(::dlsym(handle, "ReportLibraryFree"));
        char* text = log();
        std::string out(text);
        release(text);
        return out;
    }
    void Clear() const { reinterpret_cast<void (*)()>(::dlsym(handle, "TestReportLogClear"))(); }
    // Makes the library invoke the callback named by the first argument; arguments left out go as
    // empty strings, not as null.
    int Call(const char* what, const char* a = "", const char* b = "", const char* c = "") const {
        return reinterpret_cast<int (*)(const char*, const char*, const char*, const char*)>(::dlsym(handle, "TestReportCall"))(
            what, a, b, c);
    }
};

TEST(ReportLink, EveryEntryPointIsBoundAndTheCallbacksReachTheProgram) {
    const StandIn standIn;
    ASSERT_TRUE(standIn.handle);
    standIn.Clear();
    const auto library = ReportLibrary::Load(LUMORA_TEST_REPORT_LIBRARY);
    ASSERT_TRUE(library);
    for (int e = 0; e < kReportEntryCount; ++e) EXPECT_TRUE(library->Has(static_cast<ReportEntry>(e))) << e;

    ReportHost host;
    std::vector<std::string> seen;
    host.SetReportDataAndSave = [&](const std::string& d, const std::string& h) { seen.push_back("data " + d + " " + h); };
    host.SetSampleInfoField = [&](const std::string& s, const std::string& f, const std::string& v) {
        seen.push_back("field " + s + " " + f + " " + v);
    };
    host.CreateProtocolXmlFile = [&] { seen.push_back("protocol"); };
    host.ShowReportProgress = [&](bool show, int p, const std::string& t) { seen.push_back("progress " + std::to_string(show) + " " + std::to_string(p) + " " + t); };
    // The entry is added before the throw, so the list proves that the callback ran. The calls
    // after it prove that the exception did not pass through the library into the test.
    host.StoreTestReportSettings = [&](const std::string& s) {
        seen.push_back("settings " + s);
        throw std::runtime_error("a failure stays on the program's side");
    };
    host.SelectTubeByWellName = [&](const std::string& w) { seen.push_back("tube " + w); };
    // Hands the callback table to the library, so it has to come before the first Call.
    library->Initialize(0, host.Table());
    EXPECT_EQ(standIn.Call("data", "<d/>", "h1"), 1);
    standIn.Call("field", "S1", "patient", "Иванов");
    standIn.Call("protocol");
    standIn.Call("progress", "1", "150", "preparing");
    standIn.Call("settings", "<cfg/>");

    test::TempDir dir;
    test::WriteFileBytes(dir / "p.xml", "<protocol/>");
    const ReportCallResult shown = library->ShowResults(7, (dir / "p.xml").string(), "quality", "3",
                                                        ReportHost::SelectTubeFunction(), host.Self());
    EXPECT_TRUE(shown.Shown);
    EXPECT_EQ(shown.Error, "");
    standIn.Call("tube", " B7 ");
    // The tube name keeps its own blanks: the double blank is the separator followed by the one in
    // " B7 ".
    EXPECT_EQ(seen, (std::vector<std::string>{"data <d/> h1", "field S1 patient Иванов", "protocol", "progress 1 150 preparing",
                                              "settings <cfg/>", "tube  B7 "}));
    std::vector<std::pair<int, int>> progress;
    EXPECT_EQ(library->PrepareReportsForXMLFile((dir / "p.xml").string(), "", [&](int d, int t) { progress.push_back({d, t}); }), "");
    EXPECT_EQ(progress, (std::vector<std::pair<int, int>>{{1, 4}, {4, 4}}));
    library->ChangeStatusTubes(" ,A1");
    std::vector<int> colours(5 * 96, 0);
    ReadGroupChannelColours(library->GetGroupChannelsColor(), PlateGeometry{}, colours);
    EXPECT_EQ(colours[0], 0x0000FF);
    // The path of the protocol differs from run to run, so the ShowResults line holds just its
    // extension.
    EXPECT_EQ(standIn.Log(),
              "Initialize forms 7.9 1033 0\nShowResults .xml [quality] [3]\nPrepareReportsForXMLFile 0 [] protocol\n"
              "ChangeStatusTubes [ ,A1]\nGetGroupChannelsColor\n");
}

TEST(ReportLink, SampleFields) {
    MedicInfoList list(3);
    list[0].name = "S1";
    list[1].name = "S2";
    list[2].name = "S2";
    // Two records are named S2, and only the first one takes the value.
    EXPECT_EQ(SetSampleInfoField(list, "S2", "patient", "Петров"), SampleFieldSet::Changed);
    EXPECT_EQ(list[1].patient, "Петров");
    EXPECT_EQ(list[2].patient, "");
    // Writing the value that is already there is told apart from a change.
    EXPECT_EQ(SetSampleInfoField(list, "S2", "patient", "Петров"), SampleFieldSet::Same);
    EXPECT_EQ(SetSampleInfoField(list, "S1", "Results_Analysis", "+"), SampleFieldSet::Changed);
    // These are refused although the record does have a Results_Analysis_User and a name;
    // "Patient" shows that field names are case-sensitive.
    for (const char* field : {"Results_Analysis_User", "name", "id_Test", "Patient"})
        EXPECT_EQ(SetSampleInfoField(list, "S1", field, "x"), SampleFieldSet::Unknown) << field;
    // Sample names are case-sensitive too, and an unmatched sample gives the same answer as an
    // unmatched field.
    EXPECT_EQ(SetSampleInfoField(list, "s1", "patient", "x"), SampleFieldSet::Unknown);
    EXPECT_EQ(list[0].Results_Analysis_User, "");
}

TEST(ReportLink, TestReportSettingsGoToTheChosenSingleTest) {
    TestTable tests;
    // The test number comes from the text "3 HLA", not from the item index 1 that follows it.
    EXPECT_EQ(StoreTestReportSettings(tests, 5, "<cfg/>", "3 HLA", 1, 6), 3);
    EXPECT_EQ(DecodeBase64(tests[3].reportSettings), "<cfg/>");
    // With 6 items, index 4 is one of the last two, so the item is refused although "4 x" would
    // name a test below the count of 5.
    EXPECT_FALSE(StoreTestReportSettings(tests, 5, "<cfg/>", "4 x", 4, 6)) << "one of the last two items";
    EXPECT_FALSE(StoreTestReportSettings(tests, 5, "<cfg/>", "All tests", 0, 6));
    EXPECT_FALSE(StoreTestReportSettings(tests, 5, "", "2 x", 0, 6));
    EXPECT_FALSE(StoreTestReportSettings(tests, 5, "<cfg/>", "9 x", 0, 6)) << "no such test";
}

TEST(ReportLink, SmallRules) {
    EXPECT_EQ(ReportProgressPosition(150), 100);
    EXPECT_EQ(ReportProgressPosition(-3), 0);
    std::array<std::uint8_t, 4> selected{1, 0, 1, 0};
    // Tubes 2 and 4 are unselected, hence A2 and A4. The text starts with a blank that stays even
    // when nothing follows it, as the next expectation shows.
    EXPECT_EQ(UnselectedTubesText(selected, 4, {96, 8, 12}), " ,A2,A4");
    selected.fill(1);
    EXPECT_EQ(UnselectedTubesText(selected, 4, {96, 8, 12}), " ");
    // The form name is trimmed and looked up between the dollar signs; the caption is what follows
    // the colon.
    EXPECT_EQ(CpAllPageCaption("$quality$:Qualitative package (2.14)\r\n$hla2$:HLA (1.0)\r\n", " hla2 "), "HLA (1.0)");
    EXPECT_FALSE(CpAllPageCaption("$quality$:Q (1.0)\r\n", "other"));
}

TEST(ReportLink, CpAllValuesOfChannelsNotMeasured) {
    for (const bool warned : {true, false}) {
        AnalysisFrameData frame;
        frame.TubeCount = 2;
        // The tube mask has one hex digit per channel, so 0x11 uses channels 0 and 1. The
        // instrument mask passed below has one bit per channel, so 0x5 means channels 0 and 2.
        // Channel 1 is therefore used but not measured.
        frame.TubeChannelMask[0] = 0x11;  // Fam and Hex used
        frame.CtValue[static_cast<std::size_t>(frame.Cell(1, 0))] = 0.0;
        frame.CtValue[static_cast<std::size_t>(frame.Cell(1, 1))] = 17.3;
        frame.CtValue[static_cast<std::size_t>(frame.Cell(0, 0))] = 0.0;
        // The instrument has Fam and Rox, not Hex.
        PrepareCpAllValues(frame, 0x5, warned);
        // Cell takes the channel first, then the tube. The 0.0 of the unmeasured channel turns
        // into -2.0 only when the flag is set.
        EXPECT_EQ(frame.CtValue[static_cast<std::size_t>(frame.Cell(1, 0))], warned ? -2.0 : 0.0) << warned;
        EXPECT_EQ(frame.CtValue[static_cast<std::size_t>(frame.Cell(1, 1))], 17.3);
        EXPECT_EQ(frame.CtValue[static_cast<std::size_t>(frame.Cell(0, 0))], 0.0) << "a measured channel stays";
        EXPECT_EQ(frame.CtValue[static_cast<std::size_t>(frame.Cell(2, 0))], -1.0) << "an unused channel stays";
    }
}

}  // namespace
}  // namespace lumora
