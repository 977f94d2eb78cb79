// The run start's own rules without an instrument: result-file names, the volume and program
// checks, the measurement time, the per-instrument run parameters in the registry, the
// memory-card image and its comparison, and the LIS notification file.
#include <gtest/gtest.h>

#include "platform/registry.h"
#include "protocol/run_arrays.h"
#include "resultfile/protocol_card.h"
#include "run/device_run_parameters.h"
#include "run/lis_notify.h"
#include "run/pre_run_checks.h"
#include "run/result_naming.h"
#include "shell/number_format.h"
#include "support/test_support.h"
#include "testdefs/test_info.h"

namespace lumora {
namespace {

// Builds a fixed time in 2024 so that names and dates can be compared exactly. The month is given
// from 1 and stored from 0; the weekday is not worked out, so nothing tested with this may depend
// on it.
std::tm At(int day, int month, int hour, int minute) {
    std::tm t{};
    t.tm_year = 2024 - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    return t;
}

TEST(ResultNaming, NamesKeepToTheFileNameCharactersAndTheFallbackOverwritesNothing) {
    ResultNameInput in;
    in.ProtocolName_str = "Протокол";
    in.NumProtocol = "12/../x";
    in.Now = At(5, 3, 9, 7);
    // Each slash becomes an underscore while dots inside the name stay. In the date, month and
    // minute are padded to two digits but day and hour are not: 5_03_9_07.
    EXPECT_EQ(ResultFileName(in), "Протокол_12_.._x_5_03_9_07");
    in.TemplateOn = true;
    in.TemplateNumber = true;
    in.TemplateCaption = " Lab run ";
    in.TemplateFormatted = "d mmmm";
    in.NumProtocol = "7";
    // The caption loses its outer spaces and its inner one becomes an underscore. The number
    // follows directly, and the date is joined with an underscore of its own.
    EXPECT_EQ(ResultFileName(in), "Lab_run7_5_марта");
    in.TemplateFormatted = " ";
    // A blank date format drops the date together with its underscore.
    EXPECT_EQ(ResultFileName(in), "Lab_run7");
    EXPECT_EQ(SafeFileNamePart("../etc/passwd"), "_etc_passwd");
    // With a code the name is prefix and code; without one, as in the next check, the date and
    // time take its place.
    EXPECT_EQ(AutoRunResultPath("/r", "Plate_", "BC:01", At(1, 1, 1, 1), ".r96"), std::filesystem::path("/r/Plate_BC_01.r96"));
    EXPECT_EQ(AutoRunResultPath("/r", "Plate", "", At(1, 12, 14, 5), ".384"), std::filesystem::path("/r/Plate_1_12_14_05.384"));

    test::TempDir dir;
    EXPECT_EQ(FallbackResultPath(dir.Path(), ".r96"), dir / "PCR_result.r96");
    // Overwrites the file that the call above has just claimed, so that names 1 and 2 are both in
    // use and 3 is the first free one.
    test::WriteFileBytes(dir / "PCR_result.r96", "kept");
    test::WriteFileBytes(dir / "PCR_result_2.r96", "kept too");
    EXPECT_EQ(FallbackResultPath(dir.Path(), ".r96"), dir / "PCR_result_3.r96");
    // Each name is taken when it is given: the next look, another window's in the same folder
    // at the same moment, gets the next one, and nothing given before is touched.
    EXPECT_EQ(FallbackResultPath(dir.Path(), ".r96"), dir / "PCR_result_4.r96");
    EXPECT_EQ(ClaimFreeResultPath(dir / "PCR_result.r96"), dir / "PCR_result_5.r96");
    EXPECT_EQ(test::ReadFileBytes(dir / "PCR_result_2.r96"), "kept too");
    // Claiming a name creates an empty file under it, and that file is what makes the next look
    // pass on to a higher number.
    EXPECT_EQ(std::filesystem::file_size(dir / "PCR_result_3.r96"), 0u);
    // A link in the way, even a broken one, is a name in use; a folder that takes no file gives
    // no name, and says why.
    std::filesystem::create_symlink(dir / "nowhere", dir / "linked.r96");
    EXPECT_EQ(ClaimFreeResultPath(dir / "linked.r96"), dir / "linked_2.r96");
    // Opening the broken link for writing would have created its target, so the missing target
    // shows that the link was not followed.
    EXPECT_FALSE(std::filesystem::exists(dir / "nowhere"));
    std::string why;
    EXPECT_EQ(ClaimFreeResultPath(dir / "missing" / "run.r96", &why), std::filesystem::path());
    EXPECT_NE(why.find((dir / "missing" / "run.r96").string()), std::string::npos) << why;
}

TEST(PreRunChecks, VolumeAndMeasurementTime) {
    // Both ends, 10 and 100, are allowed, and text that is not wholly a number is refused rather
    // than read as far as it goes.
    for (const auto& [text, ok] : std::vector<std::pair<const char*, bool>>{
             {"9", false}, {"10", true}, {"100", true}, {"101", false}, {"", false}, {"3x", false}})
        EXPECT_EQ(VolumeInRange(text), ok) << text;
    // A number that is too large is brought to the nearest limit, text that is no number gives the
    // default, and a blank field gives no value at all.
    EXPECT_EQ(VolumeAfterChange("150"), 100);
    EXPECT_EQ(VolumeAfterChange("abc"), kDefaultVolume);
    EXPECT_EQ(VolumeAfterChange(" "), std::nullopt);

    ExposureTableT e{};
    e[0] = {100, 100, 0, 0, 0};
    // Two channels, one repeat of 100 ms, no pictures on the card: 4200 ms.
    MeasurementTiming m = ComputeMeasurementTiming(0, 0x3, 0x11, 1, e, 3.12, false, 10);
    EXPECT_DOUBLE_EQ(m.Total, 4200);
    // The command counts sixteenths of a second: 4.2 s x 16 = 67.2, sent as 67. In the same units
    // the 3 s level below is 48.
    EXPECT_EQ(m.Command, "FTIM 67");
    EXPECT_FALSE(m.LevelTooShort);
    // A level of 3 s: FTIM for the level; asked only when the tests' channels need more too.
    m = ComputeMeasurementTiming(0, 0x3, 0x1, 1, e, 3.12, false, 3);
    EXPECT_EQ(m.LevelCommand, "FTIM 48");
    EXPECT_FALSE(m.Ask) << "Fam alone takes 2600 ms";
    m = ComputeMeasurementTiming(0, 0x3, 0x11, 1, e, 3.12, false, 3);
    EXPECT_TRUE(m.Ask);
    // 4200 ms is rounded up to whole seconds, since 4 would still be too short.
    EXPECT_EQ(m.NeededSeconds, 5);
    // Pictures kept on the card add a second per exposure from optics 1.2 on.
    EXPECT_DOUBLE_EQ(ComputeMeasurementTiming(0, 0x1, 0x1, 1, e, 1.2, true, 60).Total, 3600);
    ExposureTableT bulk{};
    bulk[0] = {600, 640, 0, 0, 0};
    EXPECT_EQ(ComputeMeasurementTiming(2, 0x3, 0x11, 1, bulk, 0, false, 60).Command, "+FTIM " + std::to_string(9 * 32));
}

TEST(PreRunChecks, ProgramAgainstTheTests) {
    TestTable tests;
    tests[0].Text_Program = "XPRG 0 30 0;XLEV 9500 10 0 0 0 1;XCYC 40;XSAV A;";
    tests[1].Text_Program = "XPRG 0 35 0;XLEV 9400 10 0 0 0 1;XCYC 40;XSAV B;";
    const std::vector<std::string> program = {"XPRG 0 35 0", "XLEV 9500 10 0 0 0 1", "XCYC 40", "XSAV A"};
    // Each entry is the index of the tube's test, and -1 is a tube without one. Test 0 differs
    // from the program in its volume, 30 against 35, and nothing else.
    std::array<std::int32_t, 4> tubes = {-1, 0, 0, -1};
    EXPECT_TRUE(ProgramFitsTests(program, tubes, 4, tests, 2)) << "the volume is not compared";
    tubes[3] = 1;
    // Tube 1 leads to test 0 first, whose text differs in the volume alone, so it fits and test 1
    // is not reached.
    EXPECT_TRUE(ProgramFitsTests(program, tubes, 4, tests, 2)) << "the first test that differs in its text decides";
    tubes = {-1, 1, 0, -1};
    // Now test 1 comes first, and its level of 9400 against 9500 is a real difference.
    EXPECT_FALSE(ProgramFitsTests(program, tubes, 4, tests, 2));
    // A plate of one tube sees only the -1 in front.
    EXPECT_TRUE(ProgramFitsTests(program, tubes, 1, tests, 2)) << "tubes beyond the plate do not count";
    tubes.fill(-1);
    EXPECT_TRUE(ProgramFitsTests(program, tubes, 4, tests, 2)) << "a protocol without tests";
}

TEST(DeviceRunParameters, TheProtocolOfThirtyTwoTubesComesBackFromTheRegistry) {
    // With a decimal comma in force, the fractions such as 1.25 must survive being written as text
    // and read back. The setting outlives this test, so the last line puts the point back for
    // those that follow.
    SetNumberSeparators({",", ""});
    platform::Registry registry;
    ProtocolArrays written;
    for (int t = 0; t < 32; ++t) {
        written.PumpEnable[t] = t % 3 == 0;
        written.TypePump[t] = t % 3 == 0 ? ArrayTubeType::Sample : 0;
        written.TypeFluor[t] = 0x21;
        written.NumPump[t] = t + 1;
        written.PumpCopy[t] = 0x1234 + t;
        written.ColorPump[t] = 0x00FF8000 + t;
        written.TypeTest[t] = t % 2 ? 1 : -1;
        written.Concentration[1][t] = 1.25f * t;
        written.InfoPump[0][t] = "S" + std::to_string(t);
    }
    written.InfoPump[0][4] = "two words";
    written.InfoPump[0][5] = "";
    written.TypeAnalysis = 0x21;
    written.NumProtocol = "";
    ProtocolCopyMirror mirror;
    DeviceRunTexts texts{"Operator", "a comment", "/results/run.r32"};
    ASSERT_TRUE(WriteDeviceParameters(registry, "W2000001", written, texts, true, mirror));
    EXPECT_EQ(written.InfoPump[0][5], "-") << "a blank name is written as - and kept so";
    // Every third tube is enabled, so of the first four tubes 0 and 3 are set: binary 1001, which
    // is 0x9.
    EXPECT_EQ(TubeEnableMask(written) & 0xF, 0x9);

    ProtocolArrays read;
    DeviceRunTexts back;
    ProtocolCopyMirror readMirror;
    const DeviceParametersRead result = ReadDeviceParameters(registry, "W2000001", read, back, readMirror);
    ASSERT_TRUE(result.Ok) << result.Problem;
    EXPECT_EQ(back.Comments, "a comment");
    EXPECT_EQ(back.RunResultPath, "/results/run.r32");
    EXPECT_EQ(read.InfoPump[0][4], "two") << "only the first word comes back";
    EXPECT_EQ(read.InfoPump[0][5], "-");
    // An empty protocol number comes back as an underscore, whereas an empty tube name comes back
    // as a dash.
    EXPECT_EQ(read.NumProtocol, "_");
    for (int t = 0; t < 32; ++t) {
        EXPECT_EQ(read.PumpEnable[t], written.PumpEnable[t]);
        EXPECT_EQ(read.PumpCopy[t], written.PumpCopy[t]);
        EXPECT_EQ(read.ColorPump[t], written.ColorPump[t]);
        EXPECT_EQ(read.TypeTest[t], written.TypeTest[t]);
        EXPECT_FLOAT_EQ(read.Concentration[1][t], written.Concentration[1][t]);
    }
    // Reading also fills the mirror, so a protocol that has just been read counts as unchanged.
    EXPECT_EQ(CompareProtocolCopy(kCardHeader | kCardSamples, "a comment", read, 32, readMirror), 0);

    // A damaged list changes no array and is named; the texts stored before it are taken.
    ASSERT_TRUE(registry.OpenKey(DeviceParametersKey("W2000001"), false));
    // Two entries where 32 are needed. The arrays must be taken whole or not at all, since a
    // half-read protocol would mix two runs; hence the comparison with the earlier read.
    registry.WriteString("Type_Pump", "2\r\n2\r\n");
    registry.WriteString("Comments", "changed");
    registry.CloseKey();
    ProtocolArrays untouched = read;
    DeviceRunTexts kept = back;
    const DeviceParametersRead damaged = ReadDeviceParameters(registry, "W2000001", untouched, kept, readMirror);
    EXPECT_FALSE(damaged.Ok);
    EXPECT_NE(damaged.Problem.find("Type_Pump"), std::string::npos);
    EXPECT_EQ(untouched, read);
    EXPECT_EQ(kept.Comments, "changed");

    // A key of a plate instrument's runs holds no protocol: only its texts are taken.
    ASSERT_TRUE(WriteFullTimeProgram(registry, "L5000001", 1650));
    EXPECT_EQ(ReadFullTimeProgram(registry, "L5000001"), 1650);
    ProtocolArrays none;
    DeviceRunTexts noTexts;
    EXPECT_FALSE(ReadDeviceParameters(registry, "L5000001", none, noTexts, readMirror).Ok);
    // A failed read leaves the arrays exactly as default construction made them.
    EXPECT_EQ(none, ProtocolArrays());
    EXPECT_FALSE(WriteFullTimeProgram(registry, "../x", 1)) << "a serial that cannot name a key";
    SetNumberSeparators({".", ""});
}

TEST(ProtocolCard, LayoutPackingAndTheComparisonInTheCardsOwnForm) {
    struct Layout {
        int type;
        double optics;
        int base, samples, codes, firstCode;
    };
    // Sample blocks cover 16 tubes each, so 6, 24 and 12 blocks are 96, 384 and 192 positions.
    // Types 1 and 4 begin their codes at the same block even though their sample counts differ.
    for (const Layout& l : {Layout{0, 1.19, 0, 6, 1, 26}, {3, 1.18, 4096, 6, 1, 26}, {1, 3.1, 0, 24, 4, 44},
                            {4, 3.1, 0, 12, 2, 44}}) {
        const CardLayout c = CardLayout::Of(l.type, l.optics);
        EXPECT_EQ(c.Base, l.base);
        EXPECT_EQ(c.SampleBlocks, l.samples);
        EXPECT_EQ(c.CodeBlocks, l.codes);
        EXPECT_EQ(c.FirstCodeBlock, l.firstCode);
    }
    // 0x1FF7F has every bit from 0 to 16 set except bit 7: seventeen bits less one are just what
    // 16 can hold. Codes must therefore keep bit 7 clear to come back unchanged.
    for (int code : {0x1234, 0x1FF7F, 0x7F, 0x100}) EXPECT_EQ(UnpackFrom16Bits(PackTo16Bits(code)), code) << code;
    EXPECT_NE(UnpackFrom16Bits(PackTo16Bits(0x80)), 0x80) << "bit 7 does not survive the card";

    ProtocolArrays a;
    a.InfoPump[0][3] = "A sample name of twenty";
    a.TypeTest[3] = -1;
    CardRunInfo info;
    info.Comments = std::string(100, 'c');
    ProtocolCopyMirror mirror;
    // The mirror holds what the card would contain, so the comparison packs the current values the
    // same way and sees only differences the card could store.
    mirror.Header = BuildCardHeaderBlock(info, a);
    for (int k = 0; k < 6; ++k) mirror.Samples[k] = BuildCardSampleBlock(a, k);
    // Comments beyond the card's 79 characters and names beyond 15 are no change.
    EXPECT_EQ(CompareProtocolCopy(kCardHeader | kCardSamples, std::string(100, 'c') + "more", a, 96, mirror), 0);
    // The first 15 characters, "A sample name o", are the same as before; the change begins at the
    // 17th and is cut off.
    a.InfoPump[0][3] = "A sample name ofxxxx";
    EXPECT_EQ(CompareProtocolCopy(kCardSamples, "", a, 96, mirror), 0);
    a.InfoPump[0][3] = "Another";
    // The result is a set of flags, so a caller can tell which part of the card needs writing.
    EXPECT_EQ(CompareProtocolCopy(kCardHeader | kCardSamples, "other", a, 96, mirror), kCardHeader | kCardSamples);
}

TEST(ProtocolCard, APartTheReadDidNotGiveIsHeldAgainstWhatCameInItsPlace) {
    // The card gave the header and tubes 17-96; tubes 1-16 came from the run's file.
    ProtocolArrays card;
    card.InfoPump[0][20] = "on the card";
    CardRunInfo info;
    info.Comments = "the card's comments";
    ProtocolCopyMirror mirror;
    mirror.Header = BuildCardHeaderBlock(info, card);
    // Block 0 is tubes 0 to 15 and is built from an empty protocol, as if nothing had been read
    // for them.
    for (int k = 0; k < 6; ++k) mirror.Samples[k] = BuildCardSampleBlock(k == 0 ? ProtocolArrays{} : card, k);
    std::array<bool, kProtocolCapacity> given{};
    for (int t = 16; t < 96; ++t) given[t] = true;
    ProtocolArrays run = card;
    run.InfoPump[0][2] = "from the file";
    // Tubes not marked as given are mirrored from the run, so the name of tube 2 from the file
    // stops counting as a change. The header was given, so the mirror keeps the card's comments.
    MirrorPartsNotGiven(mirror, run, "the file's comments", true, given, 96);
    EXPECT_EQ(CompareProtocolCopy(kCardSamples, "", run, 96, mirror), 0);
    EXPECT_EQ(CompareProtocolCopy(kCardHeader, "the file's comments", run, 96, mirror), kCardHeader)
        << "the header the card gave stays the card's";
    // Mirroring fixed tube 2 at the name it had then, so a later edit must be noticed again. Tube
    // 20 below checks the same for a tube that the card did give.
    run.InfoPump[0][2] = "changed after";
    EXPECT_EQ(CompareProtocolCopy(kCardSamples, "", run, 96, mirror), kCardSamples);
    run.InfoPump[0][2] = "from the file";
    run.InfoPump[0][20] = "changed too";
    EXPECT_EQ(CompareProtocolCopy(kCardSamples, "", run, 96, mirror), kCardSamples);

    // Without the header, the comments the run went on with are no change.
    MirrorPartsNotGiven(mirror, run, "the file's comments", false, given, 96);
    EXPECT_EQ(CompareProtocolCopy(kCardHeader, "the file's comments", run, 96, mirror), 0);
    EXPECT_EQ(CompareProtocolCopy(kCardHeader, "edited", run, 96, mirror), kCardHeader);
}

TEST(LisNotify, WrittenOnlyWhenAskedAndOnlyUnderTheProtocolsOwnName) {
    test::TempDir dir;
    platform::Registry registry;
    const std::tm now = At(2, 4, 13, 5);
    // Holds only while Export_Notification is not set: the notification is off unless the registry
    // asks for it.
    EXPECT_FALSE(LisNotify(registry, dir.Path(), "77", "L5000001", LisNotification::Started, "", now));
    ASSERT_TRUE(registry.OpenKey(platform::RegKey("\\Preference\\Others\\LIS"), true));
    registry.WriteString("Export_Notification", "yes");
    registry.CloseKey();
    ASSERT_TRUE(LisNotify(registry, dir.Path(), "77", "L5000001", LisNotification::Started, "", now));
    // Goes to the same 77.xml as the start notification and replaces it, so the text below
    // contains the finish alone. The quotes in the error must be escaped, or they would end the
    // attribute early.
    ASSERT_TRUE(LisNotify(registry, dir.Path(), "77", "L5000001", LisNotification::FinishedWithError, "lid \"open\"", now));
    EXPECT_EQ(test::ReadFileBytes(dir / "77.xml"),
              "<?xml version=\"1.0\" encoding=\"windows-1251\" standalone=\"yes\"?>\r\n<package><plate id=\"77\"/>"
              "<execution device_id=\"L5000001\" finished=\"2024-04-02 13:05\" error=\"lid &quot;open&quot;\"/>"
              "</package>\r\n");
    // The protocol number becomes the file name, so one that would lead out of the folder is
    // refused. A folder that does not exist is reported as a failure too.
    EXPECT_FALSE(LisNotify(registry, dir.Path(), "../77", "L5000001", LisNotification::Finished, "", now));
    EXPECT_FALSE(LisNotify(registry, dir / "missing", "77", "L5000001", LisNotification::Finished, "", now));
}

}  // namespace
}  // namespace lumora
