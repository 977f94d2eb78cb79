// The analysis frame's general report command Make_ReportClick and what it hands the report:
// the frame's tables, grids, controls, labels, chart and curves, and the standard-curve and GMO
// summaries the report prints.
#include <QApplication>
#include <QHBoxLayout>

#include <algorithm>

#include "analysedrun/analysis_view.h"
#include "analysis/standard_curve_view.h"
#include "export/export_texts.h"
#include "platform/ui/qt_text.h"
#include "programs/program_text.h"
#include "protocol/run_arrays.h"
#include "reports/ui/report_form.h"
#include "resultfile/load_procedure.h"
#include "analysedrun/run_buffers.h"
#include "shell/analysis_items.h"
#include "shell/main_state.h"
#include "shell/preferences.h"
#include "testdefs/test_kinds.h"
#include "workspace/ui/analysis_pcr.h"

namespace lumora {

void TAnalysisPCR::BuildReportControls(QBoxLayout* bar) {
    Make_Report = new QPushButton(U("Отчёт"), this);
    Make_Report->setObjectName("Make_Report");
    Make_Report->setToolTip(U("Отчет по результатам анализа"));
    bar->addWidget(Make_Report);
    connect(Make_Report, &QPushButton::clicked, this, [this] { Make_ReportClick(); });
}

GeneralReportSource TAnalysisPCR::GeneralReportSourceOfFrame() {
    GeneralReportSource s;
    const FluorChartInput chart = ChartInput();
    s.Frame = &Data;
    s.GridResult = &ResultTable;
    s.GridBK = &BkTable;
    // Grid_Additional: its rows below the heading, columns 0 to 3.
    for (int r = 1; r < AdditionalTable.RowCount(); ++r) {
        std::array<std::string, 4> row;
        for (int c = 0; c < 4; ++c) row[static_cast<std::size_t>(c)] = AdditionalTable.Cell(c, r);
        s.GridAdditional.push_back(std::move(row));
    }
    // The result pages' records: the first text is the tube's values, the third its genotype
    // codes, the fourth the label of the control codes; the position is the tube's line.
    const int tubes = std::clamp(Data.TubeCount, 0, kMaxTubes);
    for (int t = 0; t < tubes; ++t) {
        const BIOCENOSE_ANALYSIS& record = Results.TubeResults[static_cast<std::size_t>(t)];
        s.TubeResults.push_back({record.Text1, record.Text3, record.Text4, record.Position});
        s.DCtText.push_back(Data.McGenotypeNote[static_cast<std::size_t>(t)]);
    }
    s.Tests = &Test_Table;
    s.CountTest = Count_Test;
    s.Program = &AnalysisProgramInfo;
    s.Dyes = &Dye_Names;
    s.TestTypes = Selection.TestTypes;
    // The kind of the chosen TypeANALYSIS item; while no item is chosen, the kind in force.
    const int item = TypeANALYSIS->currentIndex();
    if (item < 0) s.AnalysisKindCode = Data.TestKind;
    else if (item < std::min(AnalysisItemCount, kFixedAnalysisItems)) s.AnalysisKindCode = AnalysisItemCodes[static_cast<std::size_t>(item)];
    else s.AnalysisKindCode = TestKind::CpAll;
    s.CurrentAnalysis = Selection.CurrentAnalysis;
    s.CpCtMethodItem = Selection.CpCtMethodItem;
    s.CpMethod = Selection.CpMethod;
    s.BaseLineDown = Selection.BaseLineOn;
    s.FitDown = Selection.FitOn;
    s.ANormDown = Selection.ANormOn;
    s.BoxAllChannelItem = BoxAllChannelItem;
    s.CpAllGroupVisible = Selection.CurrentAnalysis == 19 || Selection.CurrentAnalysis == 20;
    s.CpAllMelting = Selection.CpAllMelting;
    s.HlaDqGroupVisible = Selection.CurrentAnalysis == 13;
    s.HlaMeltingButton = Data.ShowMelting != 0;
    s.Modes = Modes;
    s.ColorMarking = Modes.ColorIndicate;
    s.NegativeDerivative = chart.NegativeDerivative;
    s.Channels = Selection.Channels;
    s.ChannelButtons = Data.ChannelShowMask;
    s.FamPressedForReport = FamPressedForReport;
    s.DateText = DateCurrentResult->text().toStdString();
    s.OperatorText = OperatorCurrentResult->text().toStdString();
    s.FileNameText = Data.ResultFileName;
    for (const std::string& line : LoadedRun().Content.Header.Comments)
        s.CommentsText += (s.CommentsText.empty() ? "" : "\r\n") + line;
    s.InvalidText = ViewTexts.Grid.Invalid;
    s.KbmText = Text("KBM_str");
    s.ProtocolNumber = Data.ProtocolNumber;
    s.ThresholdCt = Data.DefaultThreshold;
    s.ThresholdCp = Data.MaxFluorAtCp;
    s.Plate = Plate();
    s.ProtocolRowWell = [](int r) { return ProtocolRowWell(r); };
    const AnalysisFrameData* frame = &Data;
    s.ProtocolSampleName = ProtocolSampleName ? ProtocolSampleName
                                              : std::function<std::string(int)>([frame](int t) { return frame->TubeName[static_cast<std::size_t>(t)]; });
    s.TubeColors = Ana_ColorPump;
    s.Chart = &Chart;
    const RunBuffers& run = LoadedRunBuffers();
    const bool melting = IsMeltingView(Selection.CurrentAnalysis, Data.ShowMelting != 0, Data.CpAllMode != 0);
    if (melting) {
        s.DisplayedCurves = Selection.CpCtMethodItem != 0 ? &run.McDerivative : &run.McFluor;
        s.DisplayedStride = Data.McPointsCount;
    } else {
        s.DisplayedCurves = ChartData == ChartDataSource::RunFluorWork ? &run.RunFluorWork : &run.RunFluor;
        s.DisplayedStride = Data.PointsCount;
    }
    s.McTemp = &run.McTemp;
    s.AddRunFluorWork = &AddRunBuffers().RunFluorWork;
    s.AddRunLoaded = lastRequest_.AddRunLoaded;
    s.AddRunFileText = Label_FileName_add->toolTip().toStdString();
    // The standard-curve and GMO windows' curves and summaries, as the windows would draw them
    // for the target channel.
    const FluorChart* shownChart = &Chart;
    const TubeShownFunction shown = [shownChart](int tube) {
        const std::size_t i = static_cast<std::size_t>(FluorChart::SeriesBase + tube);
        return i < shownChart->Series.size() && shownChart->Series[i].Active;
    };
    const NumberSeparators separators = CurrentNumberSeparators();
    const StandardCurveView curve = RefreshStandardCurve(Data, Selection.Channels.Target, shown, separators);
    s.StandardCurve = curve.Series;
    if (curve.Drawn) {
        s.StdCurveFormula = curve.Formula;
        s.StdCurveEfficiency = curve.Efficiency;
        s.StdCurveSigma = curve.Sigma;
        s.StdCurveR2 = curve.R2;
    }
    s.StandardCurveOfChannel = [frame, shown, separators](int channel) { return RefreshStandardCurve(*frame, channel, shown, separators).Series; };
    const GmiCurveView gmi = ShowGmiCurve(Data, shown, separators);
    s.GmiCurve = gmi.Series;
    s.GmiR2Text = gmi.R2Text;
    s.CriteriaPcr = Criteria_PCR;
    s.CoefThresholdDefault = CoefThreshold_Default;
    s.ThresholdPositive = Threshold_PositiveResult;
    s.ThresholdValidity = Threshold_ValidityResult;
    s.IdLang = ID_Lang;
    s.LanguageFile = MainForm().LanguageFile;
    s.ApplicationDir = Application_Dir;
    s.FontName = Font_Name;
    return s;
}

bool TAnalysisPCR::ReportMayBeMade() {
    // The raw-data view empties every result (no threshold cycle, no verdict): a report of it
    // would give every tube as invalid.
    if (Data.PointsCount == 0 || !analysed_ || !RawDataView()) return true;
    Message(QMessageBox::Warning, Text("Attention_str"),
            ExportText(kAnalysisViewFormName, "ReportRawDataView_str", MainForm().LanguageFile) + "\r\n" + Data.ResultFileName);
    return false;
}

void TAnalysisPCR::Make_ReportClick() {
    if (!ReportMayBeMade()) return;
    // The report shows the Fam curves among all channels: the channel is switched on for it
    // and off again afterwards.
    const bool famPressed = (Data.ChannelShowMask & 1) == 0;
    if (famPressed) {
        Data.ChannelShowMask |= 1;
        DrawFluorCurves();
    }
    FamPressedForReport = famPressed;
    auto* form = new TForm_Report(GeneralReportSourceOfFrame(), QApplication::activeWindow());
    form->setAttribute(Qt::WA_DeleteOnClose, false);
    if (RunReportForm) RunReportForm(*form);
    else form->exec();
    delete form;
    if (famPressed) {
        Data.ChannelShowMask &= ~1;
        DrawFluorCurves();
    }
    FamPressedForReport = false;
}

}  // namespace lumora
