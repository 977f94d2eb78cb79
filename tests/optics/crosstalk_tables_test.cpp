// The compensation tables without an instrument: their text forms, the blocks the instrument
// keeps them in (decoded as the reader takes them, encoded only when the reader would take
// them back), the per-instrument files and the range check.
#include <gtest/gtest.h>

#include <filesystem>

#include "device/scripted_usb.h"
#include "optics/crosstalk_tables.h"
#include "resultfile/device_sections.h"
#include "resultfile/result_file_model.h"
#include "shell/text_lines.h"
#include "support/test_support.h"

namespace lumora {
namespace {

// The low byte goes first, so 1000 (0x3E8) is stored as E8 03. A negative value keeps its two's
// complement form: -1 becomes FF FF, which is how a case below gets its coefficient of -0.001. The
// caller must keep at + 1 inside the block, as nothing here checks it.
void Put16(DeviceBlock& b, std::size_t at, int v) {
    b[at] = static_cast<std::uint8_t>(v & 0xFF);
    b[at + 1] = static_cast<std::uint8_t>((v >> 8) & 0xFF);
}

// A spectral block of `count` entries, entry i named "Dye<i>" on channel i % 5, its own
// coefficient 1.000 and 0.050 in the next channel.
DeviceBlock SpectralBlock(int count) {
    // The zeroed block matters, because only the used bytes are filled in. The count is at byte 30
    // and entries of 30 bytes follow from byte 32, so entry 1 starts at 62. Within an entry the
    // name is at 0, the channel at 12 and five coefficients in thousandths start at 14.
    DeviceBlock b{};
    // The count is written as given, without a limit, so that a test can ask for 4 or 16 entries,
    // which the decoder refuses.
    Put16(b, 30, count);
    for (int i = 0; i < count; ++i) {
        const std::size_t base = 32 + 30 * static_cast<std::size_t>(i);
        const std::string name = "Dye" + std::to_string(i);
        // No end mark is written: the zeros of the block end the name. "Dye15", the longest name
        // used here, stays well clear of the channel at offset 12.
        for (std::size_t k = 0; k < name.size(); ++k) b[base + k] = static_cast<std::uint8_t>(name[k]);
        Put16(b, base + 12, i % 5);
        Put16(b, base + 14 + 2 * static_cast<std::size_t>(i % 5), 1000);
        // The next channel wraps round: entry 4 has 1000 in channel 4 and 50 in channel 0.
        Put16(b, base + 14 + 2 * static_cast<std::size_t>((i + 1) % 5), 50);
    }
    return b;
}

TEST(CrossTalkTables, DefaultSpectralTextHasTheSevenDyesAndIsTheDefaultTable) {
    const std::string text = SpectralTableToText();
    EXPECT_EQ(text,
              "Fam 0\t 1 0 0 0 0\r\nHex 1\t 0 1 0 0 0\r\nR6G 1\t 0 1 0 0 0\r\nRox 2\t 0 0 1 0 0\r\n"
              "R610 2\t 0 0 1 0 0\r\nCy5 3\t 0 0 0 1 0\r\nCy5.5 4\t 0 0 0 0 1");
    SpectralTableList parsed;
    // Reading the text back ties it to DefaultSpectralTable, so a change to one of the two without
    // the other fails here.
    for (const auto& line : SplitLines(text)) ASSERT_TRUE(AddSpectralLine(parsed, line));
    const SpectralTableList defaults = DefaultSpectralTable();
    // Both sizes are asserted first, since the loop indexes both lists by the same i.
    ASSERT_EQ(parsed.size(), 7u);
    ASSERT_EQ(defaults.size(), 7u);
    for (std::size_t i = 0; i < parsed.size(); ++i) {
        EXPECT_EQ(parsed[i].Name, defaults[i].Name);
        EXPECT_EQ(parsed[i].Channel, defaults[i].Channel);
        // Exact comparison is fine here, because the coefficients are all 0 or 1 and have no
        // rounding.
        EXPECT_EQ(parsed[i].Coefficients, defaults[i].Coefficients);
    }
    EXPECT_EQ(CrossTalkData().SpectralTable.size(), 7u) << "the program starts with the default table";
}

TEST(CrossTalkTables, SpectralBlockDecodesWithTheReadersRanges) {
    std::string text;
    EXPECT_TRUE(DecodeSpectralBlock(SpectralBlock(7), text));
    // Entry 1 is on channel 1, so its 1000 shows as 1.000 in the second column and its 50 as 0.050
    // in the third.
    EXPECT_EQ(GetLine(text, 1), "Dye1 1\t 0.000 1.000 0.050 0.000 0.000");
    EXPECT_EQ(CountLines(text), 7);

    struct Case {
        const char* what;
        int count;
        // The offset counts from the start of the block, and entry 0 starts at 32: 44 is its
        // channel, 46 its first coefficient and 48 its second. An offset of 0 means that no field
        // is changed.
        std::size_t at;  // a 16-bit field of entry 0 changed
        int value;
        bool ok;
        int lines;
    };
    // The pairs sit on either side of a limit: 2000 and channel 7 still pass, 2001 and channel 8
    // do not. A refused count, too low or too high, is decoded as five entries, while a refused
    // field leaves the count of 7 as it is.
    for (const Case& c : {Case{"count 4", 4, 0, 0, false, 5}, {"count 16", 16, 0, 0, false, 5},
                          {"coefficient 2.000", 7, 46, 2000, true, 7}, {"coefficient 2.001", 7, 46, 2001, false, 7},
                          {"coefficient -0.001", 7, 48, -1, false, 7}, {"channel 7", 7, 44, 7, true, 7},
                          {"channel 8", 7, 44, 8, false, 7}}) {
        DeviceBlock b = SpectralBlock(c.count);
        if (c.at) Put16(b, c.at, c.value);
        EXPECT_EQ(DecodeSpectralBlock(b, text), c.ok) << c.what;
        // The same string serves every case, so these counts also show that each decode replaces
        // the text instead of adding to it.
        EXPECT_EQ(CountLines(text), c.lines) << c.what << ": the entries are decoded all the same";
    }
}

TEST(CrossTalkTables, TableTextsEncodeOnlyWhatTheReaderTakesBack) {
    std::string text, problem;
    ASSERT_TRUE(DecodeSpectralBlock(SpectralBlock(9), text));
    DeviceBlock block{};
    ASSERT_TRUE(EncodeSpectralBlock(text, block, problem)) << problem;
    // The whole block is compared, so bytes that belong to no entry must match as well, not just
    // the nine entries.
    EXPECT_EQ(block, SpectralBlock(9)) << "a decoded block encodes to the same bytes";

    // A twelve-character name is kept to its first eleven.
    std::string longName = "Fluorescein1 0\t 1 0 0 0 0\r\n" + text.substr(text.find('\n') + 1);
    ASSERT_TRUE(EncodeSpectralBlock(longName, block, problem)) << problem;
    ASSERT_TRUE(DecodeSpectralBlock(block, text));
    // Twelve characters are the eleven letters kept and the space before the channel, so a
    // surviving "1" would show here.
    EXPECT_EQ(GetLine(text, 0).substr(0, 12), "Fluorescein ");

    // Four lines are one too few on their own. Put behind one faulty line they make five, an
    // accepted count, so that the fault in the first line is the only reason left for a refusal.
    std::string four;
    for (int i = 0; i < 4; ++i) four += "Fam 0\t 1 0 0 0 0\r\n";
    std::string sixteen;
    for (int i = 0; i < 16; ++i) sixteen += "Fam 0\t 1 0 0 0 0\r\n";
    const std::string five = four + "Hex 1\t 0 1 0 0 0\r\n";
    for (const std::string& bad : {four, sixteen, std::string("Fam 8\t 1 0 0 0 0\r\n") + four,
                                   std::string("Fam 0\t 2.001 0 0 0 0\r\n") + four,
                                   std::string("Fam 0\t 1 0 0 -0.01 0\r\n") + four,
                                   std::string("Fam 0\t 1 0 x 0 0\r\n") + four}) {
        // Clearing the message makes sure that the text found below comes from this case and not
        // from the one before.
        problem.clear();
        EXPECT_FALSE(EncodeSpectralBlock(bad, block, problem)) << bad;
        EXPECT_FALSE(problem.empty());
    }
    // This is the message of the last case in the list, so the order of the cases matters. Lines
    // and values are both counted from 1: in "1 0 x 0 0" the x is value 3.
    EXPECT_EQ(problem, "line 1: value 3 after the channel is not a number");
    // Five is the smallest count taken, and the four equal Fam lines show that a repeated dye is
    // no reason to refuse.
    EXPECT_TRUE(EncodeSpectralBlock(five, block, problem)) << problem;
    // Numbers missing at the end of a line are written as 0, which the reader takes back.
    ASSERT_TRUE(EncodeSpectralBlock("Rox 2\t 0.1 0.2 1\r\n" + four, block, problem)) << problem;
    ASSERT_TRUE(DecodeSpectralBlock(block, text));
    EXPECT_EQ(GetLine(text, 0), "Rox 2\t 0.100 0.200 1.000 0.000 0.000");

    // These lines carry a factor and a whole-number level after the channel, and again five of
    // them are needed.
    std::string unequal;
    for (int i = 0; i < 5; ++i) unequal += "Fam 0\t 1.250 2000\r\n";
    ASSERT_TRUE(EncodeUnequalBlock(unequal, block, problem)) << problem;
    ASSERT_TRUE(DecodeUnequalBlock(block, text));
    EXPECT_EQ(GetLine(text, 0), "Fam 0\t 1.250 2000");
    EXPECT_FALSE(EncodeUnequalBlock("Fam 0\t 1.0 -5\r\n" + unequal, block, problem));
    // The four lines added here are spectral ones with five numbers. The same four encode without
    // complaint in the next call, so it is the factor of -1.0 that causes the refusal.
    EXPECT_FALSE(EncodeUnequalBlock("Fam 0\t -1.0 2000\r\n" + four, block, problem));
    ASSERT_TRUE(EncodeUnequalBlock("Hex 1\t 0.8\r\n" + four, block, problem)) << problem;
    ASSERT_TRUE(DecodeUnequalBlock(block, text));
    EXPECT_EQ(GetLine(text, 0), "Hex 1\t 0.800 0") << "the missing level is 0";
}

TEST(CrossTalkTables, MatrixTextMustHoldOneLineInRangePerWell) {
    auto lines = [](int n, const char* line) {
        std::string text;
        for (int i = 0; i < n; ++i) text += line;
        return text;
    };
    std::vector<MatrixBlock> blocks;
    std::string problem;
    EXPECT_FALSE(EncodeCrossTalkMatrix(lines(95, " 1.000 1.000 1.000 1.000 1.000\r\n"), 96, blocks, problem));
    EXPECT_EQ(problem, "Invalid file format!");
    // The line count is right this time, and only the last line fails: 0.099 is just under the
    // lower limit of 0.1, which the 384-well text below uses and passes.
    EXPECT_FALSE(EncodeCrossTalkMatrix(lines(95, " 1.000 1.000 1.000 1.000 1.000\r\n") + " 1 1 0.099 1 1\r\n", 96,
                                       blocks, problem));
    EXPECT_FALSE(EncodeCrossTalkMatrix(lines(96, " 1.000 1.000 1.000 1.000\r\n"), 96, blocks, problem))
        << "four values";

    ASSERT_TRUE(EncodeCrossTalkMatrix(lines(384, " 1.000 0.500 1.000 2.000 0.100\r\n"), 384, blocks, problem)) << problem;
    std::vector<int> order;
    for (const auto& b : blocks) order.push_back(b.Number);
    // A 384-well plate needs two blocks for each of the five channels. The tens digit is the
    // channel counted from 1, and all blocks ending in 0 come before those ending in 1.
    EXPECT_EQ(order, (std::vector<int>{10, 20, 30, 40, 50, 11, 21, 31, 41, 51}));
    // Values are thousandths, low byte first, from byte 42. The second block belongs to the second
    // value of each line, so 0.500 reads back as 500.
    EXPECT_EQ(blocks[1].Data[42] | (blocks[1].Data[43] << 8), 500);
    // Well 191 lies at 42 + 382 = byte 424 of the fourth block, whose value 2.000 is stored as
    // 2000.
    EXPECT_EQ(blocks[3].Data[42 + 2 * 191] | (blocks[3].Data[43 + 2 * 191] << 8), 2000);

    ASSERT_TRUE(EncodeCrossTalkMatrix(lines(96, " 1 1 1 1 1\r\n"), 96, blocks, problem));
    // The vector still held ten blocks from the larger plate, so a size of five shows that the
    // call replaces its content.
    ASSERT_EQ(blocks.size(), 5u);
    EXPECT_EQ(blocks[0].Data[42 + 2 * 96], 0) << "wells beyond the plate are 0";
}

TEST(CrossTalkTables, CheckWarnsOfAValueOutOfRangeOrAnEmptyTable) {
    CrossTalkTables tables;
    EXPECT_TRUE(CheckCrossTalkData(tables));
    // Row 200 lies beyond a 96-well plate, yet it counts: this check is given no plate size and
    // covers such rows too.
    tables.CrossTalkMatrix[200][4] = 0.099;
    EXPECT_FALSE(CheckCrossTalkData(tables));
    // The cell goes back to an allowed value, the upper limit itself, so that the spectral
    // coefficient is the only cause of the next failure.
    tables.CrossTalkMatrix[200][4] = 2.0;
    tables.SpectralTable[3].Coefficients[2] = 2.001;
    EXPECT_FALSE(CheckCrossTalkData(tables));
    tables.SpectralTable.clear();
    EXPECT_FALSE(CheckCrossTalkData(tables));
}

// An instrument whose optics is too old for the tables: the load comes from the files.
struct CrossTalkFilesTest : ::testing::Test {
    test::ScriptedUsbDriver driver;
    TMainFormState form;
    InstrumentState state;
    // The link is built from the driver, the form and the state, so these must be declared before
    // it. Its pause function does nothing, which keeps the tests from waiting.
    InstrumentLink link{{}, driver, [](std::chrono::milliseconds) {}, form, state};
    test::TempDir dir;
    std::vector<std::string> boxes;
    CrossTalkMessage message = [this](const std::string&, const std::string& text) { boxes.push_back(text); };
    void SetUp() override { state.OpticsVersion = 2.05; }
};

TEST_F(CrossTalkFilesTest, OldFirmwareTakesTheFilesWhichAreMadeFromTheTablesTheFirstTime) {
    std::string text;
    EXPECT_FALSE(ReadSpectralTableFromDevice(link, text, message));
    EXPECT_TRUE(text.empty());
    EXPECT_TRUE(boxes.empty()) << "nothing is shown below the firmware gate";

    CrossTalkTables tables;
    // The folder has no files yet, so this load writes all three from the tables, and MatrixRead
    // stays false because no matrix was read.
    const CrossTalkLoad first = LoadCrossTalkData(link, dir.Path(), "L5000009", 96, tables, message);
    EXPECT_FALSE(first.MatrixRead);
    const CrossTalkFiles files = CrossTalkFilesOf(dir.Path(), "L5000009");
    EXPECT_EQ(files.Matrix, dir.Path() / "L5000009" / "CrossTalk_matrix_L5000009.crs");
    EXPECT_EQ(test::ReadFileBytes(files.Spectral), SpectralTableText(DefaultSpectralTable()));
    // The file form differs from SpectralTableToText: three decimals, no space after the tab and
    // one space at the end of the line.
    EXPECT_EQ(GetLine(test::ReadFileBytes(files.Spectral), 2), "R6G 1\t0.000 1.000 0.000 0.000 0.000 ");
    EXPECT_EQ(GetLine(test::ReadFileBytes(files.Unequal), 0), "Fam 0\t1.000 2000 ");
    EXPECT_EQ(CountLines(test::ReadFileBytes(files.Matrix)), 96);

    // The laboratory's files are taken at the next connection.
    test::WriteFileBytes(files.Spectral, "Fam 0\t1.000 0.100 0 0 0\r\nHex 1\t0.200 1.000 0 0 0\r\n");
    // Hex comes first here but second in the spectral file, and Rox is not in that file at all.
    // Entries are therefore matched by dye and not by position, and Rox adds no entry.
    test::WriteFileBytes(files.Unequal, "Hex 1\t0.800 1500\r\nRox 2\t0.5 100\r\n");
    std::string matrix = CrossTalkMatrixText(tables.CrossTalkMatrix, 96, 5);
    matrix.replace(0, 5, "0.900");
    test::WriteFileBytes(files.Matrix, matrix);
    const CrossTalkLoad second = LoadCrossTalkData(link, dir.Path(), "L5000009", 96, tables, message);
    EXPECT_TRUE(second.MatrixRead);
    EXPECT_EQ(second.MatrixSource, files.Matrix.string());
    // The two dyes replace the seven defaults. A file may hold fewer dyes than the five that a
    // device block needs.
    ASSERT_EQ(tables.SpectralTable.size(), 2u);
    EXPECT_DOUBLE_EQ(tables.SpectralTable[1].Coefficients[0], 0.2);
    EXPECT_DOUBLE_EQ(tables.SpectralTable[1].Factor, 0.8);
    EXPECT_EQ(tables.SpectralTable[1].Level, 1500);
    EXPECT_DOUBLE_EQ(tables.CrossTalkMatrix[0][0], 0.9);
    EXPECT_DOUBLE_EQ(tables.CrossTalkMatrix[100][0], 1.0) << "wells beyond the plate stay 1.0";
    EXPECT_TRUE(boxes.empty());
}

// A matrix file with a value that cannot be read: the value is 0, and the check names the file,
// the well, the channel and the value; the tables were read, so nothing marks them unusable.
TEST_F(CrossTalkFilesTest, AValueOutOfRangeIsNamedWithItsFileWellAndChannel) {
    const CrossTalkFiles files = CrossTalkFilesOf(dir.Path(), "L5000009");
    std::filesystem::create_directories(files.Folder);
    std::string matrix;
    // Line index 5 is well A6, counted along the first row from A1. The x is the third value,
    // which is channel 2 counted from 0.
    for (int i = 0; i < 96; ++i) matrix += i == 5 ? "1 1 x 1 1\r\n" : "1 1 1 1 1\r\n";
    // Only the matrix file is written, so the dyes stay the defaults, and the R6G entry expected
    // at index 2 further down depends on that.
    test::WriteFileBytes(files.Matrix, matrix);
    CrossTalkTables tables;
    std::vector<std::string> warned;
    LoadAndCheckCrossTalkData(link, dir.Path(), "L5000009", 96, tables, message,
                              [&](const std::string& source) { warned.push_back(source); });
    EXPECT_DOUBLE_EQ(tables.CrossTalkMatrix[5][2], 0.0) << "a value that cannot be read is 0";
    const std::string named = "crosstalk matrix (" + files.Matrix.string() + "): well A6, channel 2: 0.000 (0.1 to 2 allowed)";
    EXPECT_EQ(tables.OutOfRange, named);
    EXPECT_TRUE(tables.Problem.empty());
    EXPECT_EQ(warned, std::vector<std::string>{named});

    // A spectral coefficient out of range is named by its dye; an empty table too.
    tables.CrossTalkMatrix[5][2] = 1.0;
    tables.SpectralTable[2].Coefficients[4] = 2.5;
    EXPECT_EQ(CrossTalkRangeProblem(tables, {}, "m", "instrument L5000009"),
              "spectral table (instrument L5000009): R6G 1, channel 4: 2.500 (0 to 2 allowed)");
    tables.SpectralTable.clear();
    EXPECT_EQ(CrossTalkRangeProblem(tables, {}, "m", "s"), "spectral table (s): no dye");

    // Without the file the defaults are written again and the marks are cleared.
    std::filesystem::remove(files.Matrix);
    // The warning of the first load is dropped, so an empty list at the end proves that this load
    // gave none. The tables go in with no dyes and an old range text, and the load must replace
    // both.
    warned.clear();
    LoadAndCheckCrossTalkData(link, dir.Path(), "L5000009", 96, tables, message,
                              [&](const std::string& source) { warned.push_back(source); });
    EXPECT_TRUE(tables.Problem.empty());
    EXPECT_TRUE(tables.OutOfRange.empty());
    EXPECT_TRUE(warned.empty());

    // A serial that cannot name a folder makes no files.
    CrossTalkTables other;
    LoadCrossTalkData(link, dir.Path(), "../x", 96, other, message);
    EXPECT_FALSE(std::filesystem::exists(dir.Path() / "x"));
    // A serial that is refused shows as an empty folder, which a caller can test before using the
    // paths.
    EXPECT_TRUE(CrossTalkFilesOf(dir.Path(), "../x").Folder.empty());
}

}  // namespace
}  // namespace lumora
