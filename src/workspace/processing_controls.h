// The rules behind the frame's processing, method and relative-quantitation controls that do not
// depend on a window: the efficiency typed into Edit_Eff, the own-choice reference tube, what the
// analysis-parameters dialog edits, the melting-group filter of HLA DQ tests and the command of
// the standard-curve button.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "shell/well_names.h"
#include "testdefs/test_info.h"
#include "analysedrun/analysis_frame_data.h"

namespace lumora {

// PCR efficiencies the relative quantitation accepts, in percent.
inline constexpr int kMinEfficiency = 10;
inline constexpr int kMaxEfficiency = 200;

// Edit_EffChange: an empty text leaves everything; a text that is not a whole number puts 100
// back; a number outside 10-200 % is refused (the edit goes back to the efficiency in force);
// any other number is the new efficiency.
struct EfficiencyEdit {
    enum class Kind { Nothing, Reset, Refused, Accepted };
    Kind kind = Kind::Nothing;
    int Value = 100;
};
EfficiencyEdit ReadEfficiencyEdit(std::string_view text);

// The own-choice reference tube named in Relative_Pump: its well index on the loaded run's plate,
// nothing when the name is no well of that plate.
std::optional<int> ReferenceTubeOfWell(std::string_view wellName, const PlateGeometry& plate);

// Preference_ButtonClick's Tag: 2 the chosen test's block, 1 the default block with the
// polymorphism grid disabled (all tests, "-3"), 3 the default block (nothing chosen or any other
// entry).
int ParametersDialogTag(std::string_view testTypeText, int countTest);

// Box_typeMCCloseUp's group: "all" -1, a number 1-6 that group, any other text ("only MC") 0.
int HlaMcGroupOfItem(std::string_view itemText);
// The tubes the melting-group filter selects on an HLA DQ test `test` with the group names
// `names` (groups separated by "~~"): tubes of other tests are deselected; -1 selects every tube
// of the test, 1-6 the tubes of that group, 0 the tubes whose group names a non-empty line other
// than ";;;".
void SelectHlaMcGroup(AnalysisFrameData& frame, int test, const std::string& names, int group);

// What StandartCurve_ButtonClick opens for the kind of the current TypeANALYSIS item.
enum class StandardCurveCommand { None, StandardCurve, GmoContent };
StandardCurveCommand StandardCurveCommandOf(int typeItemKind, int boxAllChannel);

}  // namespace lumora
