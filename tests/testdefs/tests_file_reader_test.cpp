/*
 * Checks what ReadTestsFile makes of a tests file, through TestsFolder: a temporary program folder
 * together with the context, the table and the count that a read fills. A test typically stores a
 * small ini text, which the fixture turns into code page 1251 with CR-LF, calls Read(), and then
 * looks at the entries, the context and the result. Entries come out in the order of their section
 * names, so an index in an expectation follows that order and not the order in the text. Context
 * and table live on between reads of one fixture, which is how the tests that read twice see what
 * a read replaces and what a failed one leaves alone. Signed sections need pubkey.cer in the
 * folder before the read.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>

#include "platform/paths.h"
#include "platform/registry.h"
#include "signing_support.h"
#include "tests_file_support.h"
#include "testdefs/test_kinds.h"
#include "testdefs/tests_file_reader.h"

namespace lumora {
namespace {

using test::TestsFolder;

TEST(TestsFileReader, MissingFileGivesTheExampleTest) {
    TestsFolder f;
    const auto r = f.Read();
    // A missing file is its own outcome and not a failure: entry 0 is filled with an example, yet
    // the count, which the fixture starts at 1, goes to 0.
    EXPECT_TRUE(r.FileMissing);
    EXPECT_FALSE(r.Failed);
    EXPECT_EQ(f.count, 0);
    EXPECT_EQ(f.table[0].Name_Test, "TEST");
    EXPECT_EQ(f.table[0].Name_Program, "EXAMPLE_1");
    // The path is recorded even though nothing stands there, so that a later save knows where to
    // create the file.
    EXPECT_EQ(f.context.TestsFilePath, f.File());
}

// A FIFO named like the tests file in a shared folder is reported, not waited on.
TEST(TestsFileReader, AFifoInPlaceOfTheFileFailsAtOnce) {
    TestsFolder f;
    // Opening a FIFO for reading normally blocks until a writer comes, so a reader that opened it
    // plainly would hang this test instead of failing it.
    ASSERT_EQ(::mkfifo(f.File().c_str(), 0644), 0);
    const auto r = f.Read();
    EXPECT_TRUE(r.Failed);
    EXPECT_NE(r.Error.find("not a regular file"), std::string::npos) << r.Error;
}

TEST(TestsFileReader, EmptyFileHasNoTests) {
    TestsFolder f;
    // Put in by hand to show that the read clears it. Unlike a missing file, an empty one brings
    // no example test.
    f.table[0].Name_Test = "left over";
    f.WriteText("");
    const auto r = f.Read();
    EXPECT_FALSE(r.FileMissing);
    EXPECT_FALSE(r.Failed);
    EXPECT_EQ(f.count, 0);
    EXPECT_TRUE(f.context.ReportFormList.empty());
    // A fresh table: nothing of what the entry held before survives a read.
    EXPECT_TRUE(f.table[0].Name_Test.empty());
}

TEST(TestsFileReader, TestsInAscendingOrderOfSectionNames) {
    TestsFolder f;
    // Five sections but four tests, because [#ReportForms] goes to the context. The comparison
    // ignores case: by plain bytes "Beta" (B is 0x42) would come before "alpha" (a is 0x61). The
    // Cyrillic name sorts after the Latin ones.
    f.WriteText("[zeta v1]\nName_Test=zeta\n\n[Beta v1]\nName_Test=Beta\n\n[#ReportForms]\nhla2=QUJD\nqp=\n\n"
                "[alpha v2]\nName_Test=alpha\n\n[Альфа v1]\nName_Test=Альфа\n");
    ASSERT_FALSE(f.Read().Failed);
    ASSERT_EQ(f.count, 4);
    EXPECT_EQ(f.table[0].Name_Test, "alpha");
    EXPECT_EQ(f.table[1].Name_Test, "Beta");
    EXPECT_EQ(f.table[2].Name_Test, "zeta");
    EXPECT_EQ(f.table[3].Name_Test, "Альфа");
    // The pairs keep the order of the file, and a key with an empty value stays in the list.
    EXPECT_EQ(f.context.ReportFormList, (ReportFormsList{{"hla2", "QUJD"}, {"qp", ""}}));
}

TEST(TestsFileReader, NameFromSectionOrKey) {
    TestsFolder f;
    // The first section has no Name_Test, so its name is the first word of the heading. The second
    // has the key with nothing after it, and the empty value wins over the heading. Its version is
    // the default "v1.0" and not the "v1" of the heading, which shows that the version is not
    // taken from there.
    f.WriteText("[Word v3.1]\nVersion_Test=v3.1\n\n[X v1]\nName_Test=\n");
    ASSERT_FALSE(f.Read().Failed);
    ASSERT_EQ(f.count, 2);
    EXPECT_EQ(f.table[0].Name_Test, "Word");
    EXPECT_EQ(f.table[0].Version_Test, "v3.1");
    EXPECT_EQ(f.table[1].Name_Test, "");
    EXPECT_EQ(f.table[1].Version_Test, "v1.0");
}

TEST(TestsFileReader, CommonKeysAndTheirDefaults) {
    TestsFolder f;
    // Test A gives hardly any keys and so shows the defaults; test B gives values in unusual
    // forms. In A, the text "..." for Manual_Test stands for an empty one, while a missing
    // Name_Program is itself read as "...".
    f.WriteText("[A v1]\nName_Test=A\nManual_Test=...\nType_Analysis=1\n\n"
                "[B v1]\nName_Test=B\nIndex_Fluor=344865\nTimed_Channels=abc\nType_Fluor=$12\n"
                "Preference=10 6 7\nExportReport=0\ntype_standart=258\nCoeff_HCV=2,5\n"
                "Coeff_CpBorder=1 2,5 x\n");
    ASSERT_FALSE(f.Read().Failed);
    const TEST_INFO& a = f.table[0];
    EXPECT_TRUE(a.Manual_Test.empty());
    EXPECT_TRUE(a.Change_Test);
    EXPECT_TRUE(a.ExportReport);
    EXPECT_EQ(a.Method_Analysis, 1);
    EXPECT_EQ(a.Type_Fluor, 0x21);
    EXPECT_EQ(a.Index_Fluor, 0x11111);
    EXPECT_EQ(a.Timed_Channels, 0x11111);
    EXPECT_EQ(a.Type_Pump, 0x0222200D);
    EXPECT_EQ(a.Volume_Pump, 35);
    EXPECT_EQ(a.Name_Program, "...");
    EXPECT_EQ(a.Coeff_HCV, 1.0);
    EXPECT_EQ(a.Preference, DefaultPreference());
    EXPECT_EQ(a.Sign_State, SignUnsigned);
    EXPECT_EQ(a.Name_Fluor[4], "Cy5.5");

    const TEST_INFO& b = f.table[1];
    // 344865 is 0x54321, but the entry holds 0x11111, the same as test A, which has no such key.
    EXPECT_EQ(b.Index_Fluor, 0x11111);
    // The text "abc" is no number, and the entry gets 0x11121 rather than the 0x11111 of test A.
    EXPECT_EQ(b.Timed_Channels, 0x11121);
    // A leading $ marks a hexadecimal number, so $12 is 0x12 and not 12.
    EXPECT_EQ(b.Type_Fluor, 0x12);
    EXPECT_FALSE(b.ExportReport);
    // 258 is 0x102, of which the low byte, 2, is kept.
    EXPECT_EQ(b.type_standart, 2);
    EXPECT_EQ(b.Coeff_HCV, 2.5);
    // A decimal comma is accepted within a list. The item "x" and the two missing ones all become
    // 0.
    EXPECT_EQ(b.Coeff_CpBorder, (std::array<double, 5>{1, 2.5, 0, 0, 0}));
    const TestPreference p = b.Preference;
    // "10 6 7" fills the preference from its start: 10 is the first number and 7 the third. The
    // numbers that are not given become 0 or false; the values of DefaultPreference() are for a
    // section without the key.
    EXPECT_EQ(p.Leng_LinFitting, 10);
    EXPECT_EQ(p.Criteria_PCR, 7);
    EXPECT_EQ(p.Num_Exp_Fit, 0);
    EXPECT_FALSE(p.View_CalibrationData_Analysis);
    EXPECT_EQ(p.Threshold_ValidityResult, 0);
}

TEST(TestsFileReader, VolumeFromTheProgram) {
    struct Case {
        const char* program;
        int volume;
    };
    // A volume in the program text overrides Volume_Pump only when XPRG is the first command and
    // its second number is acceptable: 25 is taken, while 500, an XPRG in second place and an XPRG
    // without a volume leave the 35 of the key.
    for (const Case c : {Case{"XPRG 0 25;XLEV 9400 30 0 0 0 0;XSAV A;", 25}, Case{"XPRG 0 500;XSAV A;", 35},
                         Case{"XLEV 1 25;XPRG 0 25;", 35}, Case{"XPRG 0;XSAV", 35}}) {
        TestsFolder f;
        f.WriteText(std::string("[A v1]\nVolume_Pump=35\nText_Program=") + c.program + "\n");
        ASSERT_FALSE(f.Read().Failed);
        EXPECT_EQ(f.table[0].Volume_Pump, c.volume) << c.program;
        // Taking the volume out of the program does not alter the text itself, not even when the
        // volume was turned down.
        EXPECT_EQ(f.table[0].Text_Program, c.program);
    }
}

TEST(TestsFileReader, MultiTests) {
    TestsFolder f;
    f.WriteText("[M0 v1]\nMulti_Test=1\nMulti_Text=A;B;C\nName_Program=P\nType_Analysis=1792\n\n"
                "[M2 v1]\nMulti_Test=1\nType_MultiTest=2\nMulti_Text=Q1;Q2\n\n"
                "[M7 v1]\nMulti_Test=1\nType_MultiTest=7\n");
    ASSERT_FALSE(f.Read().Failed);
    ASSERT_EQ(f.count, 3);
    const TEST_INFO& m0 = f.table[0];
    // The semicolons of the file become line breaks between the parts, with none after the last
    // part.
    EXPECT_EQ(m0.Multi_Text, "A\r\nB\r\nC");
    EXPECT_EQ(m0.Name_Program, "...");
    // The file says 1792, which is 0x700, but a multi-test takes this field from its multi-test
    // kind and not from its own key. A missing Type_MultiTest counts as a known kind, unlike the 7
    // further down.
    EXPECT_EQ(m0.Type_Analysis, 0x500);
    EXPECT_EQ(m0.Type_Fluor, 0x11);
    EXPECT_EQ(m0.Type_Pump, 1);
    EXPECT_EQ(m0.Name_Fluor[0], "Fam");
    // A kind-2 multi-test (a group of Cp_All tests) is read like the others.
    const TEST_INFO& m2 = f.table[1];
    EXPECT_EQ(m2.Type_MultiTest, 2);
    EXPECT_EQ(m2.Type_Analysis, 0x20000);
    EXPECT_EQ(m2.Multi_Text, "Q1\r\nQ2");
    // An unknown kind leaves the four fields as a fresh entry has them.
    const TEST_INFO& m7 = f.table[2];
    EXPECT_EQ(m7.Type_Analysis, 0);
    EXPECT_EQ(m7.Type_Pump, 0);
    EXPECT_TRUE(m7.Text_Program.empty());
}

TEST(TestsFileReader, NoValueLeaksFromTheTestThatHeldTheIndexBefore) {
    TestsFolder f;
    // 1282 is 0x502, and its second byte asks for five standards, so that Standart_3 lies within
    // the count and is read.
    f.WriteText("[A v1]\nType_Analysis=768\nMCauto_a=99\nType_Pump=1282\nStandart_3=S3 1 2 3 4 5\n"
                "Fam_Role=2\n");
    ASSERT_FALSE(f.Read().Failed);
    EXPECT_EQ(f.table[0].MeltCurve.MCauto_a, 99);
    EXPECT_EQ(f.table[0].Name_Standart[3], "S3");
    f.table[0].Fam_Role = 2;  // a field the file does not carry
    // The same section name puts this test at index 0 again, now as a multi-test without melting
    // or standard keys. Whatever the read did not reset would still show the values of the first
    // file.
    f.WriteText("[A v1]\nMulti_Test=1\n");
    ASSERT_FALSE(f.Read().Failed);
    EXPECT_EQ(f.table[0].MeltCurve.MCauto_a, 0);
    EXPECT_TRUE(f.table[0].Name_Standart[3].empty());
    EXPECT_EQ(f.table[0].Fam_Role, 0);
    EXPECT_EQ(f.table[0].Conc_Standart[4][3], 0.0);
}

TEST(TestsFileReader, DefaultsByKind) {
    TestsFolder f;
    // Each name is K and the hexadecimal form of its Type_Analysis, for example 784 is 0x310. That
    // also makes the sorted order the same as the order written here, so indexes 0 to 6 can be
    // read straight off the text.
    f.WriteText("[K0200 v1]\nType_Analysis=512\n\n[K0300 v1]\nType_Analysis=768\n\n"
                "[K0310 v1]\nType_Analysis=784\nTemperature_Mutation=71.5 80\nMCurve_dt=0\n\n"
                "[K0700 v1]\nType_Analysis=1792\nGender_Kplus=2\nGender_Kminus=1\nCount_tubes=1\n"
                "Tube_1_Names=SRY;-;IC\n\n"
                "[K2000 v1]\nType_Analysis=8192\nIndex_Biocenose=101 1 0\nNames_Comments=a;b;c\n"
                "Biocenose_BorderColor_№2=1 2 3 4 5 9 7 8 9 10 11 12 13 14 15 16 ff 0\n\n"
                "[K5000 v1]\nType_Analysis=20480\n\n[K6000 v1]\nType_Analysis=24576\n");
    ASSERT_FALSE(f.Read().Failed);
    ASSERT_EQ(f.count, 7);

    const TEST_INFO& k200 = f.table[0];
    EXPECT_EQ(k200.Names_Mutation[0], "Allele_1");
    EXPECT_EQ(k200.Names_Mutation[1], "Allele_2");
    EXPECT_EQ(k200.Level1_Mutation, 2.0);
    EXPECT_EQ(k200.Level2_Mutation, 5.0);
    // Standards by the count of the default Type_Pump (32), named by their keys.
    EXPECT_EQ(k200.Name_Standart[31], "Standart_310");
    // The count is 32, so index 31 is the last standard with a name and index 32 is the first
    // without.
    EXPECT_TRUE(k200.Name_Standart[32].empty());

    const MeltCurve_auto& m300 = f.table[1].MeltCurve;
    EXPECT_EQ(m300.MCauto_a, 10);
    EXPECT_EQ(m300.MCauto_b, 700);
    EXPECT_EQ(m300.MCauto_c, 200);
    EXPECT_EQ(m300.MCauto_P, 0.7);
    EXPECT_EQ(m300.MCauto_Q, 0.03);
    EXPECT_EQ(m300.MCauto_Amp, -1000.0);
    // -1 marks a temperature that the file does not give; a section without the key has six of
    // them.
    EXPECT_EQ(f.table[1].Temperature_Mutation, (std::array<double, 6>{-1, -1, -1, -1, -1, -1}));
    EXPECT_FALSE(f.table[1].Use_Difference);
    EXPECT_TRUE(f.table[1].Use_Abs);

    const TEST_INFO& k310 = f.table[2];
    EXPECT_EQ(k310.MeltCurve.MCauto_ChannelsAnalysis, 3);
    EXPECT_EQ(k310.MeltCurve.MCauto_R, 0.6);
    // The two given temperatures take the first places and the rest stay at -1.
    EXPECT_EQ(k310.Temperature_Mutation, (std::array<double, 6>{71.5, 80, -1, -1, -1, -1}));
    // The section says MCurve_dt=0, yet the entry holds 1.5: a zero is not taken over for this
    // value.
    EXPECT_EQ(k310.MCurve_dt, 1.5);
    EXPECT_EQ(k310.MCurve_df, 5.0);

    const TEST_INFO& k700 = f.table[3];
    // The control counts are packed into Type_Pump: Gender_Kplus=2 is shifted by 20 bits and
    // Gender_Kminus=1 by 24, which with 13 (0x0D) in the low byte gives 0x0120000D.
    EXPECT_EQ(k700.Type_Pump, 13 + (2 << 20) + (1 << 24));
    EXPECT_EQ(k700.Type_Fluor, 0x101);
    // Each tube adds a line with its own line break, so even a single tube leaves CR-LF at the
    // end. Names_Comments below has no such closing break.
    EXPECT_EQ(k700.Gender.Tube_Names, "SRY;-;IC\r\n");
    EXPECT_EQ(k700.Gender.Gender_Borders, (std::array<double, 2>{35, 37}));

    const TEST_INFO& k2000 = f.table[4];
    EXPECT_EQ(k2000.Type_Pump, 1);
    EXPECT_EQ(k2000.Type_Fluor, 0x11);  // bytes 0 and 1 of the probe words are used
    EXPECT_EQ(k2000.Names_Comments, "a\r\nb\r\nc");
    EXPECT_EQ(k2000.Biocenose.Biocenose_Colors[23], 0xFF);
    EXPECT_EQ(k2000.Biocenose.Biocenose_Delta_Param, 15);
    EXPECT_EQ(k2000.Biocenose.Max_Scale_Bio, 9.0);
    EXPECT_EQ(k2000.Biocenose.Level_Scale_Bio, 1.5);
    EXPECT_EQ(k2000.Biocenose.lang_Comments, "rus");
    EXPECT_EQ(k2000.Biocenose.coef_validity, 2.4);
    EXPECT_EQ(k2000.Names_Biocenose, "Total\r\nLactobacillus\r\n");
    // Four border rows for three comment lines; the seventh value at least the sixth.
    const auto& borders = k2000.Biocenose.Borders;
    // The rows count from 0 and the keys from 1. Row 0 has no key in the file and shows the
    // default; row 1 comes from the key with №2, whose sixth value 9 lifts the seventh from 7 to
    // 9.
    EXPECT_EQ(borders[0][0], -1.987);
    EXPECT_EQ(borders[1][5], 9.0);
    EXPECT_EQ(borders[1][6], 9.0);
    // After sixteen numbers the border key goes on with colours in hexadecimal: "ff" is 0xFF, then
    // comes 0, and the third, which is missing, takes its default.
    EXPECT_EQ(k2000.Biocenose.Border_Colors[1][0], 0xFF);
    EXPECT_EQ(k2000.Biocenose.Border_Colors[1][1], 0);
    EXPECT_EQ(k2000.Biocenose.Border_Colors[1][2], 0x80FFFF);
    EXPECT_EQ(borders[3][6], 6.0);
    // Row 3 is the fourth and last one for three comment lines, so row 4 is left at zero.
    EXPECT_EQ(borders[4][0], 0.0);

    EXPECT_EQ(f.table[5].Azf.Level_KBM, 32);
    EXPECT_EQ(f.table[5].Type_Pump, 1);
    EXPECT_EQ(f.table[6].Immunity.ImmunityPackage_border, DefaultImmunityBorder);
}

TEST(TestsFileReader, SignedSections) {
    TestsFolder f;
    // The certificate has to be there before the read, since the signature is checked while the
    // table is being filled.
    test::WriteFileBytes(f.dir / "pubkey.cer", test::MakeCertificatePem(test::SharedRsaKey(), -1, 365));
    auto* key = test::SharedRsaKey();
    // With a no_sign key the four names are excluded even when not listed; without it
    // they are signed like every other line.
    const std::string withNoSign = test::SignLines(key, {"Name_Test=A", "no_sign=Name_Program;"});
    const std::string without = test::SignLines(key, {"Name_Test=B", "Type_Fluor=33", "progName=p"});
    const std::string versionExcluded = test::SignLines(key, {"Name_Test=C", "no_sign=Version_Test;"});
    // A, B and C carry a signature over just the lines that their rules leave in. D borrows the
    // hash of B, whose lines differ from its own, and so must come out as invalid.
    f.WriteText("[A v1]\nName_Test=A\nno_sign=Name_Program;\nName_Program=any\nType_Fluor=1\nprogName=q\nhash=" +
                withNoSign + "\n\n[B v1]\nName_Test=B\nType_Fluor=33\nprogName=p\nhash=" + without +
                "\n\n[C v1]\nName_Test=C\nno_sign=Version_Test;\nVersion_Test=v9\nhash=" + versionExcluded +
                "\n\n[D v1]\nName_Test=D\nhash=" + without + "\n");
    ASSERT_FALSE(f.Read().Failed);
    EXPECT_EQ(f.table[0].Sign_State, SignVerified);
    // The list kept in the entry is longer than the one in the file, as the four missing names are
    // added. The signature was made over the short no_sign line and still holds, so the check
    // works on the line as the file has it.
    EXPECT_EQ(f.table[0].no_sign, "Name_Program;Type_Fluor;Timed_Channels;progName;reportSettings;");
    EXPECT_EQ(f.table[1].Sign_State, SignVerified);
    EXPECT_EQ(f.table[1].hash, without);
    EXPECT_EQ(f.table[2].Sign_State, SignVerified);
    // The section says v9, but a version that no_sign excludes does not reach the entry, which has
    // the default.
    EXPECT_EQ(f.table[2].Version_Test, "v1.0");
    EXPECT_EQ(f.table[3].Sign_State, SignInvalid);
}

// The table read uses the key of an expired or not yet valid certificate as it stands, and says
// nothing about its dates (the test file manager's per-file check does).
TEST(TestsFileReader, TheTableReadVerifiesWhateverTheCertificateDates) {
    // The pairs are offsets from today: the first certificate has run out, the second is not valid
    // yet.
    for (const auto& [from, till] : {std::pair{-30L, -1L}, std::pair{5L, 365L}}) {
        SCOPED_TRACE(from);
        TestsFolder f;
        test::WriteFileBytes(f.dir / "pubkey.cer", test::MakeCertificatePem(test::SharedRsaKey(), from, till));
        f.WriteText("[B v1]\nName_Test=B\nhash=" + test::SignLines(test::SharedRsaKey(), {"Name_Test=B"}) + "\n");
        const auto r = f.Read();
        ASSERT_FALSE(r.Failed);
        EXPECT_EQ(f.table[0].Sign_State, SignVerified);
        EXPECT_TRUE(r.Warnings.empty());
    }
}

// The installed program folder brings example tests of the main kinds, unsigned, so that a new
// user can build a protocol at once.
TEST(TestsFileReader, TheInstalledExampleTestsReadAsUnsignedTestsOfTheMainKinds) {
    TestsFolder f;
    // The installed file is copied into the fixture's folder, so that it is read like a user's own
    // file and stays untouched.
    test::WriteFileBytes(f.File(), test::ReadFileBytes(platform::InstalledDataDir() / "Test_INFO.ini"));
    const auto r = f.Read();
    ASSERT_FALSE(r.Failed) << r.Error;
    EXPECT_TRUE(r.Warnings.empty());
    ASSERT_EQ(f.count, 4);
    std::vector<int32_t> kinds;
    for (int i = 0; i < f.count; ++i) {
        SCOPED_TRACE(f.table[i].Name_Test);
        kinds.push_back(f.table[i].Type_Analysis);
        EXPECT_EQ(f.table[i].Sign_State, SignUnsigned);
        EXPECT_FALSE(f.table[i].Manual_Test.empty());
        // With a start position of 0, rfind can match at the very beginning only, which makes this
        // a test for a prefix.
        EXPECT_EQ(f.table[i].Text_Program.rfind("XPRG ", 0), 0u);
    }
    // The table is in order of names, so the kinds are sorted to compare them without tying the
    // test to those names. The expected list has to be in ascending order of the constants too.
    std::sort(kinds.begin(), kinds.end());
    EXPECT_EQ(kinds, (std::vector<int32_t>{TestKind::Qualitative, TestKind::Quantitative, TestKind::Melting,
                                            TestKind::SnpTwoDyes}));
    for (int i = 0; i < f.count; ++i) {
        const TEST_INFO& quant = f.table[i];
        if (quant.Type_Analysis != TestKind::Quantitative) continue;
        // Five standards in steps of ten, from 1e7 down to 1e3.
        EXPECT_EQ(TypePumpStandardCount(quant.Type_Pump), 5);
        EXPECT_DOUBLE_EQ(quant.Conc_Standart[0][0], 1e7);
        EXPECT_DOUBLE_EQ(quant.Conc_Standart[0][4], 1e3);
    }
}

std::string ManySections(int n) {
    std::string text = "[#ReportForms]\nhla2=x\n\n";
    for (int i = 0; i < n; ++i) {
        char name[16];
        // Padding to three digits makes the order of the names equal to the order of the numbers
        // up to 999. Without it "T10" would sort before "T2", and the test could not tell which
        // section is left out.
        std::snprintf(name, sizeof name, "T%03d", i);
        text += std::string("[") + name + " v1]\nName_Test=" + name + "\nMulti_Test=1\n\n";
    }
    return text;
}

TEST(TestsFileReader, AtMost384TestsAndReportFormsDoNotCount) {
    TestsFolder f;
    // The boundary itself: 384 tests fill the table without a warning, although the file has 385
    // sections with the report forms.
    f.WriteText(ManySections(384));
    auto r = f.Read();
    ASSERT_FALSE(r.Failed);
    EXPECT_EQ(f.count, 384);
    EXPECT_TRUE(r.Warnings.empty());
    EXPECT_EQ(f.context.ReportFormList.size(), 1u);

    f.WriteText(ManySections(385));
    r = f.Read();
    // One test too many is a warning and not a failure. The last in the order of names, T384, is
    // left out and counted in IgnoredTestSections, by which the writer later refuses to save.
    EXPECT_EQ(f.count, 384);
    EXPECT_EQ(f.table[383].Name_Test, "T383");
    EXPECT_EQ(f.context.IgnoredTestSections, 1);
    ASSERT_EQ(r.Warnings.size(), 1u);
    EXPECT_NE(r.Warnings[0].find("1 of them were not loaded"), std::string::npos);
}

TEST(TestsFileReader, SecondSectionOfTheSameNameIsReported) {
    TestsFolder f;
    // The two headings differ in case only and therefore name the same section. The first one
    // wins, with volume 20, and the warning quotes the second as it is written in the file.
    f.WriteText("[A v1]\nName_Test=A\nVolume_Pump=20\n\n[a V1]\nName_Test=A\nVolume_Pump=30\n");
    const auto r = f.Read();
    ASSERT_FALSE(r.Failed);
    EXPECT_EQ(f.count, 1);
    EXPECT_EQ(f.table[0].Volume_Pump, 20);
    ASSERT_EQ(r.Warnings.size(), 1u);
    EXPECT_NE(r.Warnings[0].find("[a V1]"), std::string::npos);
}

TEST(TestsFileReader, DamagedFilesLeaveTheLoadedTableInUse) {
    struct Case {
        std::string bytes;
        std::string expected;
    };
    const Case cases[] = {
        {"[A v1]\r\nName_Test=A\r\n\r\n[B v1]\r\nName_Test=B\r\n" + std::string(4, '\0'),
         "line 6 (section [B v1]): the file holds binary data"},
        {"[A v1]\r\nName_Test=A\r\n\r\n[B v", "line 4 (section [A v1]): the section heading is not closed"},
    };
    for (const auto& c : cases) {
        TestsFolder f;
        f.WriteText("[Good v1]\nName_Test=Good\n\n[#ReportForms]\nhla2=keep\n");
        ASSERT_FALSE(f.Read().Failed);
        // Written as raw bytes: the cases have their CR-LF already, and WriteText would put a
        // second CR before each line feed.
        test::WriteFileBytes(f.File(), c.bytes);
        const auto r = f.Read();
        EXPECT_TRUE(r.Failed) << c.expected;
        EXPECT_NE(r.Error.find(f.File().string()), std::string::npos) << r.Error;
        EXPECT_NE(r.Error.find(c.expected), std::string::npos) << r.Error;
        // Count, table and report forms are all as the good read left them, so a read must not
        // change any of them before the whole file has proved readable.
        EXPECT_EQ(f.count, 1);
        EXPECT_EQ(f.table[0].Name_Test, "Good");
        EXPECT_EQ(f.context.ReportFormList, (ReportFormsList{{"hla2", "keep"}}));
    }
}

TEST(TestsFileReader, DamagedSectionIsMarkedAndTheOthersRead) {
    struct Case {
        std::string section;
        std::string expected;
    };
    // Both kinds, 0x700 and 0x4000, read Count_tubes. One case is above the allowed range of 0 to
    // 384 and the other below it.
    const Case cases[] = {
        {"[Gen v1]\nName_Test=Gen\nType_Analysis=1792\nCount_tubes=100000\nTube_1_Names=X;\n",
         "section [Gen v1], key \"Count_tubes\": 100000 tubes is outside 0..384"},
        {"[Gen v1]\nName_Test=Gen\nType_Analysis=16384\nCount_tubes=-1\n", "section [Gen v1], key \"Count_tubes\""},
    };
    for (const auto& c : cases) {
        TestsFolder f;
        f.WriteText("[Alpha v1]\nName_Test=Alpha\nVolume_Pump=30\n\n" + c.section + "\n[Omega v1]\nName_Test=Omega\n");
        const auto r = f.Read();
        // A bad value inside a section is a matter of that section: the read succeeds, the test
        // keeps its place and its name, and Damage says what is wrong. This differs from a damaged
        // file, which fails as a whole.
        ASSERT_FALSE(r.Failed) << r.Error;
        ASSERT_EQ(f.count, 3);
        EXPECT_EQ(f.table[0].Name_Test, "Alpha");
        EXPECT_EQ(f.table[0].Volume_Pump, 30);
        EXPECT_TRUE(f.table[0].Damage.empty());
        EXPECT_EQ(f.table[1].Name_Test, "Gen");
        EXPECT_NE(f.table[1].Damage.find(f.File().string()), std::string::npos) << f.table[1].Damage;
        EXPECT_NE(f.table[1].Damage.find(c.expected), std::string::npos) << f.table[1].Damage;
        EXPECT_EQ(f.table[1].DamagedSection, "Gen v1");
        EXPECT_EQ(f.table[2].Name_Test, "Omega");
        ASSERT_EQ(r.Warnings.size(), 1u);
        EXPECT_NE(r.Warnings[0].find(c.expected), std::string::npos);
    }
}

TEST(TestsFileReader, OversizedFileIsRefused) {
    TestsFolder f;
    f.WriteText("[Good v1]\n");
    ASSERT_FALSE(f.Read().Failed);
    // The file grows to one byte over the limit and is filled with zero bytes. The expected error
    // speaks of the size and not of binary data, so the size has to be judged first.
    std::filesystem::resize_file(f.File(), MaxTestsFileBytes + 1);
    const auto r = f.Read();
    EXPECT_TRUE(r.Failed);
    EXPECT_NE(r.Error.find("larger than"), std::string::npos);
    EXPECT_EQ(f.count, 1);
}

TEST(TestsFileReader, SharedFolderFromTheRegistry) {
    TestsFolder f;
    test::TempDir shared;
    test::WriteFileBytes(shared / "Test_INFO.ini", "[Shared v1]\r\nName_Test=Shared\r\n");
    f.WriteText("[Local v1]\nName_Test=Local\n");
    {
        platform::Registry reg(f.context.RegistryStore);
        // The store is new, so the key is created here; the later steps open the one that exists.
        ASSERT_TRUE(reg.OpenKey(platform::RegKey(NetworkTestKey), true));
        reg.WriteString("Use_NetworkTest", "yes");
        reg.WriteString("Network_Pass", "   ");
    }
    ASSERT_FALSE(f.Read().Failed);
    EXPECT_EQ(f.table[0].Name_Test, "Local");  // a blank folder is no folder
    {
        platform::Registry reg(f.context.RegistryStore);
        ASSERT_TRUE(reg.OpenKey(platform::RegKey(NetworkTestKey), false));
        // With "yes" still stored from the first step, a real folder is now enough to switch the
        // next read to the shared file.
        reg.WriteString("Network_Pass", shared.Path().string());
    }
    ASSERT_FALSE(f.Read().Failed);
    EXPECT_EQ(f.table[0].Name_Test, "Shared");
    // The context follows the switch, so a save would go to the shared file as well.
    EXPECT_EQ(f.context.TestsFilePath, shared / "Test_INFO.ini");
    {
        platform::Registry reg(f.context.RegistryStore);
        ASSERT_TRUE(reg.OpenKey(platform::RegKey(NetworkTestKey), false));
        // The folder is still set, but "Yes" is not "yes", and the read goes back to the local
        // file.
        reg.WriteString("Use_NetworkTest", "Yes");  // the test is case-sensitive
    }
    ASSERT_FALSE(f.Read().Failed);
    EXPECT_EQ(f.table[0].Name_Test, "Local");
}

}  // namespace
}  // namespace lumora
