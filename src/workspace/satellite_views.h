// What the derivative window and the results-plate window show of the loaded run, as data:
// the fit of one tube with its figures, and the plate of the chosen channel with its filters.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "analysedrun/run_buffers.h"
#include "shell/number_format.h"
#include "testdefs/test_info.h"
#include "workspace/result_grid_paint.h"

namespace lumora {

// ShowTubeDerivatives of the derivative window for a row of the results grid (1-based) and the
// item of Fluor_Type.
struct DerivativeView {
    bool Changed = false;        // false: a run without points, the window stays as it was
    std::string Caption;         // channel prefix and well name
    bool Drawn = false;          // a channel 0-4: the axes and series below are set
    double XMin = 0, XMax = 0, YMin = 0, YMax = 0;
    std::vector<double> X;       // 1 .. K
    std::vector<double> Fit;     // red line
    std::vector<double> Measured;  // yellow points
    bool FiguresShown = false;
    // Take-off point, first and second derivative maxima, chi-square, initial efficiency,
    // initial fluorescence, +/- dCp.
    std::array<std::string, 7> Figures;
};
DerivativeView ShowTubeDerivatives(const AnalysisFrameData& frame, const RunBuffers& run, int row, int fluorType,
                                   const PlateGeometry& plate, const NumberSeparators& separators);

// The results-plate window's buttons.
struct ResultPlateButtons {
    bool ColourByResult = true;  // result_ToolButton down; up: the tube's colour
    enum class Label { None, Cycle, Number, Identifier, Test } label = Label::Cycle;
};

// What the window reads besides the frame.
struct ResultPlateContext {
    const AnalysisFrameData* Frame = nullptr;
    PlateGeometry Plate;         // of the loaded run
    int FluorType = 0;
    int CpCtMethodItem = 3;
    int AnalysisType = 2;
    const TestTable* Tests = nullptr;
    int CountTest = 0;
    std::span<const std::int32_t> TubeColors;  // Ana_ColorPump
    std::string FontName;
    ResultPlateButtons Buttons;
};

// Plate_ResultDrawCell of the results-plate window.
std::vector<CellPaintStep> ResultPlateDrawCell(const ResultPlateContext& context, int col, int row, const CellRect& rect);

// The filters: 1 negative, 2 positive, 3 questionable, 4 all (any other tag counts as 1).
// `testText` is the text of Test_Type and `testTypeEnabled` its enabled state. False (nothing
// changed) for all channels, the melting types 3, 7 and 9, or while the HLA page shows melting
// data.
bool ApplyResultPlateFilter(AnalysisFrameData& frame, int tag, int fluorType, int analysisType, const std::string& testText,
                            bool testTypeEnabled);

}  // namespace lumora
