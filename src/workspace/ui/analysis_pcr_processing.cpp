// The processing switches, the result method, the relative-concentration panel, the per-kind
// view selectors and the analysis-parameters dialog of the frame, each ending with the
// recomputation and redraw it needs.
#include "workspace/ui/analysis_pcr.h"

#include <QLayout>

#include "analysis/analysis_driver.h"
#include "analysis/ui/analysis_result_form.h"
#include "protocol/run_arrays.h"
#include "protocol/tube_preferences.h"
#include "resultfile/load_procedure.h"
#include "shell/other_preferences_model.h"
#include "shell/preferences.h"
#include "shell/ui/other_form.h"
#include "testdefs/test_kinds.h"
#include "workspace/processing_controls.h"
#include "workspace/ui/result_grid_view.h"

namespace lumora {

namespace {

// Sender name passed to Open_ResultClick when the run has to be read back from its temporary copy
// instead of from the user's file.
constexpr const char* kToolPreference = "Tool_Preference";

}  // namespace

// Returns the one stored request after bringing it up to date, not a copy. Fields that
// ApplyViewState does not write, such as AddRunLoaded, keep the value an earlier step gave them.
AnalysisRequest& TAnalysisPCR::CurrentRequest() {
    ApplyViewState(lastRequest_);
    return lastRequest_;
}

// Gathers the settings from three places: Selection, the program-wide variables and the controls
// themselves. A handler that recomputes must therefore have set its switch or variable first,
// because this is where the recomputation picks it up.
void TAnalysisPCR::ApplyViewState(AnalysisRequest& r) {
    AnalysisSettings& s = r.Settings;
    s.BaseLine_On = Selection.BaseLineOn;
    s.Fit_On = Selection.FitOn;
    s.ANorm_On = Selection.ANormOn;
    s.Cp_Method = Selection.CpMethod;
    s.Current_Analysis = Selection.CurrentAnalysis;
    s.Reference_ANALYSIS = Reference_ANALYSIS;
    s.Efficiency_PCR = Efficiency_PCR;
    s.Plate = Plate();
    ResultViewState& v = r.View;
    const TestTypeList& list = Selection.TestTypes;
    // -1 means no filter by test. An index is set only when one test is selected and the list has
    // more than three entries: with 3 entries a selected test still leaves -1, with 4 its index in
    // Test_Table is used.
    v.TestFilter = -1;
    if (const auto t = list.SelectedTest(Count_Test); t && list.Count() > 3 && !list.AllTestsSelected()) v.TestFilter = *t;
    v.FluorType = Fluor_Type->currentIndex();
    v.CtFamHex = Ct_FamHex->isChecked();
    v.ScaleCoef = ScaleCoef->isChecked();
    v.ThresholdLineActive = Chart.Series[FluorChart::kThreshold].Active;
    v.BoxAllChannel = Box_AllChannel->currentIndex();
    v.FilterMC = Filter_MC->isChecked();
    v.NegativeDerivative = sts_dF_dT->isChecked();
    v.CpCtMethodItem = Selection.CpCtMethodItem;
    v.ShowMelting = Data.ShowMelting != 0;
    v.CpAllMode = Data.CpAllMode != 0;
    s.FirstPointMC = sts_FirstPointMC->isChecked();
    r.TargetChannel = Selection.Channels.Target;
}

// Recomputes the results from the run buffers already in memory, without reading the file. It does
// nothing before the first analysis, while the analysis form is open or without allocated buffers,
// so the switch handlers may call it at any time.
void TAnalysisPCR::RecomputeChannelResults() {
    if (!analysed_ || ui::AnalysisFormOpen.load()) return;
    RunBuffers& run = LoadedRunBuffers();
    if (!run.Allocated) return;
    // The standard-curve counts start from zero, so none from the previous pass is left when the
    // new one begins.
    Data.StdCurve.StdCurve_Count.fill(0);
    const AnalysisRequest& request = CurrentRequest();
    // The curves for the current switches are selected first, because the recomputation works on
    // the same Data. Both steps take the same request and so see the same settings.
    SelectProcessingStage(Data, run, &AddRunBuffers(), request.AddRunLoaded, request.Settings);
    AnalysisReport report;
    lumora::RecomputeResults(Data, run, &AddRunBuffers(), request, report);
}

// For settings that take effect only while a run is loaded. A save that fails also stops the
// reload, which would otherwise read whatever the temporary copy held before.
void TAnalysisPCR::ReanalyseAfterSwitch() {
    if (Data.PointsCount == 0) return;
    // The run goes to its temporary copy and is read back from it with the new setting; the
    // protocol, the selection and the views stay.
    if (SaveResult_ButtonClick()) Open_ResultClick(kToolPreference);
}

// Only records the switch and shows it; unlike the handlers below, it starts no recomputation.
void TAnalysisPCR::Filter_Click(QToolButton* button) {
    Selection.FilterOn = button->isChecked();
    Sts_FFT = Selection.FilterOn;
    ShowSwitches();
}

// Fitting and amplitude normalisation depend on the baseline, so their buttons are usable only
// while it is on. Cp_Ct_MethodCloseUp also calls this after setting the button, which is why the
// state is read from the button.
void TAnalysisPCR::BaseLine_Click() {
    Selection.BaseLineOn = BaseLine_Button->isChecked();
    Sts_BL = Selection.BaseLineOn;
    // Without the baseline there are no threshold cycles for a standard curve.
    if (!Selection.BaseLineOn) CloseAnalysisWindows();
    Fit_Button->setEnabled(Selection.BaseLineOn);
    Tool_Fit->setEnabled(Selection.BaseLineOn);
    ANorm_Button->setEnabled(Selection.BaseLineOn);
    ShowSwitches();
    // The order matters from here on: the results are computed from the new switches, the table is
    // filled from the results, and the drawing comes last.
    RecomputeChannelResults();
    FillResultTable(LastSingleChannel);
    DrawFluorCurves();
    Grid_Result->RepaintCells();
    RefreshViews();
}

void TAnalysisPCR::Fit_Click() {
    // Fitting cannot be turned on without the baseline: both buttons are released and
    // Selection.FitOn stays as it was. Turning it off is let through.
    if (!Selection.BaseLineOn && Fit_Button->isChecked()) {
        Fit_Button->setChecked(false);
        Tool_Fit->setChecked(false);
        return;
    }
    Selection.FitOn = Fit_Button->isChecked();
    Fitting_Data = Selection.FitOn;
    ShowSwitches();
    RecomputeChannelResults();
    FillResultTable(LastSingleChannel);
    DrawFluorCurves();
    RefreshViews();
}

void TAnalysisPCR::Tool_FitClick() {
    // Fit_Click reads Fit_Button alone, so the tool button's state is copied there first. In Qt
    // setChecked emits no clicked signal, hence the direct call.
    Fit_Button->setChecked(Tool_Fit->isChecked());
    Fit_Click();
}

void TAnalysisPCR::ANorm_Click() {
    if (!Selection.BaseLineOn && ANorm_Button->isChecked()) {
        ANorm_Button->setChecked(false);
        return;
    }
    Selection.ANormOn = ANorm_Button->isChecked();
    // Sts_AmplNorm outlives the run: LoadPath passes it on as the default normalisation of the
    // next load.
    Sts_AmplNorm = Selection.ANormOn;
    ShowSwitches();
    RecomputeChannelResults();
    FillResultTable(LastSingleChannel);
    DrawFluorCurves();
    RefreshViews();
}

void TAnalysisPCR::Filter_MCClick() {
    Source_DataClick();
    RecomputeChannelResults();
    FillResultTable(LastSingleChannel);
}

void TAnalysisPCR::sts_dF_dTClick() {
    RecomputeChannelResults();
    FillResultTable(LastSingleChannel);
    Cp_Ct_MethodCloseUp();
}

// The button's state is read by LoadPath when it builds the load request, so the change needs a
// save and a reload, not just RecomputeChannelResults.
void TAnalysisPCR::NegativePCR_ToolButtonClick() { ReanalyseAfterSwitch(); }

void TAnalysisPCR::Filter_ToolButtonClick() {
    const bool down = Filter_ToolButton->isChecked();
    OtherPreferenceState& other = OtherPreferences();
    // The setting is held in two members of the further preferences and in a check box of their
    // form. All are set before the reload so that they agree; the form may not exist yet.
    other.Members.FilterRawData = down;
    other.Filter = down;
    if (TOther_Form* form = Other_Form()) form->Filter->setChecked(down);
    ReanalyseAfterSwitch();
}

void TAnalysisPCR::sts_FirstPointMCClick() { ReanalyseAfterSwitch(); }

// Puts the chosen method item into force. Item 0 turns the baseline off, items 2 and 3 turn it on
// and differ in how they set CpMethod. The grid's top row is kept in Data and restored at the end,
// since the table is refilled in between.
void TAnalysisPCR::Cp_Ct_MethodCloseUp() {
    int i = Cp_Ct_Method->currentIndex();
    Data.SavedTopRow = Grid_Result->TopRow();
    // Item 1 cannot stay selected; choosing it counts as item 0.
    if (i == 1) {
        i = 0;
        Cp_Ct_Method->setCurrentIndex(0);
    }
    // An empty selection gives -1, which is stored as 0 and takes the same branch as item 0.
    Selection.CpCtMethodItem = std::max(i, 0);
    const bool melting = IsMeltingAnalysisType(Selection.CurrentAnalysis) || Data.ShowMelting || Data.CpAllMode;
    if (i <= 0) {
        BaseLine_Button->setChecked(false);
        // BaseLine_Click does the recomputation, the table and the redraw for this branch, so the
        // button has to be released before the call.
        BaseLine_Click();
        FocusChart();
        if (melting) {
            Source_Data->setChecked(false);
            Source_DataClick();
        }
    } else {
        if (i == 2) {
            Source_Data->setChecked(true);
            Source_DataClick();
            // CpMethod becomes true here only if the method remembered on entering a melting view
            // was item 3. With ShowMelting on and SavedMethodHla 3 it is true; with SavedMethodHla
            // 2 and CpAllMode off it is false.
            Selection.CpMethod = (Data.ShowMelting && Data.SavedMethodHla == 3) || (Data.CpAllMode && Data.SavedMethodCpAll == 3);
        } else if (i == 3) {
            Source_Data->setChecked(true);
            Source_DataClick();
            Selection.CpMethod = true;
        }
        // The baseline is turned on directly instead of through BaseLine_Click, so the
        // recomputation runs once, further down.
        BaseLine_Button->setChecked(true);
        Selection.BaseLineOn = true;
        Fit_Button->setEnabled(true);
        Tool_Fit->setEnabled(true);
        ANorm_Button->setEnabled(true);
        ShowSwitches();
        for (int c = 0; c < ResultTable.ColCount(); ++c) ResultTable.SetCell(c, 0, {});
        Grid_Result->RepaintCells();
        RecomputeChannelResults();
        FillResultTable(Fluor_Type->currentIndex());
        DrawFluorCurves();
        FrameResize();
        RefreshViews();
        FocusChart();
    }
    // The old position is restored only if that row still exists: with row 40 saved and 30 rows
    // left, the grid stays where it is.
    if (Data.SavedTopRow > 0 && Data.SavedTopRow < ResultTable.RowCount()) Grid_Result->SetTopRow(Data.SavedTopRow);
}

void TAnalysisPCR::Cp_Ct_MethodChange() {
    const int i = Cp_Ct_Method->currentIndex();
    // The message only warns; the analysis below runs in either case.
    if (i == 2 && Selection.CurrentAnalysis == 5)
        Message(QMessageBox::Warning, Text("Attention_str"), ViewText("MutationMsg_str"));
    RunCpAllAnalysis(Selection.CurrentAnalysis);
}

void TAnalysisPCR::Cp_Ct_ButtonClick() {
    Selection.CpMethod = Cp_Ct_Button->isChecked();
    Cp_Ct_Button->setText(QString::fromUtf8(Selection.CpMethod ? "Автоматический режим" : "Ручной режим"));
    // Row 0 is emptied in every column first, so nothing written for the former mode remains there
    // if the refill leaves a column out.
    for (int c = 0; c < ResultTable.ColCount(); ++c) ResultTable.SetCell(c, 0, {});
    Grid_Result->RepaintCells();
    RecomputeChannelResults();
    FrameResize();
    FillResultTable(Fluor_Type->currentIndex());
    DrawFluorCurves();
    RefreshViews();
}

// Item 2 is the only one with a reference of the user's own, so only it shows the channel and well
// boxes. Reference_ANALYSIS must be set before the recomputation, which reads it through
// ApplyViewState.
void TAnalysisPCR::Type_relativeCClick() {
    const bool own = Type_relativeC->ItemIndex() == 2;
    Relative_Pump->setVisible(own);
    Fluor_o->setVisible(own);
    Reference_ANALYSIS = Type_relativeC->ItemIndex();
    RecomputeChannelResults();
    FillResultTable(LastSingleChannel);
    FocusChart();
}

// Each channel has its own reference tube. Choosing a channel only shows its stored well;
// Relative_PumpCloseUp is what changes the tube and recomputes.
void TAnalysisPCR::Fluor_oCloseUp() {
    const int c = std::clamp(Fluor_o->currentIndex(), 0, kChannelCount - 1);
    Relative_Pump->setCurrentText(QString::fromStdString(WellName(Data.RelativeRefTube[static_cast<std::size_t>(c)], Plate())));
    FocusChart();
}

void TAnalysisPCR::Relative_PumpCloseUp() {
    const int c = std::clamp(Fluor_o->currentIndex(), 0, kChannelCount - 1);
    // The reference is a well of the loaded run's plate; another name changes nothing.
    if (const auto tube = ReferenceTubeOfWell(Relative_Pump->currentText().toStdString(), Plate())) {
        Data.RelativeRefTube[static_cast<std::size_t>(c)] = *tube;
        RecomputeChannelResults();
        FillResultTable(LastSingleChannel);
    }
    FocusChart();
}

void TAnalysisPCR::Edit_EffChange() {
    const EfficiencyEdit edit = ReadEfficiencyEdit(Edit_Eff->text().toStdString());
    switch (edit.kind) {
        case EfficiencyEdit::Kind::Nothing: return;
        case EfficiencyEdit::Kind::Reset:
            Edit_Eff->setText("100");
            // The nested call reads 100, which lies within the accepted range, so it goes no
            // deeper.
            Edit_EffChange();
            return;
        case EfficiencyEdit::Kind::Refused:
            // Taken only within 10-200 %; the edit shows that the value is not in force.
            Edit_Eff->setStyleSheet("color: red;");
            return;
        case EfficiencyEdit::Kind::Accepted: break;
    }
    Edit_Eff->setStyleSheet({});
    // An unchanged value needs no work once the run is analysed. Before that the method continues,
    // so the up-down control still follows the edit, and RecomputeChannelResults returns at once.
    if (edit.Value == Efficiency_PCR && analysed_) return;
    Efficiency_PCR = edit.Value;
    {
        const QSignalBlocker block(UpDown_Eff);
        UpDown_Eff->setValue(edit.Value);
    }
    RecomputeChannelResults();
    FillResultTable(LastSingleChannel);
}

// Shows a value without putting it into force: Efficiency_PCR is untouched, and the blocked
// signals keep both controls from reporting a change.
void TAnalysisPCR::ShowEfficiency(int efficiency) {
    const QSignalBlocker blockUpDown(UpDown_Eff);
    const QSignalBlocker blockEdit(Edit_Eff);
    UpDown_Eff->setValue(efficiency);
    Edit_Eff->setText(QString::number(efficiency));
    Edit_Eff->setStyleSheet({});
}

void TAnalysisPCR::close_ButtonClick() {
    Panel_AdditionAnalysis->hide();
    DrawFluorCurves();
}

void TAnalysisPCR::max_ButtonClick() {
    // The panel's layout places its controls also while the panel is hidden.
    Panel_AdditionAnalysis->layout()->activate();
    // With the selector's bottom at 120 and an edit 24 high, the height is 120 + 5 + 54 = 179, or
    // 155 without the edit. Qt reports a child of a hidden panel as not visible, so the smaller
    // height applies while the panel is hidden.
    Panel_AdditionAnalysis->setFixedHeight(Type_relativeC->geometry().bottom() + 5 +
                                           (Edit_Eff->isVisible() ? Edit_Eff->height() + 30 : 30));
    Type_relativeC->show();
    DrawFluorCurves();
}

// Shrinks the panel to the strip above Type_relativeC. The layout is activated first so that the
// position read is current.
void TAnalysisPCR::min_ButtonClick() {
    Panel_AdditionAnalysis->layout()->activate();
    Panel_AdditionAnalysis->setFixedHeight(Type_relativeC->geometry().top());
    DrawFluorCurves();
}

// Leaves a valid number in the edit. An empty result becomes 100 and is put into force; a refused
// one gives way to the value still in use, so typing 5 while 95 is in force brings 95 back without
// a recomputation.
void TAnalysisPCR::Edit_EffExit() {
    const EfficiencyEdit edit = ReadEfficiencyEdit(Edit_Eff->text().toStdString());
    if (edit.kind == EfficiencyEdit::Kind::Nothing) {
        Edit_Eff->setText("100");
        Edit_EffChange();
    } else if (edit.kind == EfficiencyEdit::Kind::Refused) {
        Edit_Eff->setText(QString::number(Efficiency_PCR));
        Edit_Eff->setStyleSheet({});
    }
}

void TAnalysisPCR::Box_AllChannelCloseUp() {
    Grid_Result->setFocus();
    // Item 1 is turned into item 0 before the index is stored, so BoxAllChannelItem is not left at
    // 1.
    if (Box_AllChannel->currentIndex() == 1) Box_AllChannel->setCurrentIndex(0);
    BoxAllChannelItem = Box_AllChannel->currentIndex();
    CopyToColumn->setEnabled(BoxAllChannelItem == 0);
    RecomputeChannelResults();
    FrameResize();
    FillResultTable(0);
    DrawFluorCurves();
}

void TAnalysisPCR::Box_typeMCCloseUp() {
    Data.HlaMcGroup = HlaMcGroupOfItem(Box_typeMC->currentText().toStdString());
    // The group is stored for any test, but applied only when a single test is selected and it is
    // of the HlaDq kind.
    if (const auto t = Selection.TestTypes.SelectedTest(Count_Test); t && Test_Table[*t].Type_Analysis == TestKind::HlaDq)
        SelectHlaMcGroup(Data, *t, Test_Table[*t].Hla.HLA_MC_Names, Data.HlaMcGroup);
    OnlySelectPumpClick();
    DrawFluorCurves();
    FocusChart();
}

void TAnalysisPCR::HlaDQ_GroupClick() {
    const auto code = Selection.TestTypes.SelectedValue();
    if (MC_Button->isChecked()) {
        Data.ShowMelting = 1;
        // The method item is remembered on entering the melting view, before TypeANALYSISCloseUp
        // runs, and restored below when the PCR view returns. The clamp there keeps it inside the
        // list: a saved 3 in a list of three items becomes 2.
        Data.SavedMethodHla = Cp_Ct_Method->currentIndex();
    } else {
        Data.ShowMelting = 0;
    }
    Box_typeMC->setEnabled(Data.ShowMelting && code != TestTypeList::kAllTests);
    TypeANALYSISCloseUp();
    if (PCR_Button->isChecked()) Cp_Ct_Method->setCurrentIndex(std::clamp(Data.SavedMethodHla, 0, Cp_Ct_Method->count() - 1));
    Cp_Ct_MethodCloseUp();
}

// Works like HlaDQ_GroupClick, with its own mode and its own remembered method item, so the two
// views do not overwrite each other's choice.
void TAnalysisPCR::CpALL_GroupClick(QObject* sender) {
    Data.CpAllMode = mc_cpall->isChecked() ? 1 : 0;
    if (Data.CpAllMode) Data.SavedMethodCpAll = Cp_Ct_Method->currentIndex();
    // The reader resets the switch with the tag 666 on the button: only the mode changes.
    if (sender && sender->property("tag").toInt() == 666) return;
    TypeANALYSISCloseUp();
    if (pcr_cpall->isChecked()) Cp_Ct_Method->setCurrentIndex(std::clamp(Data.SavedMethodCpAll, 0, Cp_Ct_Method->count() - 1));
    Cp_Ct_MethodCloseUp();
}

void TAnalysisPCR::SetParametersDialog(std::function<int(int)> run) {
    runParametersDialog_ = std::move(run);
    // The member is tested, not the parameter, which has been moved from. An empty function
    // disables the button and marks it unavailable.
    Preference_Button->setEnabled(static_cast<bool>(runParametersDialog_));
    Preference_Button->setProperty("lumora_unavailable", !runParametersDialog_);
}

void TAnalysisPCR::Preference_ButtonClick() {
    if (!runParametersDialog_) return;
    // Without a selected test an empty string is passed, otherwise the item's number as text.
    const int tag = ParametersDialogTag(Test_Type->currentText().isEmpty() ? std::string()
                                                                          : std::to_string(Test_Type->currentData().toInt()),
                                        Count_Test);
    const int result = runParametersDialog_(tag);
    RepaintPlates();
    // Only result 1 leads to the save and reload, and only for a run with measurement points. The
    // plates are repainted whatever the result.
    if (result == 1 && Data.PointsCount != 0) {
        // The new parameters reach only the temporary copy; the user's file waits for a save.
        ResultChanged = true;
        if (SaveResult_ButtonClick()) Open_ResultClick(kToolPreference);
    }
}

// Follows the pattern of SetParametersDialog: the button is enabled exactly when a function is
// held, and a later call with an empty one disables it again.
void TAnalysisPCR::SetProgramInformation(std::function<void()> show) {
    showProgramInformation_ = std::move(show);
    Info_ToolButton->setEnabled(static_cast<bool>(showProgramInformation_));
    Info_ToolButton->setProperty("lumora_unavailable", !showProgramInformation_);
}

void TAnalysisPCR::Info_ButtonClick() {
    if (showProgramInformation_) showProgramInformation_();
}

}  // namespace lumora
