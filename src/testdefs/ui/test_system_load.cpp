// Loading a test into the editor's controls; the pages' own handlers that loading runs live with
// their pages (test_system_multi, _biocenose, _package, _cpall).
#include <QHeaderView>
#include <QSignalBlocker>

#include "shell/analysis_items.h"
#include "platform/ui/qt_text.h"
#include "shell/text_lines.h"
#include "testdefs/test_editor_kinds.h"
#include "testdefs/test_editor_load.h"
#include "testdefs/test_kinds.h"
#include "testdefs/tests_file_values.h"
#include "testdefs/ui/test_system_form.h"

namespace lumora::ui {

namespace {

// Fills a spin box without valueChanged, so a caller that needs the handler has to call it.
// QSpinBox clamps to its range, so the number shown can differ from the one passed.
void SetSpin(QSpinBox* spin, int value) {
    const QSignalBlocker block(spin);
    spin->setValue(value);
}

void SetCheck(QCheckBox* box, bool checked) {
    const QSignalBlocker block(box);
    box->setChecked(checked);
}

}  // namespace

void TTestSystem_Form::ShowPage(int page) { Page_TypeTest->setCurrentIndex(page); }

// Fills the editor from entry i of the working table; an index outside the table changes nothing.
// The kind selects the page, the page's loader fills it, and the tube rule for Rhd comes last.
// loading_ is set across the whole body, so an early return added below would have to clear it.
void TTestSystem_Form::LoadTestControls(int i) {
    if (i < 0 || i >= TestSystem_Count_Test) return;
    loading_ = true;
    TEST_INFO& entry = TestSystem_Test_Table[i];
    // A damaged test is shown from a copy: nothing of the loading reaches its entry.
    TEST_INFO shown;
    // An undamaged test is bound directly, and the loaders do write through t: Type_Fluor, merged
    // names, the default scale. For a damaged one the assignment both makes the copy and yields it
    // as the reference.
    TEST_INFO& t = entry.Damage.empty() ? entry : (shown = entry);
    Panel3->hide();
    ShowDamage(entry);

    if (t.Multi_Test) {
        ShowPage(TestEditorPage::Multi);
        // Both buttons are disabled before LoadMultiPage, whose call of Type_MultiTestCloseUp
        // comes later and so has the last word on them.
        Addition_Button->setEnabled(false);
        Ok_Button->setEnabled(false);
        LoadMultiPage(t);
    } else {
        // Every single test opens with it; choosing a polymorphism kind disables it again.
        Addition_Button->setEnabled(static_cast<bool>(hooks_.OpenAnalysisParameters));
        Ok_Button->setEnabled(true);
        {
            const QSignalBlocker block(ChangeTest_Button);
            ChangeTest_Button->setChecked(t.Change_Test);
        }
        // Negative when the list has no item for the kind; PaintAnalysisItem then draws the kind's
        // number on the combo's face.
        const int v = AnalysisItemOfTest(t, ReportFormLines);
        {
            const QSignalBlocker block(Test_manual);
            QStringList lines;
            for (const auto& line : SplitLines(t.Manual_Test)) lines << Q(line);
            Test_manual->setPlainText(lines.join('\n'));
        }
        const int page = PageOfKind(t.Type_Analysis);
        if (page == TestEditorPage::Package) {
            ShowPage(page);
            Page_TypeTestChange();
            LoadPackagePage(t, v);
            // Puts 1 in each of the four low nibbles and clears the rest, replacing the channel
            // roles the test held. The Biocenose branch does the same.
            t.Type_Fluor = 0x1111;
            ResetMinBorderControls();
            const bool hla = t.Type_Analysis == TestKind::Hla || t.Type_Analysis == TestKind::HlaDq;
            Label_report->setEnabled(hla);
            ReportPreference_Button->setEnabled(hla);
        } else if (page == TestEditorPage::Biocenose) {
            ShowPage(page);
            Page_TypeTestChange();
            LoadBiocenosePage(t, v);
            t.Type_Fluor = 0x1111;
        } else if (page == TestEditorPage::CpAll) {
            ShowPage(page);
            Page_TypeTestChange();
            LoadCpAllPage(t, v);
        } else {
            ShowPage(TestEditorPage::Single);
            LoadSinglePage(t, v);
        }
    }

    Method_ANALYSIS->update();
    // Rhd is fixed at two tubes. A test loaded with 3 gets the spin box set to 2 and
    // UpDown_TubesQPClick called by hand, since SetSpin is silent. Other kinds unlock the box
    // again, as the test loaded before may have been Rhd.
    if (t.Type_Analysis == TestKind::Rhd && !t.Multi_Test) {
        if (UpDown_TubesQP->value() != 2) {
            SetSpin(UpDown_TubesQP, 2);
            UpDown_TubesQPClick();
        }
        UpDown_TubesQP->setEnabled(false);
    } else {
        UpDown_TubesQP->setEnabled(true);
    }
    loading_ = false;
}

void TTestSystem_Form::LoadMultiPage(TEST_INFO& t) {
    SetCombo(Type_MultiTest, t.Type_MultiTest);
    Type_MultiTestCloseUp();
    Name_Program_mt->setText(Q(t.Name_Program));
}

// Fills the package page, whose grid has four rows per tube, one for each channel. The tube count
// comes from BuildPackageGrid and sets both the spin box and the number of rows.
void TTestSystem_Form::LoadPackagePage(TEST_INFO& t, int v) {
    SetCombo(Type_ANALYSIS_QualitatePackage, v);
    SetCombo(Method_ANALYSIS_QualitatePackage, t.Method_Analysis);
    Name_Program_QualitatePackage->setText(Q(t.Name_Program));
    EditQP_Button->setEnabled(!TrimText(t.Text_Program).empty() && NewQP_Button->isEnabled());
    // The low 16 bits are the volume shown: 0x0001000A appears as 10.
    SetSpin(UpDown_VolumeQP, t.Volume_Pump & 0xFFFF);
    const std::string* names = PackageTubeNames(t);
    const std::string* colors = PackageColorsOf(t);
    const TubeGridContent grid = BuildPackageGrid(names ? *names : std::string(), colors ? *colors : std::string(), 4);
    SetSpin(UpDown_TubesQP, grid.Tubes);
    Grid_QP->setRowCount(grid.Tubes * 4);
    for (int r = 0; r < grid.Tubes * 4; ++r) {
        const int channel = r % 4;
        // Row 6 is channel 2 of tube 2. The tube number stands on the channel 0 row alone, so row
        // 4 shows 2 and rows 5 to 7 are blank.
        SetGridCell(Grid_QP, r, 0, channel == 0 ? QString::number(r / 4 + 1) : QString());
        SetGridCell(Grid_QP, r, 1, Q(t.Name_Fluor[static_cast<size_t>(channel)]));
        SetGridCell(Grid_QP, r, 2, Q(grid.Colors[static_cast<size_t>(r)]));
        SetGridCell(Grid_QP, r, 3, Q(grid.Names[static_cast<size_t>(r)]));
        PaintColorCell(Grid_QP, r, 2);
    }
    Type_TubeQP->setFixedWidth(std::max(40, Grid_QP->columnWidth(3)));
}

// Laid out like the package page, but with five channels per tube and one more column for the
// second list of names: row 7 is channel 2 of tube 2.
void TTestSystem_Form::LoadCpAllPage(TEST_INFO& t, int v) {
    SetCombo(Type_ANALYSIS_CPALL, v);
    SetCombo(Method_ANALYSIS_CPALL, t.Method_Analysis);
    Name_Program_CPALL->setText(Q(t.Name_Program));
    EditCPALL_Button->setEnabled(!TrimText(t.Text_Program).empty() && NewCPALL_Button->isEnabled());
    SetSpin(UpDown_VolumeCPALL, t.Volume_Pump & 0xFFFF);
    const TubeGridContent grid = BuildPackageGrid(t.CpAll.Tube_Names, t.CpAll.CpALL_color, 5, t.CpAll.Tube_ProgNames);
    SetSpin(UpDown_TubesCPALL, grid.Tubes);
    Grid_CPALL->setRowCount(grid.Tubes * 5);
    for (int r = 0; r < grid.Tubes * 5; ++r) {
        const int channel = r % 5;
        SetGridCell(Grid_CPALL, r, 0, channel == 0 ? QString::number(r / 5 + 1) : QString());
        SetGridCell(Grid_CPALL, r, 1, Q(t.Name_Fluor[static_cast<size_t>(channel)]));
        SetGridCell(Grid_CPALL, r, 2, Q(grid.Colors[static_cast<size_t>(r)]));
        SetGridCell(Grid_CPALL, r, 3, Q(grid.Names[static_cast<size_t>(r)]));
        SetGridCell(Grid_CPALL, r, 4, Q(grid.Second[static_cast<size_t>(r)]));
        PaintColorCell(Grid_CPALL, r, 2);
    }
    Type_TubeCPALL->setFixedWidth(std::max(40, Grid_CPALL->columnWidth(3)));
}

// Fills the Biocenose page and also changes the test: its names are merged with those of the
// hooks, and a maximum scale of 0 or less becomes 9.0.
void TTestSystem_Form::LoadBiocenosePage(TEST_INFO& t, int v) {
    SetCombo(Type_ANALYSIS_Biocenose, v);
    SetCombo(Method_ANALYSIS_Biocenose, t.Method_Analysis);
    Name_Program_Biocenose->setText(Q(t.Name_Program));
    EditBiocenose_Button->setEnabled(!TrimText(t.Text_Program).empty() && NewBiocenose_Button->isEnabled());
    SetSpin(UpDown_VolumeBiocenose, t.Volume_Pump & 0xFFFF);
    SetCombo(Box_CountTube, t.Num_Biocenose);
    Box_CountTubeCloseUp();
    t.Names_Biocenose = MergeBiocenoseNames(t.Names_Biocenose, hooks_.BiocenoseNames_str);
    for (int r = 0; r < BiocenoseRows; ++r) {
        // Eight rows share the first number while the second runs on: row 7 reads 1-8 and row 8
        // reads 2-9.
        SetGridCell(Grid_Biocenose, r, 0, QString("%1-%2").arg(r / 8 + 1).arg(r + 1));
        SetGridCell(Grid_Biocenose, r, 1, QString::number(t.Biocenose.Biocenose_Colors[static_cast<size_t>(r)]));
        for (int k = 0; k < 4; ++k) SetGridCell(Grid_Biocenose, r, k + 2, Q(BiocenoseCellName(t, r, k)));
    }
    if (t.Biocenose.Max_Scale_Bio <= 0.0) t.Biocenose.Max_Scale_Bio = 9.0;
    const auto scaleText = [](double value) { return Q(FixedDigitsText(RoundTenthEven(value), 4, 1)); };
    Edit_Max->setText(scaleText(t.Biocenose.Max_Scale_Bio));
    Max_Scale->SetItemIndex(t.Biocenose.Type_MaxScale_Bio);
    Max_ScaleClick();
    // Each minimum type has its own box, filled before Min_ScaleClick runs; for a type other than
    // 0 and 1 both boxes keep their text.
    if (t.Biocenose.Type_MinScale_Bio == 0) Edit_min0->setText(scaleText(t.Biocenose.Min_Scale_Bio));
    if (t.Biocenose.Type_MinScale_Bio == 1) Edit_min1->setText(scaleText(t.Biocenose.Min_Scale_Bio));
    Min_Scale->SetItemIndex(t.Biocenose.Type_MinScale_Bio);
    Min_ScaleClick();
    Edit_Level->setText(scaleText(t.Biocenose.Level_Scale_Bio));
    // The check mark is derived from the level rounded to tenths, in step with the text. A level
    // of 0.04 reads 0.0 and leaves the box unchecked.
    SetCheck(Sts_Level, RoundTenthEven(t.Biocenose.Level_Scale_Bio) > 0.0);
    Sts_LevelClick();
}

// Switches the role boxes between two uses. For a polymorphism kind the first two are editable
// allele names and the others are locked on item 2; for other kinds they all list the roles,
// selected from Type_Fluor. Names_Mutation has to be filled before the call.
void TTestSystem_Form::SetRoleCombosForKind(TEST_INFO& t, int32_t code) {
    const bool polymorphism = IsPolymorphismKind(code);
    const QStringList roles = Q(texts_.Box_Fam_str).split("\r\n", Qt::SkipEmptyParts);
    for (int c = 0; c < ChannelCount; ++c) {
        EditorComboBox* box = RoleBoxes[static_cast<size_t>(c)];
        const QSignalBlocker block(box);
        if (polymorphism && c < 2) {
            // Qt creates a line edit when a combo becomes editable and deletes it when it stops
            // being so. MakeAlleleBox therefore runs at each switch, but not while the box stays
            // editable.
            if (!box->isEditable()) {
                box->setEditable(true);
                MakeAlleleBox(c);
            }
            box->clear();
            box->addItem(Q(t.Names_Mutation[static_cast<size_t>(c)]));
            box->setCurrentIndex(0);
            box->setEnabled(true);
        } else {
            box->setEditable(false);
            box->clear();
            box->addItems(roles);
            box->setCurrentIndex(polymorphism ? 2 : RoleItemOfChannel(t.Type_Fluor, c));
            box->setEnabled(!polymorphism);
        }
    }
}

// Fills the fields common to the melting kinds, then those of SnpMeltingStandards or SnpMelting.
// These two show the same stored MCauto_P and MCauto_Q in different edit boxes.
void TTestSystem_Form::LoadMeltingControls(TEST_INFO& t, int32_t code) {
    const auto& mc = t.MeltCurve;
    for (int j = 0; j < 6; ++j) {
        const double value = t.Temperature_Mutation[static_cast<size_t>(j)];
        SetGridCell(Polimorfizm_Grid, j / 2 + 1, j % 2 + 1, value > 0.0 ? Q(FixedDigitsText(value, 6, 1)) : QString());
    }
    SetCheck(Use_Difference, t.Use_Difference);
    SetCheck(Use_Abs, t.Use_Abs);
    Use_DifferenceClick();
    Use_AbsClick();
    SetCombo(Box_Report, t.Type_MC_Analysis > 0 ? t.Type_MC_Analysis - 1 : 0);
    const auto setText = [](QLineEdit* box, const std::string& text) {
        const QSignalBlocker block(box);
        box->setText(Q(text));
    };
    setText(Edit_dt, PrintfText(t.MCurve_dt, 3, 1));
    setText(Edit_df, PrintfText(t.MCurve_df, 3, 1));
    setText(Edit_diffdt, PrintfText(t.Diff_dt, 3, 1));
    if (code == TestKind::SnpMeltingStandards) {
        setText(P_st, PrintfText(mc.MCauto_P, 3, 1));
        setText(Q_st, PrintfText(mc.MCauto_Q, 3, 1));
        setText(R_st, PrintfText(mc.MCauto_R, 3, 1));
        // The two low bits are the channel boxes: 3 checks both, 2 checks Hex_channel alone. The
        // click handlers follow by hand because SetCheck is silent.
        SetCheck(Fam_channel, mc.MCauto_ChannelsAnalysis & 1);
        SetCheck(Hex_channel, mc.MCauto_ChannelsAnalysis & 2);
        Fam_channelClick(0);
        Fam_channelClick(1);
        SetCombo(qualitative_ch, mc.MCauto_QualitativeChannel);
    }
    if (code == TestKind::SnpMelting) {
        SetCheck(Validity_II, mc.MCauto_validity_II);
        Validity_IIClick();
        setText(P_coef, PrintfText(mc.MCauto_P, 3, 1));
        setText(Q_coef, PrintfText(mc.MCauto_Q, 4, 2));
        setText(a_coef, std::to_string(mc.MCauto_a));
        setText(b_coef, std::to_string(mc.MCauto_b));
        setText(c_coef, std::to_string(mc.MCauto_c));
        SetCombo(MCauto_channel, mc.MCauto_channel);
    }
}

// Fills the single-test page. The order counts: defaults before the controls that show them, role
// boxes before the melting controls, and tube kinds before the standards grid.
void TTestSystem_Form::LoadSinglePage(TEST_INFO& t, int v) {
    const int32_t code = t.Type_Analysis;
    ApplySingleTestDefaults(t, texts_);
    SetCombo(Type_ANALYSIS, v);
    for (int c = 0; c < ChannelCount; ++c) SetCombo(FluorBoxes[static_cast<size_t>(c)], DyeItemOfChannel(t.Index_Fluor, c));
    SetRoleCombosForKind(t, code);
    const bool melting = IsMeltingSnpKind(code);
    if (melting) LoadMeltingControls(t, code);

    {
        const QSignalBlocker block(Box_IC);
        Box_IC->clear();
        Box_IC->addItem("...");
        for (const auto& name : t.Name_Fluor) Box_IC->addItem(Q(name));
        Box_IC->setCurrentIndex(0);
    }
    if (melting) {
        // The first channel with nibble 2 is taken. If channels 1 and 3 both have it, ic is 1 and
        // item 2 is selected, since item 0 is the empty choice. A Cp_melting of 0 puts the box
        // back on item 0.
        int ic = -1;
        for (int c = 0; c < ChannelCount && ic < 0; ++c)
            if (ChannelNibble(t.Type_Fluor, c) == 2) ic = c;
        if (ic >= 0) {
            SetCombo(Box_IC, ic + 1);
            Edit_Cp_melting->setEnabled(true);
            const QSignalBlocker block(Edit_Cp_melting);
            Edit_Cp_melting->setText(Q(PrintfText(t.Cp_melting, 3, 1)));
            if (t.Cp_melting == 0.0) SetCombo(Box_IC, 0);
        }
        Box_ICCloseUp();
    } else {
        Edit_Cp_melting->setEnabled(false);
    }
    UpdatePolymorphismControls();
    SetLevelBox(1, t.Level1_Mutation);
    SetLevelBox(2, t.Level2_Mutation);

    // Bit k of Type_Pump is the check mark of item k: a value of 5 checks items 0 and 2.
    for (int k = 0; k < 4; ++k)
        Box_TypePump->item(k)->setCheckState(((t.Type_Pump >> k) & 1) ? Qt::Checked : Qt::Unchecked);
    Box_TypePumpClick();
    EnableTubeKindControls();
    SetSpin(UpDown_NumStandart, TypePumpStandardCount(t.Type_Pump));
    SetSpin(UpDown_NumCopyStandart, std::max(1, TypePumpStandardCopies(t.Type_Pump)));
    // Comes after both count boxes are set and before the loop, which runs over the rows the grid
    // has by then.
    LayoutStandartGrid();
    // A child widget reports itself invisible until its form is shown, so the second condition
    // lets the selection through during a load before that.
    if (Type_standart->isVisible() || !isVisible()) SetCombo(Type_standart, t.type_standart);
    const int n = TypePumpStandardCount(t.Type_Pump);
    for (int r = 1; r < Standart_Grid->rowCount(); ++r) {
        // Row r holds standard r, stored at index r - 1; row 0 is skipped. Past MaxStandards the
        // row gets a default name and an empty load instead of a read beyond the arrays. Rows
        // above the count are cleared of the previous test's text.
        if (r <= n) {
            // The stored name is shown (a blank one as the default), so that a later change of
            // the count, which stores the shown names, does not rename the standards.
            const std::string& name = r <= MaxStandards ? t.Name_Standart[static_cast<size_t>(r - 1)] : std::string();
            SetGridCell(Standart_Grid, r, 0, Q(TrimText(name).empty() ? texts_.Standart_str + std::to_string(r) : name));
            SetGridCell(Standart_Grid, r, 1,
                    r <= MaxStandards ? Q(StandardLoadText(t.Conc_Standart[0][static_cast<size_t>(r - 1)])) : QString());
        } else {
            SetGridCell(Standart_Grid, r, 0, QString());
            SetGridCell(Standart_Grid, r, 1, QString());
        }
    }
    SetCombo(Fluor_standart, 0);
    SetSpin(UpDown_NumKplus, TypePumpPositiveCount(t.Type_Pump));
    SetSpin(UpDown_NumKminus, TypePumpNegativeCount(t.Type_Pump));
    Name_Program->setText(Q(t.Name_Program));
    EditProgram_Button->setEnabled(!TrimText(t.Text_Program).empty() && NewProgram_Button->isEnabled());
    SetSpin(UpDown_VolumePump, t.Volume_Pump & 0xFFFF);
    SetCombo(Method_ANALYSIS, t.Method_Analysis);

    MeltingCurve_Page->setTabVisible(MeltingCurve_Page->indexOf(MCauto), code == TestKind::SnpMelting);
    MeltingCurve_Page->setTabVisible(MeltingCurve_Page->indexOf(Standart_Tab), code == TestKind::SnpMeltingStandards);
    const bool early = code == TestKind::SnpMeltingEarly;
    MeltingCurve_Page->setTabVisible(MeltingCurve_Page->indexOf(Temperature_Tab), early);
    MeltingCurve_Page->setTabVisible(MeltingCurve_Page->indexOf(Coefficient_Tab), early);
    // Set after the tabs are shown or hidden, because hiding the current tab makes Qt move to
    // another one.
    MeltingCurve_Page->setCurrentWidget(early ? Temperature_Tab : Cp_Tab);
}

// Matches the controls to the check marks of items 1 to 3: standards, positive and negative
// controls. Type_standart and Fluor_standart are hidden, not disabled, so LoadSinglePage has to
// call this before it tests whether Type_standart is visible.
void TTestSystem_Form::EnableTubeKindControls() {
    const bool s = Box_TypePump->item(1)->checkState() == Qt::Checked;
    const bool p = Box_TypePump->item(2)->checkState() == Qt::Checked;
    const bool m = Box_TypePump->item(3)->checkState() == Qt::Checked;
    for (QWidget* w : std::initializer_list<QWidget*>{Label6, UpDown_NumStandart, Label9, UpDown_NumCopyStandart,
                                                      Standart_Grid, StandartArrow_Button, Format_style})
        w->setEnabled(s);
    Type_standart->setVisible(s);
    Fluor_standart->setVisible(s);
    Format_style->setTitle(s ? Q(texts_.format_str) : QString());
    Standart_Grid->viewport()->update();
    for (QWidget* w : std::initializer_list<QWidget*>{Label7, UpDown_NumKplus}) w->setEnabled(p);
    for (QWidget* w : std::initializer_list<QWidget*>{Label8, UpDown_NumKminus}) w->setEnabled(m);
}

}  // namespace lumora::ui
