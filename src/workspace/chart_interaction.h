// The rules of the mouse on the analysis chart: when a line under the mouse can be dragged, where
// a dragged line is held, what a dragged threshold changes and which channels it recomputes,
// where a melting window dragged to a temperature is kept, the value-range buttons and the
// limits of the marker and line spinners. The window's handlers apply them.
#pragma once

#include <array>
#include <optional>

#include "testdefs/test_info.h"
#include "analysedrun/analysis_frame_data.h"
#include "analysedrun/fluor_chart.h"

namespace lumora {

// The threshold line is hot when the mouse's value lies within 1/70 of the value axis's range.
bool ThresholdLineHot(double mouseValue, double lineValue, const AxisRange& left);
// A vertical line is hot when the mouse's bottom-axis value lies within 1/98 of that range.
bool VerticalLineHot(double mouseX, double lineX, const AxisRange& bottom);
// The dragged threshold: at least 0.01, at most 95 % of the value axis's maximum.
double ClampDraggedThreshold(double value, const AxisRange& left);
// A dragged vertical line: between 105 % of the bottom axis's minimum and 98 % of its maximum.
double ClampDraggedVertical(double x, const AxisRange& bottom);

// The melting window line nearest to the mouse within the proximity (0 mc_0, 1 mc_1, 2 the third
// window on Threashold_Series; ties keep that order); nothing when none is near. An inactive line
// counts as far away.
std::optional<int> HotWindowLine(const FluorChart& chart, double mouseX);

// The threshold line at T over the points 0 .. points + 1.
void SetThresholdLine(FluorChart& chart, int points, double value);

// What a threshold dragged to T changes: one channel shown, that channel's threshold (Cp or Ct
// table by the method); all channels with the common threshold, all five Cp thresholds or the
// common one. The result is the channels to recompute (none when all channels are shown without
// the common threshold) and whether the additional-standards run goes first.
struct ThresholdDragInput {
    int FluorType = 0;        // 0-4 one channel, 5 all
    bool CtFamHex = false;
    bool CpMethod = true;
    int ChannelShowMask = 3;
    int CurrentAnalysis = 2;
    bool AddRunLoaded = false;
};
struct ThresholdDragChange {
    int ChannelMask = 0;      // bit c: recompute channel c
    bool AddRunFirst = false; // types 1 and 6 with additional standards: that run's channel first
};
ThresholdDragChange ApplyDraggedThreshold(AnalysisFrameData& frame, double threshold, const ThresholdDragInput& in);

// A dragged melting window: line 0, 1 or 2 holds window 0, 2 or 4 for Fam and 1, 3 or 5 for the
// other channels; the value goes to the test's six window temperatures when a valid test is
// chosen and the HLA melting view is off, else to the frame's McTempWindow. The window's index.
int DraggedWindowIndex(int line, int fluorType);
void ApplyDraggedWindow(AnalysisFrameData& frame, TEST_INFO* test, bool showMelting, int line, int fluorType, double x);

// ZoomIn_Button and ZoomOut_Button: the value range a tenth of its span wider or narrower at
// each end.
AxisRange ZoomInRange(const AxisRange& left);
AxisRange ZoomOutRange(const AxisRange& left);

// The spinners: a marker size of 0 (no markers) to 10, a line width of 1 to 10; nothing refuses.
std::optional<int> AcceptedMarkerSize(int value);
std::optional<int> AcceptedLineWidth(int value);

}  // namespace lumora
