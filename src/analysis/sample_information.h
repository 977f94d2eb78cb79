// Keeping the per-sample information records (Medic_Info) in step with the replicate groups of
// a loaded run, and the cell texts of the replicate statistics grid.
#pragma once

#include "shell/medic_info.h"
#include "shell/well_names.h"
#include "analysedrun/analysis_frame_data.h"
#include "analysedrun/result_grid.h"

#include <functional>

#include <string>
#include <vector>

namespace lumora {

// The list is empty: one record per group's sample name and test.
void PruneMedicInfoList(MedicInfoList& list, const AnalysisFrameData& frame, const PlateGeometry& plate);

// The list holds records: a record is added for every group whose sample and test have none,
// and a record bound to no test takes the group's test.
void SyncMedicInfoList(MedicInfoList& list, const AnalysisFrameData& frame, const PlateGeometry& plate);

// Texts of one row of Grid_Statistic: wells, sample, mean and variation of Ct (fixed, one
// decimal, at most four significant digits) and of the quantity (number form); "-" for a value
// of 0 or less.
struct StatisticRowTexts {
    std::string Wells;
    std::string Sample;
    std::string MeanCt;
    std::string CvCt;
    std::string MeanConc;
    std::string CvConc;
};

// The rows of the groups (below both the group count and the tube count) for one channel.
std::vector<StatisticRowTexts> StatisticGridTexts(const AnalysisFrameData& frame, int channel);

// FillStatisticGrid: the rows of the groups of the chosen channel (0 for all channels) from row
// 1 on; the wells and the sample wrapped to the widths of columns 0 and 1 (`wrap` breaks a text
// to a width and gives its line count), a row 20 pixels high for one line and
// trunc((L - 1) x 20 x 0.8 + 20) for L lines; every other row hidden (row 1 at height 1).
using WrapText = std::function<std::string(const std::string& text, int width, int& lines)>;
void FillStatisticGrid(ResultGrid& grid, const AnalysisFrameData& frame, int channel, const std::vector<int>& columnWidths,
                       const WrapText& wrap);

}  // namespace lumora
