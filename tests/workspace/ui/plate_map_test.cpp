// The plate maps of results (over the chart and in the results plate window) on the plate of
// the loaded run, whatever plate the main window serves afterwards.
#include "analysis_frame_fixture.h"

#include "workspace/ui/result_plate_form.h"
#include "workspace/ui/well_grid_view.h"

namespace lumora::test {
namespace {

TEST_F(AnalysisFrameTest, ThePlateMapsKeepTheLoadedRunsPlate) {
    AnalysableRun spec;
    spec.DeviceType = 1;
    Load(spec);
    TAnalysisPCR& f = *frame_;
    // The main window turns to a 96-well instrument.
    SetPlateGeometry(MainForm(), 0);
    ASSERT_TRUE(f.Tool_ShowResultPlate->isEnabled());
    f.Tool_ShowResultPlate->click();
    ASSERT_TRUE(f.Panel_ResultPlate->isVisible());
    EXPECT_EQ(f.Panel_ResultPlate->geometry(), f.Fluor_Chart->rect());
    EXPECT_EQ(f.Plate_Result->ColCount(), 25);
    EXPECT_EQ(f.Plate_Result->RowCount(), 17);
    // Every cell fits the map, and the last well P24 is a cell of it.
    int width = 0;
    for (int w : f.Plate_Result->ColumnWidths()) width += w + ui::WellGridView::kLineWidth;
    EXPECT_LE(width, f.Plate_Result->width() + 1);
    EXPECT_GT(f.Plate_Result->ColumnWidths()[24], 0);
    f.ResultPlate_ToolButton->click();
    ASSERT_TRUE(WaitUntil([&] { return f.Form_ResultPlate->isVisible(); }));
    EXPECT_EQ(f.Form_ResultPlate->Plate_Result->ColCount(), 25);
    EXPECT_EQ(f.Form_ResultPlate->Plate_Result->RowCount(), 17);
    // A 96-well run loaded next: both maps follow it.
    Load();
    EXPECT_EQ(f.Plate_Result->ColCount(), 13);
    EXPECT_EQ(f.Form_ResultPlate->Plate_Result->ColCount(), 13);
    f.Tool_ShowResultPlate->click();
    EXPECT_FALSE(f.Panel_ResultPlate->isVisible());
}

}  // namespace
}  // namespace lumora::test
