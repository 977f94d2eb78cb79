// The frame's windows around the chart: the standard-curve window opened by its command,
// refreshed while it shows, and closed when the data under it change.
#include "workspace/ui/analysis_pcr.h"

#include "workspace/processing_controls.h"
#include "workspace/ui/standart_curve_form.h"

namespace lumora {

TubeShownFunction TAnalysisPCR::ShownTubes() const {
    const FluorChart* chart = &Chart;
    return [chart](int tube) {
        const std::size_t i = static_cast<std::size_t>(FluorChart::SeriesBase + tube);
        return i < chart->Series.size() && chart->Series[i].Active;
    };
}

void TAnalysisPCR::StandartCurve_ButtonClick() {
    switch (StandardCurveCommandOf(CurrentTypeItemKind(), Box_AllChannel->currentIndex())) {
        case StandardCurveCommand::StandardCurve: View_SCurveClick(); break;
        case StandardCurveCommand::GmoContent:
        case StandardCurveCommand::None: break;
    }
}

void TAnalysisPCR::View_SCurveClick() {
    if (!StandartCurve_Form->Showing()) {
        // The threshold cycles of every channel (the additional standards first) are brought up
        // to the controls before the curve is drawn.
        RecomputeChannelResults();
        StandartCurve_Form->ShowOver(this);
    }
    FocusChart();
}

void TAnalysisPCR::CloseAnalysisWindows() {
    if (StandartCurve_Form && StandartCurve_Form->isVisible()) StandartCurve_Form->close();
}

void TAnalysisPCR::RefreshViews() {
    if (StandartCurve_Form && StandartCurve_Form->Showing()) StandartCurve_Form->RefreshCurve();
}

}  // namespace lumora
