#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <utility>

#include "testdefs/test_info.h"
#include "testdefs/test_kinds.h"

namespace lumora {
namespace {

TEST(TestRecord, ConstructedEmptyAndZero) {
    TestTable table;
    const TEST_INFO& t = table[383];
    EXPECT_TRUE(t.Name_Test.empty());
    EXPECT_EQ(t.Type_Pump, 0);
    EXPECT_EQ(t.Conc_Standart[4][383], 0.0);
    EXPECT_EQ(t.Biocenose.Borders[95][15], 0.0);
    EXPECT_FALSE(t.ExportReport);
    EXPECT_EQ(t, TEST_INFO{});
}

TEST(TestRecord, IndexOutsideTableThrows) {
    TestTable table;
    EXPECT_THROW(table[-1], std::out_of_range);
    EXPECT_THROW(table[MaxTests], std::out_of_range);
}

TEST(TestRecord, CopyToWorkingTableAndBackKeepsEveryField) {
    TestTable table;
    TEST_INFO& t = table[7];
    t.Name_Test = "Тест";
    t.Fam_Role = 2;  // not carried by the file
    t.Conc_Standart[3][200] = 1.5e6;
    t.Biocenose.Extra_Scale_Bio[1] = 4.25;
    t.Biocenose.Auto_CBMO = true;
    t.CpAllMy.value_ic = 0.125;
    t.MeltCurve.MCauto_R = 0.6;
    const TEST_INFO original = t;

    TestTable working(table);
    working.CopyFrom(table, 8);
    table[7] = TEST_INFO{};
    table.CopyFrom(working, 8);
    EXPECT_EQ(table[7], original);
}

// Records that were never written (most of the program's working copies, a moved-from table)
// read as default ones, and copying them over written records leaves defaults there.
TEST(TestRecord, AnUnwrittenTableReadsDefaultsAndCopiesAsThem) {
    const TestTable unwritten;
    EXPECT_EQ(unwritten[0], TEST_INFO{});
    EXPECT_EQ(unwritten[383], TEST_INFO{});
    const TEST_INFO* first = &unwritten[0];  // the records are walked from the first
    EXPECT_EQ(first[383], TEST_INFO{});
    EXPECT_THROW(unwritten[MaxTests], std::out_of_range);

    TestTable copy(unwritten);
    copy[5].Name_Test = "written";
    EXPECT_EQ(unwritten[5], TEST_INFO{});

    TestTable written;
    TEST_INFO& kept = written[5];
    kept.Name_Test = "old";
    written[6].Type_Pump = 3;
    written = unwritten;
    EXPECT_EQ(written[5], TEST_INFO{});
    EXPECT_EQ(written[6], TEST_INFO{});
    EXPECT_TRUE(kept.Name_Test.empty());  // the record written before is the one assigned

    TestTable source;
    source[1].Name_Test = "moved";
    TestTable target(std::move(source));
    EXPECT_EQ(target[1].Name_Test, "moved");
    EXPECT_EQ(std::as_const(source)[1], TEST_INFO{});  // NOLINT(bugprone-use-after-move)
    source[1].Name_Test = "again";
    EXPECT_EQ(source[1].Name_Test, "again");
    EXPECT_EQ(target[1].Name_Test, "moved");
}

// A written table makes its records as indexes reach them: the records up to the one reached
// are there, one after another from the first, and stay where they are as the table grows.
TEST(TestRecord, RecordsAreMadeAsTheyAreReachedAndStayWhereTheyAre) {
    TestTable table;
    TEST_INFO& first = table[0];
    first.Name_Test = "first";
    table[2].Type_Pump = 7;
    const TEST_INFO* walk = table.Records(3);
    EXPECT_EQ(walk, &first);
    EXPECT_EQ(walk[1], TEST_INFO{});
    EXPECT_EQ(walk[2].Type_Pump, 7);

    TEST_INFO& last = table[383];  // every record before it is made with it
    last.Name_Test = "last";
    EXPECT_EQ(&table[0], &first);
    EXPECT_EQ(first.Name_Test, "first");
    EXPECT_EQ(table.Records(384)[383].Name_Test, "last");
    EXPECT_EQ(std::as_const(table)[200], TEST_INFO{});
    EXPECT_THROW(table.Records(385), std::out_of_range);

    // Copies take every record of the other table; the rest read as defaults.
    TestTable copy(table);
    EXPECT_EQ(copy[383].Name_Test, "last");
    TestTable shorter;
    shorter[0].Name_Test = "short";
    copy = shorter;
    EXPECT_EQ(copy[0].Name_Test, "short");
    EXPECT_EQ(copy[2], TEST_INFO{});
    EXPECT_EQ(copy[383], TEST_INFO{});
}

// The memory of a dropped table is used again for the next one: what the dropped table held
// never shows in the new one's records.
TEST(TestRecord, ANewTableHoldsNothingOfADroppedOne) {
    for (int round = 0; round < 4; ++round) {
        {
            TestTable dropped;
            for (int i = 0; i < 10; ++i) {
                dropped[i].Name_Test = "dropped " + std::to_string(i);
                dropped[i].Conc_Standart[2][5] = 1.0 + i;
            }
        }
        TestTable fresh;
        fresh[9].Type_Pump = 1;
        for (int i = 0; i < 9; ++i) EXPECT_EQ(fresh[i], TEST_INFO{}) << round << " " << i;
        EXPECT_TRUE(fresh[9].Name_Test.empty());
        EXPECT_EQ(fresh[9].Conc_Standart[2][5], 0.0);
    }
}

#if defined(__SANITIZE_ADDRESS__)
#define LUMORA_TEST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define LUMORA_TEST_ASAN 1
#endif
#endif
#ifdef LUMORA_TEST_ASAN
// A walk past the records made, which would read memory that holds no record, is reported
// where it happens.
TEST(TestRecordDeathTest, AWalkPastTheRecordsMadeIsReported) {
    TestTable table;
    table[1].Name_Test = "made";
    const TEST_INFO* walk = table.Records(2);
    EXPECT_DEATH(
        {
            volatile int32_t kind = walk[2].Type_Analysis;
            static_cast<void>(kind);
        },
        "use-after-poison");
}
#endif

TEST(TestRecord, SwapExchangesWholeTables) {
    TestTable a, b;
    a[0].Name_Test = "A";
    b[0].Name_Test = "B";
    a.Swap(b);
    EXPECT_EQ(a[0].Name_Test, "B");
    EXPECT_EQ(b[0].Name_Test, "A");
}

TEST(TestRecord, TypePumpFields) {
    EXPECT_EQ(TypePumpStandardCount(DefaultTypePump), 32);
    EXPECT_EQ(TypePumpStandardCopies(DefaultTypePump), 2);
    EXPECT_EQ(TypePumpPositiveCount(DefaultTypePump), 2);
    EXPECT_EQ(TypePumpNegativeCount(DefaultTypePump), 2);
    EXPECT_EQ(TypePumpUsedStandards(0xC802), 96);  // 200 standards asked, 96 used
    EXPECT_EQ(TypePumpUsedStandards(0x0502), 5);
}

TEST(TestRecord, ChannelNibbles) {
    EXPECT_EQ(ChannelNibble(0x54321, 0), 1);
    EXPECT_EQ(ChannelNibble(0x54321, 4), 5);
    EXPECT_EQ(SetChannelNibble(0x21, 1, 0), 0x01);
    EXPECT_EQ(SetChannelNibble(0, 4, 1), 0x10000);
}

TEST(TestKinds, TableHoldsEveryCodeOnce) {
    for (const auto& k : TestKinds) EXPECT_EQ(FindTestKind(k.Code), &k);
    EXPECT_EQ(FindTestKind(0x7777), nullptr);
}

TEST(TestKinds, DyeNamesFromIndexFluor) {
    TEST_INFO t;
    t.Index_Fluor = 0x01021;  // Fam; Hex entry 2; Rox nibble 0 -> entry 0; Cy5 1; Cy5.5 0
    DeriveDyeNames(t);
    EXPECT_EQ(t.Name_Fluor[0], "Fam");
    EXPECT_EQ(t.Name_Fluor[1], "R6G");
    EXPECT_EQ(t.Name_Fluor[2], "Rox");
    EXPECT_EQ(t.Name_Fluor[3], "Cy5");
    EXPECT_EQ(t.Name_Fluor[4], "Cy5.5");
    t.Index_Fluor = 0x00030;  // Hex entry 3 is the blank entry
    DeriveDyeNames(t);
    EXPECT_EQ(t.Name_Fluor[1], " ");
}

TEST(TestKinds, MultiTestKinds) {
    struct Case {
        int32_t type;
        bool applied;
        int32_t kind, fluor;
    };
    for (const Case c : {Case{0, true, 0x500, 0x11}, Case{1, true, 0, 0x21}, Case{2, true, 0x20000, 0x21},
                         Case{7, false, 0x4000, 0x3}}) {
        TEST_INFO t;
        t.Type_Analysis = 0x4000;
        t.Type_Fluor = 0x3;
        t.Index_Fluor = 0x22222;
        t.Type_Pump = 0xD;
        EXPECT_EQ(ApplyMultiTestKind(t, c.type), c.applied) << c.type;
        EXPECT_EQ(t.Type_Analysis, c.kind) << c.type;
        EXPECT_EQ(t.Type_Fluor, c.fluor) << c.type;
        EXPECT_EQ(t.Index_Fluor, c.applied ? 0x11111 : 0x22222) << c.type;
        EXPECT_EQ(t.Type_Pump, c.applied ? 1 : 0xD) << c.type;
    }
}

TEST(TestKinds, ExampleTest) {
    ProtocolTexts texts;
    texts.BiocenoseNames_str = "A\r\nB\r\n";
    TestPreference prefs = DefaultPreference();
    prefs.Criteria_PCR = 9;
    const TEST_INFO t = MakeExampleTest(texts, prefs);
    EXPECT_EQ(t.Name_Test, "TEST");
    EXPECT_EQ(t.Version_Test, "v1.0");
    EXPECT_EQ(t.Method_Analysis, 1);
    EXPECT_TRUE(t.Change_Test);
    EXPECT_EQ(t.Coeff_HCV, 1.0);
    EXPECT_EQ(t.Index_Fluor, 0x11111);
    EXPECT_EQ(t.Name_Fluor[2], "Rox");
    EXPECT_EQ(t.Type_Fluor, 0x21);
    EXPECT_EQ(t.Type_Pump, 0x0222200D);
    EXPECT_EQ(t.Volume_Pump, 35);
    EXPECT_EQ(t.Name_Standart[0], "Стандарт_1");
    EXPECT_EQ(t.Name_Standart[4], "Стандарт_5");
    EXPECT_TRUE(t.Name_Standart[5].empty());
    EXPECT_EQ(t.Name_Program, "EXAMPLE_1");
    EXPECT_EQ(t.Text_Program.substr(0, 10), "XPRG 0 35;");
    EXPECT_EQ(t.Preference, prefs);
    EXPECT_EQ(t.Names_Biocenose, "A\r\nB\r\n");
}

TEST(TestKinds, NeutralPackageValues) {
    TEST_INFO t;
    t.Gender.Tube_Names = "old\r\n";
    t.Gender.Gender_Kplus = 3;
    t.Hla.HLA_MC = "x";
    SetNeutralPackageValues(t);
    EXPECT_TRUE(t.Gender.Tube_Names.empty());
    EXPECT_EQ(t.Gender.Count_tubes, 2);
    EXPECT_EQ(t.Gender.Gender_Kplus, 3);
    EXPECT_EQ(t.Rhd.Count_tubes, 2);
    EXPECT_EQ(t.Azf.Level_KBM, 32);
    EXPECT_EQ(t.Hla.Count_tubes, 1);
    EXPECT_TRUE(t.Hla.HLA_MC.empty());
}

}  // namespace
}  // namespace lumora
