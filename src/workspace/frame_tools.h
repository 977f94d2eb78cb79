// The small tools of the analysis frame's tool panels and chart strips: the per-channel display
// scale of the all-channels view, the channel mask of that view, the melting-curve colours of the
// tubes, the genotype buttons that show or hide the tubes of one genotype, and the data lines the
// curve-fit viewer is opened with.
#pragma once

#include <array>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "analysedrun/run_buffers.h"
#include "shell/well_names.h"
#include "testdefs/test_info.h"
#include "analysedrun/analysis_frame_data.h"
#include "analysedrun/fluor_chart.h"

namespace lumora {

// Edit_Scale's key filter: digits, Backspace and Enter.
bool ChannelScaleKeyAccepted(char key);
// Edit_Scale's text as a percentage: "%d", 100 when it is not a number or lies outside 0-32,000.
int ReadChannelScalePercent(std::string_view text);
// The channel whose scale radio button is checked: the last checked of the five, 0 when none.
int CheckedScaleChannel(const std::array<bool, kChannelCount>& checked);
// Bit c of the all-channels mask set or cleared by channel button c (bits 0-4 kept).
int ToggleChannelMask(int mask, int channel, bool down);

// MC_color_ToolButtonClick's tube colours (0x00BBGGRR): the genotype codes of a Cp_All_My run
// into TubeColors (analysis type 20 on melting data), and the genotype colours of every tube on
// the melting types and melting views (the Cp_All colours taking over on melting data). Nothing
// changes outside those views.
struct MeltingColourInput {
    int AnalysisType = 2;
    bool ShowMelting = false;
    bool CpAllMode = false;
    int FluorType = 0;          // an item above 4 counts as Fam
    const TestTable* Tests = nullptr;
    int CountTest = 0;
    // The loaded run's plate, for the well names of the report library's colour list.
    PlateGeometry Plate;
    // The report library's colour list of the Cp_All result panel (XML); unset while the
    // library or its entry point is not bound.
    std::function<std::string()> GroupChannelsColor;
};
// The report library's colour list into `colours` (channel x tube count + tube): elements under
// the document element name a well ("Position"); two levels below them, each element gives a
// channel ("ID", 0-4) and a colour ("Color", "$" and hexadecimal digits, blue in the high
// byte), snapped to pure red, blue, green or yellow when a component is above 224. The text is
// UTF-8 whatever encoding it declares; a text that does not read leaves the colours.
void ReadGroupChannelColours(std::string_view xml, const PlateGeometry& plate, std::vector<int>& colours);
// True when a stage ran (the chart and the tube layout are then drawn again).
bool ApplyMeltingColours(AnalysisFrameData& frame, std::span<std::int32_t> tubeColours, const MeltingColourInput& in);

// ToggleGenotypeTubes: on the melting views with one channel shown, every tube of the chosen test
// (every tube for an index outside the test table) whose genotype is `genotype` is shown or
// hidden together: hidden when the first of them was shown, shown when it was hidden. True when
// a tube changed.
bool ToggleGenotypeTubes(AnalysisFrameData& frame, FluorChart& chart, std::string_view genotype, int chosenTest,
                         int countTest, int analysisType, int fluorType);

// The curve-fit viewer's data: one line per measurement point whose header word lacks the bit of
// value 8, the source fluorescence of every tube of the channel rounded and followed by a tab.
std::vector<std::string> CurveFitViewerLines(const RunBuffers& run, const AnalysisFrameData& frame, int channel);
// The viewer opens only on a loaded run that is not a melting kind nor shown as melting data.
bool CurveFitViewerAllowed(const AnalysisFrameData& frame);

}  // namespace lumora
