// Keeping the per-sample information records (Medic_Info) in step with the replicate groups of
// a loaded run, and the cell texts of the replicate statistics grid.
#pragma once

#include "shell/medic_info.h"
#include "shell/well_names.h"
#include "workspace/analysis_frame_data.h"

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

}  // namespace lumora
