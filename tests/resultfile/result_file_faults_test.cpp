// Damaged and hostile files, and the faults of the older program that the reader and writer
// no longer have.
#include <gtest/gtest.h>

#include <limits>
#include <optional>

#include "analysable_run.h"
#include "result_file_samples.h"
#include "resultfile/checksum.h"
#include "resultfile/load_messages.h"
#include "resultfile/load_procedure.h"
#include "support/test_support.h"
#include "testdefs/test_kinds.h"

namespace lumora {
namespace {

using test::CrLf;
using test::MakeSampleRun;
using test::ReadOptionsFor;
using test::SavingSource;

std::string TubeLines32(std::vector<std::string> lines, const std::string& first) {
    lines.push_back("$Information about tubes:$ 00");
    for (int t = 0; t < 32; ++t) lines.push_back(t == 0 ? first : "\t" + std::to_string(t) + " \t0 0 0 0 ff -1 -");
    return CrLf(lines);
}

TEST(ResultFileChecksum, Crc32OfTheCheckString) {
    // 0xCBF43926 is the published check value of the common CRC-32 for these nine digits, so a
    // change of polynomial, bit order or final inversion fails at once.
    EXPECT_EQ(Crc32("123456789", 9), 0xCBF43926u);
    EXPECT_EQ(Crc32("", 0), 0u);
}

TEST(ResultFileChecksum, SealAndCheck) {
    const std::string lf = "$Version:$ 8.30 8.3.0.0\nline two\n";
    const std::string sealed = WithHashLine(lf);
    // Sealing also turns bare line feeds into CR LF. The first 35 characters are the two lines
    // with their new ends, 23 + 2 and 8 + 2, and the checksum line comes after them.
    EXPECT_EQ(sealed.substr(0, 35), "$Version:$ 8.30 8.3.0.0\r\nline two\r\n");
    EXPECT_TRUE(HasValidHashLine(sealed));
    std::string changed = sealed;
    // The first line and its end take 25 characters, so index 27 is the "n" of "line": one changed
    // character in the text must break the seal.
    changed[27] = 'L';
    EXPECT_FALSE(HasValidHashLine(changed));
    std::string lower = sealed;
    // Lowers just the digits after the "$ " of the checksum line. A checksum without letters looks
    // the same in both cases, so the check below is made only when the text really changed.
    for (std::size_t i = lower.find("$ ", lower.find("$HASH:")) + 2; i < lower.size(); ++i) lower[i] = static_cast<char>(std::tolower(lower[i]));
    if (lower != sealed) {
        EXPECT_FALSE(HasValidHashLine(lower));
    }
    EXPECT_FALSE(HasValidHashLine(lf));
    // Nothing stands before this checksum line, and the checksum of no bytes is 0, as the test
    // above shows, so the seal holds.
    EXPECT_TRUE(HasValidHashLine("$HASH: $ 00000000\r\n"));
    // Two checksum lines: the later one counts, the earlier one is part of the text.
    EXPECT_TRUE(HasValidHashLine(WithHashLine(sealed)));
}

// The counts, 150 comments and 121 program lines, are there to show that the next heading ends a
// section and not a fixed number of lines. The tab before and the blank after each line are
// dropped, and the XSAV line also gives the program its name.
TEST(ResultFileFaults, CommentsAndProgramAreReadToTheNextHeading) {
    std::vector<std::string> lines = {"$Version:$ 8.30 8.3.0.0", "$Comments:$ "};
    for (int k = 0; k < 150; ++k) lines.push_back("\tcomment " + std::to_string(k) + " ");
    lines.push_back("$Program of amplification:$ ");
    for (int k = 0; k < 120; ++k) lines.push_back("\tXLEV 6000 30 0 0 0 0 ");
    lines.push_back("\tXSAV Long ");
    const LoadedResultFile f = ReadResultFileBytes(CrLf(lines), ReadOptionsFor(0));
    ASSERT_EQ(f.Content.Header.Comments.size(), 150u);
    EXPECT_EQ(f.Content.Header.Comments[149], "comment 149");
    EXPECT_EQ(f.Content.Header.Program.size(), 121u);
    EXPECT_EQ(f.Content.Header.ProgramName, "Long");
}

TEST(ResultFileFaults, MoreTestsThanTheTableHoldsRefuseTheFile) {
    std::vector<std::string> lines = {"$Version:$ 8.30 8.3.0.0", "$Information about TESTs:$ "};
    for (int k = 0; k < 385; ++k) lines.push_back(" " + std::to_string(k) + "\tT" + std::to_string(k) + " 0 0 0 21 Fam~Hex~Rox~Cy5~Cy5.5");
    try {
        ReadResultFileBytes(CrLf(lines), ReadOptionsFor(0, "many.r96"));
        FAIL() << "a 385th test was taken";
    } catch (const ResultFileError& e) {
        EXPECT_EQ(e.File(), "many.r96");
        EXPECT_EQ(e.Line(), 387);
    }
}

// A tube whose test is not in the file opens under the file's first test, and the user is told
// which tubes; a negative index other than "none" still refuses the file.
TEST(ResultFileFaults, TubeOfAnUnknownTestOpensUnderTheFirstTest) {
    const std::vector<std::string> head = {"$Version:$ 8.30 8.3.0.0", "$Information about TESTs:$ ",
                                           " 0\tOnly 0 0 0 21 Fam~Hex~Rox~Cy5~Cy5.5"};
    // The tube asks for test 1 while the file holds only test 0. It is opened under 0, and the
    // message gives the tube by its plate position, "A1", not by its number.
    const LoadedResultFile f =
        ReadResultFileBytes(TubeLines32(head, "\t0 \t2 21 1 110 ff 1 S"), ReadOptionsFor(2, "plate.r32"));
    EXPECT_EQ(f.Content.Tubes.Test[0], 0);
    EXPECT_EQ(f.Content.Tubes.Used[0], 2);
    ASSERT_EQ(f.Messages.size(), 1u);
    EXPECT_EQ(f.Messages[0].kind, ResultLoadMessage::Kind::TubeTestAbsent);
    EXPECT_EQ(f.Messages[0].Names, "A1");

    // A file without tests has no first test to take.
    const LoadedResultFile none =
        ReadResultFileBytes(TubeLines32({"$Version:$ 8.30 8.3.0.0"}, "\t0 \t2 21 1 110 ff 3 S"), ReadOptionsFor(2));
    // The tube keeps no test at all, -1, but the user still gets the message.
    EXPECT_EQ(none.Content.Tubes.Test[0], -1);
    ASSERT_EQ(none.Messages.size(), 1u);

    try {
        ReadResultFileBytes(TubeLines32(head, "\t0 \t2 21 1 110 ff -2 S"), ReadOptionsFor(2, "plate.r32"));
        FAIL() << "test -2 taken";
    } catch (const ResultFileError& e) {
        EXPECT_EQ(e.Line(), 5);
        EXPECT_NE(std::string(e.what()).find("plate.r32, line 5"), std::string::npos);
    }
    // A tube without a kind is no tube: its test does not matter.
    const LoadedResultFile unused = ReadResultFileBytes(TubeLines32(head, "\t0 \t0 21 1 110 ff 7 S"), ReadOptionsFor(2));
    EXPECT_EQ(unused.Content.Tubes.Test[0], -1);
    EXPECT_TRUE(unused.Messages.empty());
}

// A positive line is the one the refusal must name. -1 means a refusal that belongs to no line,
// which the error reports as 0. 0 means that the bytes may be read or refused, and just the file
// name is checked if they are refused. Whatever happens, no other kind of exception may leave the
// reader.
TEST(ResultFileFaults, HostileBytesGiveTheFileAndTheLine) {
    struct Case {
        std::string bytes;
        int line;
    } cases[] = {
        {"$Version:$ 8.30 8.3.0.0\r\nabc\0def\r\n", 2},
        {"not a result file\r\n", -1},
        {"$Version:$ 8.30 8.3.0.0\r\n$Information about tubes:$ 00\r\n\t0 \t2 0 0 0 ff -1 x\r\n", 3},
        {"$Version:$ 8.30 8.3.0.0\r\n$Information about TESTs:$ \r\n 0\tB 2000 0 0 21 F\r\n$Biocenose Preferences_Ni:$ \r\n 0\t 1.0", 5},
        {"$Version:$ 8.30 8.3.0.0\r\n$Information about tubes:$ 00\r\n" + std::string(32 * 9, '\n') + "$Results of optical measurements:$\r\nFam_ 0 4 0 0 1 0 5\r\n", 0},
    };
    // A string built from a literal ends at its first zero byte, so the table's entry stops after
    // "abc". The explicit length brings in the zero byte and what follows; 35 is the whole literal
    // with its closing zero.
    cases[0].bytes.assign("$Version:$ 8.30 8.3.0.0\r\nabc\0def\r\n", 35);
    for (const auto& c : cases) {
        try {
            ReadResultFileBytes(c.bytes, ReadOptionsFor(2, "bad.r32"));
            if (c.line != 0) {
                FAIL() << c.bytes.substr(0, 60);
            }
        } catch (const ResultFileError& e) {
            EXPECT_EQ(e.File(), "bad.r32");
            if (c.line != 0) {
                EXPECT_EQ(e.Line(), std::max(c.line, 0)) << e.what();
            }
        }
    }
}

// The lines give a type number (1, 2000, 5000) and no section with settings follows, so the values
// checked below can come only from the defaults the reader sets for that type.
TEST(ResultFileFaults, EveryTestEntryStartsFromItsKindsDefaults) {
    // The slot of the file's second test held a biocenosis test with its own settings before.
    LoadedResultFile f = ReadResultFileBytes(
        CrLf({"$Version:$ 8.30 8.3.0.0", "$Information about TESTs:$ ", " 0\tA 1 0 0 21 Fam~Hex~Rox~Cy5~Cy5.5",
              " 1\tB 2000 0 0 21 Fam~Hex~Rox~Cy5~Cy5.5", " 2\tC 5000 0 0 21 Fam~Hex~Rox~Cy5~Cy5.5"}),
        ReadOptionsFor(0));
    // An assertion that ends the test, because the lines below index three tests.
    ASSERT_EQ(f.CountTest, 3);
    EXPECT_EQ(f.Tests[0].Manual_Test, "");
    EXPECT_DOUBLE_EQ(f.Tests[0].Coeff_HCV, 1.0);
    EXPECT_EQ(f.Tests[0].Preference, DefaultPreference());
    EXPECT_DOUBLE_EQ(f.Tests[1].Biocenose.Biocenose_Ni_Param[50], 45.0);
    EXPECT_EQ(f.Tests[1].Biocenose.lang_Comments, "rus");
    EXPECT_DOUBLE_EQ(f.Tests[1].Biocenose.coef_validity, 2.4);
    EXPECT_EQ(f.Tests[2].Azf.Level_KBM, 32);
    EXPECT_EQ(f.Tests[2].Type_Pump, 15);
    EXPECT_TRUE(f.Tests[2].Defined);
}

TEST(ResultFileFaults, FreeTextsCannotBreakTheSections) {
    // Each free text gets something that reads like a heading, mostly at the start of a line of
    // its own, where a reader that goes by lines would take it for a new section. The run is then
    // written, read back and compared field by field.
    test::SampleRun run = MakeSampleRun(2);
    run.Content.Header.Operator = "$Version:$ 99.0";
    run.Content.Header.Barcode = "A\r\n$Comments:$";
    run.Content.Header.Comments = {"$Data:$ x", "two\r\nlines"};
    run.Tests[0].Manual_Test = "first\r\n$Information about tubes:$ 00";
    run.Tests[0].reportSettings = "aff 1\r\n$MultiChannel:$";
    run.Tests[2].Hpv.HPV_Ni_Param = "a\r\n$Device Wren:$ (X)";
    run.Content.SampleInfoText = "<samples>\r\n<sample note=\"$Results of optical measurements:$\"/>\r\n</samples>";
    run.Content.Tubes.Name[3] = "line\r\n$Version:$ 1";
    const ResultFileBytes first = BuildResultFileBytes(SavingSource(run));
    const LoadedResultFile f = ReadResultFileBytes(first.bytes, ReadOptionsFor(2));
    // Neither the operator's "$Version:$ 99.0" nor the one in the tube's name replaces the version
    // of the real first line.
    EXPECT_DOUBLE_EQ(f.Content.Header.FormatVersion, 8.3);
    EXPECT_EQ(f.Content.Header.Operator, "$Version:$ 99.0");
    EXPECT_EQ(f.Content.Header.Barcode, "A");
    // Comments are stored one to a line, so a comment with a line break comes back as two. The
    // multi-line texts of the tests below keep their breaks.
    EXPECT_EQ(f.Content.Header.Comments, (std::vector<std::string>{"$Data:$ x", "two", "lines"}));
    EXPECT_EQ(f.Tests[0].Manual_Test, "first\r\n$Information about tubes:$ 00");
    EXPECT_EQ(f.Tests[0].reportSettings, "aff 1\r\n$MultiChannel:$");
    EXPECT_EQ(f.Tests[2].Hpv.HPV_Ni_Param, "a\r\n$Device Wren:$ (X)");
    // The sample text goes into the file as XML, so its dollar signs can be written as the
    // character reference &#36;. An XML parser reads the same text, and no heading shows in the
    // lines.
    EXPECT_EQ(f.Content.SampleInfoText,
              "<samples>\r\n<sample note=\"&#36;Results of optical measurements:&#36;\"/>\r\n</samples>");
    EXPECT_EQ(f.Content.Tubes.Name[3], "line\r\n$Version:$ 1");
    EXPECT_EQ(f.Counts.PointsCount, 3);
    // The measurements come last in this check: had one of the planted headings ended or restarted
    // a section, the points or the raw readings would differ.
    EXPECT_EQ(f.Run.RunRaw, run.Run.RunRaw);
    // The barcode keeps only its first word; from then on the file stays as it is.
    const std::string second = BuildResultFileBytes(SavingSource(f)).bytes;
    const LoadedResultFile again = ReadResultFileBytes(second, ReadOptionsFor(2));
    // The second writing is compared with the third, not the first with the second, because the
    // first reading already changed the barcode and split a comment.
    EXPECT_EQ(BuildResultFileBytes(SavingSource(again)).bytes, second);
}

// A run's file that ends at a line end: inside a measurement, or between two before the last
// measurement of its program. Without the seal of the run's end it is a cut run, which the
// loaded run keeps for the exports with the file, its line and the last measurement; the seal
// (an end or a stop of the run) makes the same file a run ended on purpose. The saving writer's
// copy of a cut run is cut still.
TEST(ResultFileFaults, AFileEndingAtALineEndBeforeItsProgramIsACutRun) {
    const std::string bytes = test::AnalysableResultFileBytes();
    using Kind = ResultLoadMessage::Kind;
    const std::string betweenMeasurements = test::CutAfterMeasurementLine(bytes, 184);
    const std::string saved = BuildResultFileBytes(SavingSource(ReadResultFileBytes(betweenMeasurements, ReadOptionsFor(0)))).bytes;
    // The unit of the last two fields depends on the kind. A cut measurement counts lines, 3
    // unused of 198. A short run counts measurements, 37 made of 40 in the program, and its line
    // is the last one present, 184. An empty kind means that no message is expected.
    struct Case {
        const char* what;
        std::string bytes;
        int points;
        std::optional<Kind> kind;
        int line;  // the measurement line named
        int unused, total;
    } cases[] = {
        {"inside a measurement", test::CutAfterMeasurementLine(bytes, 197), 39, Kind::CutMeasurement, 195, 3, 198},
        {"inside a measurement, sealed", WithHashLine(test::CutAfterMeasurementLine(bytes, 197)), 39, Kind::CutMeasurement,
         195, 3, 198},
        {"between two measurements", betweenMeasurements, 37, Kind::ShortRun, 184, 37, 40},
        {"between two measurements, sealed", WithHashLine(betweenMeasurements), 37, std::nullopt, 0, 0, 0},
        {"saved by the user", saved, 37, Kind::ShortRun, 184, 37, 40},
        {"whole", bytes, 40, std::nullopt, 0, 0, 0},
    };
    test::TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::filesystem::path file = dir / "run.r96";
        test::WriteFileBytes(file, c.bytes);
        // A new program for each case, so the cut state of one load cannot be taken for that of
        // the next. The file is written over under the same name.
        test::Program loaded;
        LoadRequest request;
        request.Path = file;
        request.ProgramVersion = BuildProgramVersion();
        const LoadOutcome outcome = LoadResultFile(request, loaded.Targets());
        ASSERT_TRUE(outcome.Ok()) << outcome.Problem;
        EXPECT_EQ(loaded.frame.PointsCount, c.points);
        const LoadedRunState& state = loaded.state;
        if (!c.kind) {
            EXPECT_TRUE(outcome.Messages.empty());
            EXPECT_EQ(state.CutFile, "");
            continue;
        }
        ASSERT_EQ(outcome.Messages.size(), 1u);
        const ResultLoadMessage& m = outcome.Messages[0];
        EXPECT_EQ(m.kind, *c.kind);
        EXPECT_EQ(m.Names, file.string());
        // The case counts measurement lines, the message counts lines of the file. The helper
        // converts one to the other on the same bytes that were loaded.
        EXPECT_EQ(m.Line, test::FileLineOfMeasurementLine(c.bytes, c.line));
        EXPECT_EQ(m.Unused, c.unused);
        EXPECT_EQ(m.Total, c.total);
        EXPECT_EQ(state.CutFile, file.string());
        EXPECT_EQ(state.CutLine, m.Line);
        EXPECT_FALSE(state.CutDamaged);
        EXPECT_EQ(state.CutInsideMeasurement, *c.kind == Kind::CutMeasurement);
        // The program's length is kept just for a short run; a cut inside a measurement leaves it
        // at 0.
        EXPECT_EQ(state.ProgramMeasurements, *c.kind == Kind::ShortRun ? 40 : 0);
        const auto box = ReaderMessageBox(m, {}, 1);
        ASSERT_TRUE(box);
        // A search backwards from position 0 can match only at the start, so the text must open
        // with the file and the line.
        EXPECT_EQ(box->Text.rfind(file.string() + ", line " + std::to_string(m.Line) + ": ", 0), 0u) << box->Text;
    }
}

// Where a run's file may end (inside a reading, between readings, after the last reading's
// blank, inside the dye name) and a line with a value no writer writes: the run keeps the whole
// measurements before the line, and the message names the line and the lines not used.
TEST(ResultFileFaults, AMeasurementLineThatIsNotWholeEndsTheRunBeforeIt) {
    const std::string bytes = test::AnalysableResultFileBytes();
    const int last = 199;
    // The last "Cy5.5_" starts the last measurement line. The text kept in "whole" ends just
    // before that line's CR LF, with the blank after the last reading still there.
    const std::size_t lastLine = bytes.rfind("Cy5.5_");
    const std::string whole = bytes.substr(0, bytes.find("\r\n", lastLine));
    using Kind = ResultLoadMessage::Kind;
    struct Case {
        const char* what;
        std::string bytes;
        int points;
        Kind kind;
        int line;  // the measurement line named
    } cases[] = {
        {"cut inside the 41st reading", test::CutInsideMeasurementLine(bytes, last, 40), 39, Kind::CutMeasurementLine, last},
        {"cut inside the last reading", test::CutInsideMeasurementLine(bytes, last, 95), 39, Kind::CutMeasurementLine, last},
        {"cut inside the header", test::CutInsideMeasurementLine(bytes, last, -4), 39, Kind::CutMeasurementLine, last},
        {"cut inside the dye name", bytes.substr(0, lastLine + 2), 39, Kind::CutMeasurementLine, last},
        {"cut before the line end", whole, 40, Kind::CutMeasurementLine, -1},
        {"cut after the last reading", whole.substr(0, whole.size() - 1), 39, Kind::CutMeasurementLine, last},
        {"a word for a reading", test::WithReadingNotANumber(bytes, 102, 95), 20, Kind::DamagedMeasurementLine, 102},
        {"a reading of 2^31", test::WithReadingNotANumber(bytes, 102, 3, "2147483648"), 20, Kind::DamagedMeasurementLine, 102},
        {"a header value of 2^31", test::WithReadingNotANumber(bytes, 102, -4, "2147483648"), 20, Kind::DamagedMeasurementLine,
         102},
        {"a header value below -2^31", test::WithReadingNotANumber(bytes, 102, -1, "-2147483649"), 20,
         Kind::DamagedMeasurementLine, 102},
        {"a word for a header value", test::WithReadingNotANumber(bytes, 102, -2, "1x"), 20, Kind::DamagedMeasurementLine, 102},
        {"a header word beyond 32 bits", test::WithReadingNotANumber(bytes, 102, -5, "100000000"), 20,
         Kind::DamagedMeasurementLine, 102},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const LoadedResultFile f = ReadResultFileBytes(c.bytes, ReadOptionsFor(0, "run.r96"));
        EXPECT_EQ(f.Counts.PointsCount, c.points);
        if (c.line < 0) {
            EXPECT_TRUE(f.Messages.empty());
            continue;
        }
        ASSERT_EQ(f.Messages.size(), 1u);
        EXPECT_EQ(f.Messages[0].kind, c.kind);
        EXPECT_EQ(f.Messages[0].Names, "run.r96");
        EXPECT_EQ(f.Messages[0].Line, test::FileLineOfMeasurementLine(bytes, c.line));
        EXPECT_EQ(f.Messages[0].Total, 200);
        // Unused counts lines, not measurements: with 39 points kept it is 200 - 195 = 5, with 20
        // points 200 - 100 = 100. The whole measurement of the bad line is given up, even the good
        // lines before it.
        EXPECT_EQ(f.Messages[0].Unused, 200 - c.points * 5);
    }
    // The extremes of 32 bits are values the writers write: the line is whole (a header word
    // without the instrument's invalid bit).
    const std::string extremes =
        test::WithReadingNotANumber(test::WithReadingNotANumber(test::WithReadingNotANumber(bytes, 102, -5, "ffffefff"), 102,
                                                                -4, "-2147483648"),
                                    102, 3, "2147483647");
    const LoadedResultFile f = ReadResultFileBytes(extremes, ReadOptionsFor(0, "run.r96"));
    EXPECT_TRUE(f.Messages.empty());
    EXPECT_EQ(f.Counts.PointsCount, 40);
    // The first header value is written in hexadecimal as an unsigned word and kept in a signed
    // one with the same bits, here -4097. The other values are signed decimals, and one step past
    // these limits is what the cases above refuse.
    EXPECT_EQ(f.Run.Header(102, 0), static_cast<std::int32_t>(0xffffefffu));
    EXPECT_EQ(f.Run.Header(102, 1), std::numeric_limits<std::int32_t>::min());
    EXPECT_EQ(f.Run.Raw(102, 3), std::numeric_limits<std::int32_t>::max());
}

// The readings are 5 on each line, so the channels differ in light by nothing. Only the Hex line
// has an exposure of 0 where the others have 100, and only Hex may be named. An exposure taken
// from one common line would name all the channels or none.
TEST(ResultFileFaults, ChannelWarningReadsTheFirstExposureOfEachChannel) {
    // One exposure per channel: the exposure of channel c stands on line c.
    std::vector<std::string> lines = {"$Version:$ 8.30 8.3.0.0", "$Information about tubes:$ 00"};
    for (int t = 0; t < 32; ++t) lines.push_back("\t" + std::to_string(t) + " \t2 121 1 110 ff -1 S");
    lines.push_back("$Results of optical measurements:$ ");
    const char* prefixes[] = {"Fam_", "Hex_", "Rox_", "Cy5_", "Cy5.5_"};
    for (int d = 0; d < 5; ++d) {
        std::string line = std::string(prefixes[d]) + " 0 " + std::to_string(4 | d) + " 0 0 " + (d == 1 ? "0" : "100") + " 0   ";
        for (int t = 0; t < 32; ++t) line += "5 ";
        lines.push_back(line);
    }
    const LoadedResultFile f = ReadResultFileBytes(CrLf(lines), ReadOptionsFor(2));
    ASSERT_EQ(f.Messages.size(), 1u);
    EXPECT_EQ(f.Messages[0].kind, ResultLoadMessage::Kind::UnmeasuredChannels);
    EXPECT_EQ(f.Messages[0].Names, "Hex");
}

// The file's only test is number 0 there and entry 1 in the program's table, so the tube must
// change its index. The file writes the blank in the name as "~", and the match is made on the
// name with the blank.
TEST(ResultFileFaults, TemplateTakesNoCoefficientsAndMapsTestsByName) {
    TestTable program;
    program[0].Name_Test = "Other";
    program[0].Type_Analysis = 1;
    program[0].Coeff_HCV = 1.0;
    program[1].Name_Test = "HCV quant";
    program[1].Type_Analysis = 1;
    const std::vector<std::string> head = {"$Version:$ 8.30 8.3.0.0", "$Information about TESTs:$ ",
                                           " 0\tHCV~quant 1 0 0 21 Fam~Hex~Rox~Cy5~Cy5.5", "$Coeff_HCV:$ ",
                                           " 0\t 7.5"};
    ResultReadOptions o = ReadOptionsFor(2);
    o.TemplateMode = true;
    o.ProgramTests = &program;
    o.ProgramTestCount = 2;
    LoadedResultFile f = ReadResultFileBytes(TubeLines32(head, "\t0 \t2 21 1 110 ff 0 S"), o);
    // In template mode the file's own tests are not handed over, and with them goes the
    // coefficient of 7.5: the tube refers to the program's table instead.
    EXPECT_EQ(f.CountTest, 0);
    EXPECT_TRUE(f.Tests.empty());
    EXPECT_TRUE(f.TemplateTestsFound);
    EXPECT_EQ(f.Content.Tubes.Test[0], 1);

    // The entry is still in the array, but the search must stop at the count. The message then
    // gives the name with its blank, as the user knows it.
    o.ProgramTestCount = 1;
    f = ReadResultFileBytes(TubeLines32(head, "\t0 \t2 21 1 110 ff 0 S"), o);
    EXPECT_FALSE(f.TemplateTestsFound);
    ASSERT_EQ(f.Messages.size(), 1u);
    EXPECT_EQ(f.Messages[0].kind, ResultLoadMessage::Kind::TemplateTestAbsent);
    EXPECT_EQ(f.Messages[0].Names, "HCV quant");
}

}  // namespace
}  // namespace lumora
