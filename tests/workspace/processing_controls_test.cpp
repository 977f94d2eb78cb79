// The efficiency edit, the reference tube, the parameters dialog's block and the HLA group filter.
#include <gtest/gtest.h>

#include "workspace/processing_controls.h"

namespace lumora {
namespace {

TEST(ProcessingControls, AnEfficiencyOutsideTenToTwoHundredPercentIsRefused) {
    using Kind = EfficiencyEdit::Kind;
    // The whole text has to read as a number: "9x" begins with a digit and still gives Reset,
    // while blanks around " 150 " do no harm. Both limits, 10 and 200, belong to the accepted
    // range.
    const std::vector<std::tuple<std::string, Kind, int>> cases{
        {"", Kind::Nothing, 100},      {"  ", Kind::Nothing, 100},  {"abc", Kind::Reset, 100},
        {"9x", Kind::Reset, 100},      {"250", Kind::Refused, 250}, {"5", Kind::Refused, 5},
        {"-20", Kind::Refused, -20},   {"10", Kind::Accepted, 10},  {" 150 ", Kind::Accepted, 150},
        {"200", Kind::Accepted, 200},
    };
    for (const auto& [text, kind, value] : cases) {
        const EfficiencyEdit e = ReadEfficiencyEdit(text);
        EXPECT_EQ(e.kind, kind) << text;
        // The value is compared only where a number was read; the 100 in the Nothing and Reset
        // rows is a filler that asserts nothing.
        if (kind == Kind::Refused || kind == Kind::Accepted) {
            EXPECT_EQ(e.Value, value) << text;
        }
    }
}

TEST(ProcessingControls, TheReferenceTubeIsAWellOfTheLoadedPlate) {
    const PlateGeometry p96{96, 8, 12};
    const PlateGeometry p384{384, 16, 24};
    EXPECT_EQ(ReferenceTubeOfWell("A1", p96), 0);
    EXPECT_EQ(ReferenceTubeOfWell("H12", p96), 95);
    EXPECT_EQ(ReferenceTubeOfWell("P24", p384), 383);
    // Wells count row by row over the columns of the plate: B13 is row 1 x 24 columns + column 12
    // = 36.
    EXPECT_EQ(ReferenceTubeOfWell("B13", p384), 36);
    // Names past the plate, or no well at all, are no reference tube.
    EXPECT_FALSE(ReferenceTubeOfWell("P24", p96));
    // On 12 columns A13 would compute to 0 x 12 + 12 = 12, the tube of B1, so the column has to be
    // checked on its own.
    EXPECT_FALSE(ReferenceTubeOfWell("A13", p96));
    EXPECT_FALSE(ReferenceTubeOfWell("", p96));
    EXPECT_FALSE(ReferenceTubeOfWell("Z", p96));
}

TEST(ProcessingControls, TheParametersDialogEditsTheChosenTestOrTheDefaultBlock) {
    EXPECT_EQ(ParametersDialogTag("", 3), 3);
    // The two negative texts differ: "-3" gives 1, but "-2" gives 3, as the empty text does.
    EXPECT_EQ(ParametersDialogTag("-3", 3), 1);
    EXPECT_EQ(ParametersDialogTag("2", 3), 2);
    EXPECT_EQ(ParametersDialogTag("3", 3), 3);
    EXPECT_EQ(ParametersDialogTag("-2", 3), 3);
}

TEST(ProcessingControls, TheMeltingGroupFilterSelectsTubesOfTheHlaTest) {
    AnalysisFrameData frame;
    frame.TubeCount = 96;
    // Tubes 0-4 of test 1 in groups 1, 2, 3, 4 and 7; tube 5 of test 0.
    for (int t = 0; t < 6; ++t) {
        frame.TubeTest[static_cast<std::size_t>(t)] = t < 5 ? 1 : 0;
        frame.TubeCode[static_cast<std::size_t>(t)] = t < 4 ? t + 1 : 7;
    }
    for (std::size_t t = 6; t < 96; ++t) frame.TubeTest[t] = -1;
    // The "~~" marks separate the names, and group n takes the n-th piece counted from 1:
    // "DQ2;a;b", ";;;", two blanks, "DQ8".
    const std::string names = "DQ2;a;b~~;;;~~  ~~DQ8";
    const auto selected = [&] { return std::vector<int>(frame.Tube_Selected.begin(), frame.Tube_Selected.begin() + 6); };
    // The number read from the item is what SelectHlaMcGroup takes as its last argument: -1 for
    // every group, 0 for the named ones, otherwise the group itself.
    EXPECT_EQ(HlaMcGroupOfItem("all"), -1);
    EXPECT_EQ(HlaMcGroupOfItem("only MC"), 0);
    EXPECT_EQ(HlaMcGroupOfItem("4"), 4);
    SelectHlaMcGroup(frame, 1, names, -1);
    EXPECT_EQ(selected(), (std::vector<int>{1, 1, 1, 1, 1, 0}));
    SelectHlaMcGroup(frame, 1, names, 2);
    // A group chosen by number is selected although its name is only ";;;", and the tubes left
    // selected by the call before are cleared.
    EXPECT_EQ(selected(), (std::vector<int>{0, 1, 0, 0, 0, 0}));
    // Groups with a name: 1 and 4; group 2 is ";;;", 3 is blank, 7 has no line.
    SelectHlaMcGroup(frame, 1, names, 0);
    EXPECT_EQ(selected(), (std::vector<int>{1, 0, 0, 1, 0, 0}));
}

TEST(ProcessingControls, TheStandardCurveButtonOpensByTheKindOfTheItem) {
    EXPECT_EQ(StandardCurveCommandOf(0x1, 0), StandardCurveCommand::StandardCurve);
    EXPECT_EQ(StandardCurveCommandOf(0x2, 0), StandardCurveCommand::StandardCurve);
    EXPECT_EQ(StandardCurveCommandOf(0x1000, 0), StandardCurveCommand::GmoContent);
    // For 0x10000 the second argument decides: 3 opens the curve and 0 opens nothing, whereas 0x1
    // and 0x2 open it with 0 as well.
    EXPECT_EQ(StandardCurveCommandOf(0x10000, 3), StandardCurveCommand::StandardCurve);
    EXPECT_EQ(StandardCurveCommandOf(0x10000, 0), StandardCurveCommand::None);
    EXPECT_EQ(StandardCurveCommandOf(0x10, 0), StandardCurveCommand::None);
}

}  // namespace
}  // namespace lumora
