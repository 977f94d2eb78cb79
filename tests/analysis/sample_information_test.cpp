/*
 * Checks how replicate groups become sample records and table texts. Groups() builds the groups
 * first, because the functions tested here read them from the frame; Prune and Sync then change
 * the caller's list in place, while StatisticGridTexts returns one row per group.
 */
#include "analysis/sample_information.h"

#include "analysis/replicates.h"
#include "shell/number_format.h"

#include <gtest/gtest.h>

#include <memory>

namespace lumora {
namespace {

// Groups: "anna" on test 2 (wells A1, A2), "bert" on test 3 (A3), "anna" again on test 5 (A4).
std::unique_ptr<AnalysisFrameData> Groups() {
    auto f = std::make_unique<AnalysisFrameData>();
    f->TubeCount = 96;
    f->TubeCopyCode.fill(0);
    // Parity runs 0, 0, 1, 0 and only A2 has the repeat bit, which gives three groups although
    // "anna" occurs in two of them.
    const int codes[4] = {(1 << 8), (2 << 8) | 2, (3 << 8) | 1, (4 << 8)};
    const char* names[4] = {"anna", "anna", " bert ", "anna"};
    const int tests[4] = {2, 2, 3, 5};
    for (int t = 0; t < 4; ++t) {
        f->TubeCopyCode[static_cast<std::size_t>(t)] = codes[t];
        f->TubeName[static_cast<std::size_t>(t)] = names[t];
        f->TubeTest[static_cast<std::size_t>(t)] = tests[t];
    }
    BuildReplicateGroups(*f, 8, PlateGeometry{});
    return f;
}

TEST(SampleInformation, PruneBuildsOneRecordPerSampleAndTest) {
    auto f = Groups();
    ASSERT_EQ(f->Replicates.ReplicateGroupCount, 3);
    MedicInfoList list;
    PruneMedicInfoList(list, *f, PlateGeometry{});
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].name, "anna");
    EXPECT_EQ(list[0].id_Test, 2);
    EXPECT_EQ(list[1].name, " bert ");
    EXPECT_EQ(list[2].id_Test, 5);
    PruneMedicInfoList(list, *f, PlateGeometry{});
    EXPECT_EQ(list.size(), 4u);  // the second "anna" group differs from the first record's test
}

TEST(SampleInformation, SyncBindsOpenRecordsAndAddsMissingOnes) {
    auto f = Groups();
    MedicInfoList list(2);
    list[0].name = "anna";
    // A test id of -1 leaves the record open: it takes the test of the first "anna" group, and its
    // old result text is cleared.
    list[0].id_Test = -1;
    list[0].patient = "A. Smith";
    list[0].Results_Analysis = "old";
    // Matches the group name " bert " despite the blanks, so no further record is added for it.
    list[1].name = "bert";
    list[1].id_Test = 3;
    SyncMedicInfoList(list, *f, PlateGeometry{});
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].id_Test, 2);
    EXPECT_TRUE(list[0].Results_Analysis.empty());
    EXPECT_EQ(list[2].name, "anna");
    EXPECT_EQ(list[2].id_Test, 5);
    EXPECT_EQ(list[2].patient, "A. Smith");  // copied from the first record of that name
}

TEST(SampleInformation, StatisticTexts) {
    // The separators are shared by later number formatting, so they are set before the texts are
    // made.
    SetNumberSeparators({".", ","});
    auto f = Groups();
    f->Replicates.ReplicateMeanCt[0] = 25.04;
    f->Replicates.ReplicateCvCt[0] = 0.0;
    f->Replicates.ReplicateMeanConc[0] = 12345.0;
    const auto rows = StatisticGridTexts(*f, 0);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].Wells, "A1,A2");
    EXPECT_EQ(rows[0].MeanCt, "25.0");
    EXPECT_EQ(rows[0].CvCt, "-");
    // Three significant digits: 12345 becomes 12,300.
    EXPECT_EQ(rows[0].MeanConc, "12,300");
}

}  // namespace
}  // namespace lumora
