// The compensation tables against a running lumora-instrument: read as the instrument keeps
// them, kept in the per-instrument files, written back and read again; a write the reader
// would refuse never reaches the instrument.
#include <gtest/gtest.h>

#include "optics/crosstalk_tables.h"
#include "shell/text_lines.h"
#include "support/simulated_instrument.h"
#include "support/test_support.h"

namespace lumora {
namespace {

struct CrossTalkSim : ::testing::Test {
    test::SimulatedInstrument sim{{"--instrument", "384:L6000002"}};
    TMainFormState form;
    InstrumentState state;
    InstrumentLink link{{}, platform::DefaultUsbDriver(), RealPause(), form, state};
    test::TempDir dir;
    std::vector<std::string> boxes;
    CrossTalkMessage message = [this](const std::string&, const std::string& text) { boxes.push_back(text); };

    void SetUp() override {
        ASSERT_TRUE(sim.Start().Ok()) << sim.Start().error;
        ASSERT_TRUE(test::WaitForInterface(platform::kCyDevInterfaceClass));
        ASSERT_TRUE(link.Device.Open(0));
        ASSERT_TRUE(SetPlateGeometry(form, 1));
        state.OpticsVersion = 3.12;
    }
};

TEST_F(CrossTalkSim, TablesComeFromTheInstrumentAndWhatIsWrittenReadsBack) {
    CrossTalkTables tables;
    tables.SpectralTable.clear();
    const CrossTalkLoad load = LoadCrossTalkData(link, dir.Path(), "L6000002", 384, tables, message);
    EXPECT_TRUE(load.MatrixRead);
    EXPECT_EQ(load.MatrixSource, "instrument L6000002");
    EXPECT_TRUE(boxes.empty()) << boxes.front();
    ASSERT_EQ(tables.SpectralTable.size(), 7u);
    EXPECT_EQ(tables.SpectralTable[2].Name, "R6G");
    EXPECT_EQ(tables.SpectralTable[2].Channel, 1);
    EXPECT_TRUE(CheckCrossTalkData(tables));
    const CrossTalkFiles files = CrossTalkFilesOf(dir.Path(), "L6000002");
    EXPECT_EQ(GetLine(test::ReadFileBytes(files.Spectral), 0), "Fam 0\t 1.000 0.000 0.000 0.000 0.000");
    const std::string matrix = test::ReadFileBytes(files.Matrix);
    EXPECT_EQ(CountLines(matrix), 384);
    EXPECT_EQ(GetLine(matrix, 383), " 1.000 1.000 1.000 1.000 1.000");

    // A changed spectral table and matrix go into the instrument and come back.
    std::string spectral = test::ReadFileBytes(files.Spectral);
    spectral.replace(spectral.find("Fam 0\t 1.000 0.000"), 18, "Fam 0\t 1.000 0.125");
    ASSERT_TRUE(WriteSpectralTableToDevice(link, spectral, message));
    std::string text;
    ASSERT_TRUE(ReadSpectralTableFromDevice(link, text, message));
    EXPECT_EQ(GetLine(text, 0), "Fam 0\t 1.000 0.125 0.000 0.000 0.000");
    std::string changed = matrix;
    changed.replace(changed.rfind(" 1.000"), 6, " 0.750");
    ASSERT_TRUE(WriteCrossTalkMatrixToDevice(link, changed, message));
    ASSERT_TRUE(ReadCrossTalkMatrixFromDevice(link, text, message));
    EXPECT_EQ(text, changed) << "well 383 lies in the second block of channel 4";
    EXPECT_TRUE(boxes.empty()) << boxes.front();

    // What the reader would refuse is not written: the instrument keeps the last good table.
    std::string bad = spectral;
    bad.replace(bad.find("0.125"), 5, "2.500");
    EXPECT_FALSE(WriteSpectralTableToDevice(link, bad, message));
    EXPECT_EQ(boxes.size(), 1u);
    EXPECT_FALSE(WriteCrossTalkMatrixToDevice(link, changed.substr(0, changed.rfind("\r\n", changed.size() - 3) + 2),
                                              message));
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[1], "Invalid file format!");
    ASSERT_TRUE(ReadSpectralTableFromDevice(link, text, message));
    EXPECT_EQ(GetLine(text, 0), "Fam 0\t 1.000 0.125 0.000 0.000 0.000");
}

}  // namespace
}  // namespace lumora
