// The template of the general analysis report, built in code: four A4 pages, eight row-counting
// datasets, the bands of each page in print order and every object with its name, kind, text or
// [variable], place, size and look. The value and layout handlers address the objects by name.
#pragma once

#include "platform/report/report_model.h"

namespace lumora {

// Names of the datasets (the rows each counts: tubes, program lines, curve pictures, plate
// rows, replicate groups, standard-curve pictures, tests or sub-tests, additional standards).
inline constexpr const char* kTubeRows = "frxUserDataSet1";
inline constexpr const char* kProgramRows = "frxUserDataSet2";
inline constexpr const char* kPictureRows = "frxUserDataSet3";
inline constexpr const char* kPlateRows = "frxUserDataSet_Plate";
inline constexpr const char* kStatisticRows = "frxUserDataSet_Statistic";
inline constexpr const char* kStCurveRows = "frxUserDataSet_StCurve";
inline constexpr const char* kTestRows = "frxUserDataSet4";
inline constexpr const char* kAddStRows = "frxUserDataSet_addSt";

// Fills an empty report with the template.
void BuildGeneralReportTemplate(report::Report& report);

}  // namespace lumora
