// The rules of the test editor's multi-test, biocenosis, CpAll and report-settings pages.
#include <gtest/gtest.h>

#include "shell/base64.h"
#include "testdefs/report_library.h"
#include "testdefs/test_description.h"
#include "testdefs/test_editor_biocenose.h"
#include "testdefs/test_editor_cpall.h"
#include "testdefs/test_editor_multi.h"
#include "testdefs/test_kinds.h"

namespace lumora {
namespace {

std::filesystem::path PluginVariantFile(const char* variant) {
    return std::filesystem::path(LUMORA_TEST_PLUGIN_DIR) / (std::string("plugins_") + variant) / LUMORA_REPORT_LIBRARY_FILE;
}

// Entries get the keys 0, 1, 2 and so on in the given order. All share one program text, so a case
// about differing programs has to change it itself.
TestTable Kinds(const std::vector<std::pair<std::string, int32_t>>& tests) {
    TestTable table;
    for (size_t i = 0; i < tests.size(); ++i) {
        table[static_cast<int>(i)].Name_Test = tests[i].first;
        table[static_cast<int>(i)].Type_Analysis = tests[i].second;
        table[static_cast<int>(i)].Text_Program = "XPRG 0 35;XSAV P;";
    }
    return table;
}

TEST(MultiTestPage, CandidatesOfAKindAndTheMemberListFollowingTheTicks) {
    TestTable t = Kinds({{"A", 0x300}, {"B", 0x500}, {"C", 0}, {"Multi", 0x500}, {"D", 0x10}});
    t[3].Multi_Test = true;
    auto candidates = MultiTestCandidates(t, 5, 0, {"B"});
    ASSERT_EQ(candidates.size(), 4u);  // the multi-test is never a candidate
    EXPECT_TRUE(candidates[0].Enabled && !candidates[0].Checked);
    EXPECT_TRUE(candidates[1].Enabled && candidates[1].Checked);
    EXPECT_FALSE(candidates[2].Enabled);
    // The skipped multi-test shifts the list: the fourth candidate is table entry 4, not 3. Code
    // must therefore use Entry and not the position in the list.
    EXPECT_EQ(candidates[3].Entry, 4);

    // Ticking A, then unticking B: A stays, in tick order.
    std::vector<std::string> members = {"B"};
    int selected = 0;
    candidates[0].Checked = true;
    // A new tick is added at the end of the members, whatever its place among the candidates, and
    // the selection moves to it: A lands at index 1.
    ApplyCandidateTicks(members, selected, candidates, t);
    EXPECT_EQ(members, (std::vector<std::string>{"B", "A"}));
    EXPECT_EQ(selected, 1);
    candidates[1].Checked = false;
    // Removing B moves A from index 1 to 0, and the selection must follow so that it stays inside
    // the list.
    ApplyCandidateTicks(members, selected, candidates, t);
    EXPECT_EQ(members, (std::vector<std::string>{"A"}));
    EXPECT_EQ(selected, 0);
    candidates[0].Checked = false;
    ApplyCandidateTicks(members, selected, candidates, t);
    EXPECT_TRUE(members.empty());
    EXPECT_EQ(MemberListText(members), "");
    // Every member ends with CR-LF, the last one too, and an empty list gives an empty text.
    EXPECT_EQ(MemberListText({"A", "B"}), "A\r\nB\r\n");

    // Switching to the qualitative kind drops the melting members and any member since deleted.
    const std::vector<std::string> stored = {"A", "c", "Gone"};
    const auto qualitative = MultiTestCandidates(t, 5, 1, stored);
    EXPECT_EQ(KeepCheckedMembers(stored, qualitative, t), std::vector<std::string>{});
    const auto melting = MultiTestCandidates(t, 5, 0, stored);
    EXPECT_EQ(KeepCheckedMembers(stored, melting, t), std::vector<std::string>{"A"});
    EXPECT_EQ(MultiTestAnalysisKind(0, 7), TestKind::SnpMeltingEarly);
    EXPECT_EQ(MultiTestAnalysisKind(1, 7), TestKind::Qualitative);
    EXPECT_EQ(MultiTestAnalysisKind(2, 7), TestKind::CpAll);
    // Choices 0 to 2 have fixed kinds. With any other choice, here 3, the second argument comes
    // back, so the present kind is kept.
    EXPECT_EQ(MultiTestAnalysisKind(3, 7), 7);
}

TEST(MultiTestPage, MembersMustShareOneProgram) {
    TestTable t = Kinds({{"A", 0}, {"B", 0}, {"C", 0}});
    t[2].Text_Program = "XPRG 0 36;XSAV P;";
    // Nothing to compare counts as the same program, so an empty list and a single member both
    // pass.
    EXPECT_TRUE(TestsHaveSameProgram({}, t, 3));
    EXPECT_TRUE(TestsHaveSameProgram({"A"}, t, 3));
    // The first member sets the program to compare with. A later name that is not in the table is
    // passed over.
    EXPECT_TRUE(TestsHaveSameProgram({"A", "B", "Gone"}, t, 3));
    EXPECT_FALSE(TestsHaveSameProgram({"A", "C"}, t, 3));
    EXPECT_FALSE(TestsHaveSameProgram({"Gone", "A"}, t, 3));  // the reference is then empty
    EXPECT_TRUE(TestsHaveSameProgram({"A", "C"}, t, 2));       // C is past the count
}

TEST(BiocenosePage, ProbesChosenAndFreeNamesJoiningTheList) {
    TEST_INFO t;
    // Every byte starts as 7, so the one byte the call clears stands out from the three it must
    // leave alone.
    t.Index_Comments.fill(0x07070707);
    ChooseBiocenoseProbe(t, 4, 1, 2);
    // Each channel has one byte of the code, holding the chosen index plus one, as 0 means no
    // probe. Index 2 in channel 1 gives 3 in the second byte, 0x0300, and the comment byte of that
    // channel is cleared.
    EXPECT_EQ(t.Index_Biocenose[4], 0x0300);
    EXPECT_EQ(t.Index_Comments[4], 0x07070007);
    ChooseBiocenoseProbe(t, 4, 1, kProbeNone);
    EXPECT_EQ(t.Index_Biocenose[4], 0);

    std::array<std::array<std::string, 4>, BiocenoseRows> cells;
    // "-" stands for no probe, so only the cells set below can produce a code.
    for (auto& row : cells) row.fill("-");
    cells[0][0] = "base2";
    cells[0][2] = "New_name";
    cells[3][1] = "new_NAME";
    cells[5][3] = "";
    t.Index_Biocenose[5] = 0x05000000;
    RebuildBiocenoseCodes(t, cells, "Base1\r\nBase2\r\nBase3\r\nBase4\r\nBase5\r\n");
    // "base2" finds the second name regardless of case and puts 2 in the lowest byte. "New_name"
    // is not listed, joins as the sixth name and puts 6 in the third byte.
    EXPECT_EQ(t.Index_Biocenose[0], 0x060002);
    // The other spelling matches the name just added, so it shares code 6 in the second byte and
    // the list grows by one name only.
    EXPECT_EQ(t.Index_Biocenose[3], 0x0600);
    // An empty cell counts like "-", and the old code in the highest byte is cleared because the
    // row is rebuilt in full.
    EXPECT_EQ(t.Index_Biocenose[5], 0);
    EXPECT_EQ(t.Names_Biocenose, "Base1\r\nBase2\r\nBase3\r\nBase4\r\nBase5\r\nNew_name\r\n");

    EXPECT_EQ(ShownProbeName("КВМ-1", 1), "ГДЧ-1");
    EXPECT_EQ(ShownProbeName("КВМ-1", 2), "КВМ-1");
    // Eight tubes for each step of the argument: 1 gives 8 and 3 gives 24.
    EXPECT_EQ(BiocenoseTubeCount(1), 8);
    EXPECT_EQ(BiocenoseTubeCount(3), 24);
}

TEST(CpAllPage, NameListTexts) {
    // The text up to "=" and the outer spaces go, but a leading "~" is kept, because it marks
    // where the next group of names begins.
    EXPECT_EQ(StripProgramPrefixes(" QP1=Chlamydia \r\nIC\r\n~QP2=Myco\r\n"), "Chlamydia\r\nIC\r\n~Myco\r\n");
    const std::string lists = "a\r\nb\r\n~c\r\nd\r\n~";
    // Group 0 runs up to the first "~", and the mark itself belongs to neither group.
    EXPECT_EQ(GetNameGroup(lists, 0), "a\r\nb\r\n");
    EXPECT_EQ(GetNameGroup(lists, 1), "c\r\nd\r\n");
    // Lines are compared without regard to case, and the first spelling wins: "A" stays and "a"
    // goes.
    EXPECT_EQ(UniqueLines("A\r\nb\r\na\r\nB\r\nc\r\n"), "A\r\nb\r\nc\r\n");
}

TEST(CpAllPage, ModuleInformationFromTheReportLibrary) {
    const auto library = ReportLibrary::Load(PluginVariantFile("full"));
    ASSERT_TRUE(library);
    // Two algorithms: the names of both are fetched, the choices are those of the chosen one.
    CpAllModuleInfo info = LoadCpAllModule(*library, "quality", "qp2");
    // "qp2" selects the second algorithm regardless of case, yet ProgName below keeps the spelling
    // it was given.
    EXPECT_EQ(info.Algorithms, (std::vector<std::string>{"QP1", "QP2"}));
    EXPECT_EQ(info.Chosen, 1);
    EXPECT_EQ(info.ProgName, "qp2");
    EXPECT_TRUE(info.OwnSettings);
    // The names lose their "QP2=" prefix and are followed by a fixed tail of three entries, which
    // is there even when a module has no names.
    EXPECT_EQ(info.Choices, (std::vector<std::string>{"Mycoplasma", "-", "----------------", "..."}));
    // The name lists of both algorithms are held in the information, so the choices of the other
    // one need no further call to the library.
    EXPECT_EQ(CpAllNameChoices(info.NameLists, 2, 0),
              (std::vector<std::string>{"Chlamydia", "IC", "-", "----------------", "..."}));
    // An algorithm the module no longer offers gives way to its first one.
    info = LoadCpAllModule(*library, "quality", "QP9");
    EXPECT_EQ(info.Chosen, 0);
    // The stored name is replaced too, so "QP9" does not survive next to a choice it does not
    // match.
    EXPECT_EQ(info.ProgName, "QP1");
    // A module without algorithms: no choice, no algorithm, its one name list.
    info = LoadCpAllModule(*library, "hla2", "any");
    EXPECT_TRUE(info.Algorithms.empty());
    EXPECT_EQ(info.ProgName, "");
    EXPECT_EQ(info.Choices, (std::vector<std::string>{"-", "----------------", "..."}));
}

TEST(TestDescription, DyeFamilyCodes) {
    // Names match in any case. An unknown name such as "Texas" gives 0, which is also the code of
    // Fam, so the result alone cannot show that a dye was not recognised.
    const std::vector<std::pair<std::string, int>> cases = {{"Fam", 0}, {"hex", 1}, {"Rox", 2}, {"Cy5", 3},
                                                            {"Cy5.5", 4}, {"r6g", 6}, {"R610", 7}, {"Texas", 0}};
    for (const auto& [name, code] : cases) EXPECT_EQ(DyeFamilyCode(name), code) << name;
}

TEST(TestDescription, TheXmlDescribesChannelsTubesNamesAndAlgorithms) {
    TEST_INFO t;
    t.Name_Test = "Q&A";
    t.Type_Analysis = TestKind::CpAll;
    t.Volume_Pump = 25;
    // This mask is written to the XML in hex and makes two channels there, Fam with family code 0
    // and R6G with 6. The other three dyes are not listed.
    t.Type_Fluor = 0x21;
    t.Name_Fluor = {"Fam", "R6G", "Rox", "Cy5", "Cy5.5"};
    t.Text_Program = "XPRG 0 25;XSAV P;";
    t.CpAll.CpALL_progMethod = "quality";
    t.CpAll.CpALL_progName = "QP1";
    t.CpAll.CpALL_property = "c2V0";
    // Three tubes are counted, but names are given for two and colours for two. The third must
    // still appear, without channels and with the colour FF.
    t.CpAll.Count_tubes = 3;
    // Each line is a tube and each field a channel. "-" and empty fields are skipped but still
    // counted, so A is channel 0 and B is channel 3.
    t.CpAll.Tube_Names = "A;-;;B;-;\r\n-;-;-;-;-;\r\n";
    t.CpAll.CpALL_color = "c0 4080";
    // These entries link a name to its algorithm: B gets QP2 although it is written with spaces
    // around it, and "junk" without "=" is ignored.
    const std::string xml = BuildTestDescriptionXml(t, 4, {"QP1=A", "junk", "QP2 = B "});
    // The whole text is compared, so order, indentation and escaping all count. Each ";" of the
    // program becomes an escaped CR-LF, the ampersand in the name is escaped, and colour "c0" is
    // written in upper case.
    EXPECT_EQ(xml,
              "<?xml version=\"1.0\" encoding=\"windows-1251\" standalone=\"yes\"?>\r\n"
              "<item IDTest=\"4\" nameTest=\"Q&amp;A\" method=\"131072\" volumeTube=\"25\" activeChannels=\"21\" "
              "amProgramm=\"XPRG 0 25&#13;&#10;XSAV P&#13;&#10;\">\r\n"
              "  <QZReport FormID=\"quality\" ProgName=\"QP1\">\r\n"
              "    <ReportSettings value=\"c2V0\"/>\r\n  </QZReport>\r\n"
              "  <channels>\r\n"
              "    <item IDChannel=\"0\" number=\"0\" ffor=\"0\"/>\r\n"
              "    <item IDChannel=\"1\" number=\"1\" ffor=\"6\"/>\r\n"
              "  </channels>\r\n  <templates>\r\n"
              "    <item IDTube=\"0\" TubeColor=\"C0\">\r\n      <channels>\r\n"
              "        <item IDChannel=\"0\" name=\"A\">\r\n          <QZReport ProgName=\"QP1\"/>\r\n        </item>\r\n"
              "        <item IDChannel=\"3\" name=\"B\">\r\n          <QZReport ProgName=\"QP2\"/>\r\n        </item>\r\n"
              "      </channels>\r\n    </item>\r\n"
              "    <item IDTube=\"1\" TubeColor=\"4080\">\r\n      <channels>\r\n      </channels>\r\n    </item>\r\n"
              "    <item IDTube=\"2\" TubeColor=\"FF\">\r\n      <channels>\r\n      </channels>\r\n    </item>\r\n"
              "  </templates>\r\n</item>\r\n");
    // A name that no entry lists gives "-" in place of an algorithm.
    EXPECT_EQ(AlgorithmOfName({"QP1=A"}, "Z"), "-");
}

TEST(TestDescription, SettingsEditsStoreWhatTheLibraryAccepts) {
    const auto library = ReportLibrary::Load(PluginVariantFile("full"));
    ASSERT_TRUE(library);
    TEST_INFO t;
    t.Name_Test = "HLA";
    t.CpAll.CpALL_progMethod = "quality";

    // The settings go in decoded and come back encoded.
    t.CpAll.CpALL_property = EncodeBase64("old");
    // The plugin adds ";edited for " and the test name to what it receives, so the decoded result
    // shows that it was given "old" and not the base64 text.
    EXPECT_TRUE(EditCpAllSettings(t, 0, *library).Changed);
    EXPECT_EQ(DecodeBase64(t.CpAll.CpALL_property), "old;edited for HLA");
    // The library sees the description.
    t.CpAll.CpALL_property = EncodeBase64("describe");
    // "describe" makes the plugin return the description as the new settings, which shows that the
    // 7 passed here became IDTest.
    EXPECT_TRUE(EditCpAllSettings(t, 7, *library).Changed);
    EXPECT_NE(DecodeBase64(t.CpAll.CpALL_property)->find("<item IDTest=\"7\" nameTest=\"HLA\""), std::string::npos);
    // Accepted but empty: the CpAll page keeps its settings, the package page stores the empty text.
    t.CpAll.CpALL_property = EncodeBase64("clear");
    EXPECT_FALSE(EditCpAllSettings(t, 0, *library).Changed);
    EXPECT_EQ(DecodeBase64(t.CpAll.CpALL_property), "clear");
    t.reportSettings = EncodeBase64("clear");
    // The same empty answer counts as a change here, because this page can store "no settings"
    // where the other page refuses it.
    EXPECT_TRUE(EditHla2Settings(t, *library).Changed);
    EXPECT_EQ(t.reportSettings, "");
    // Cancelled: nothing changes.
    t.reportSettings = EncodeBase64("keep");
    EXPECT_FALSE(EditHla2Settings(t, *library).Changed);
    EXPECT_EQ(t.reportSettings, EncodeBase64("keep"));
    // The library's message is shown and nothing is stored.
    t.CpAll.CpALL_progMethod = "unknown";
    t.CpAll.CpALL_property = EncodeBase64("old");
    const ReportSettingsEdit failed = EditCpAllSettings(t, 0, *library);
    EXPECT_FALSE(failed.Changed);
    EXPECT_EQ(failed.Message, "Unknown report form \"unknown\"");
    EXPECT_EQ(DecodeBase64(t.CpAll.CpALL_property), "old");
}

}  // namespace
}  // namespace lumora
