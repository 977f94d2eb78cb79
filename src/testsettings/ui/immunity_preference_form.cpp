/*
 * Edits the per-target values in a grid and the colour band borders on sliders. The grid cells
 * hold their values until OK, while border changes go through editor_, which is built from bands_
 * on each show and answers where the bars stand and what text they carry. Sliders and buttons
 * never set the display themselves: they tell the editor, and ShowBars redraws from it. Input must
 * be filled before the dialog is shown.
 */
#include "testsettings/ui/immunity_preference_form.h"

#include <QGridLayout>
#include <QMessageBox>
#include <QVBoxLayout>

#include "shell/main_state.h"
#include "shell/ui/localize_form.h"
#include "shell/ui/named_controls.h"
#include "testsettings/ui/package_grid_view.h"
#include "testsettings/ui/settings_edits.h"

namespace lumora {

TForm_AddImmunityPreference::TForm_AddImmunityPreference(QWidget* parent) : QDialog(parent) {
    setObjectName("Form_AddImmunityPreference");
    setWindowTitle(QString::fromUtf8("Дополнительные настройки анализа"));
    Ok_Button = ui::NamedButton(this, "Ok_Button", "Применить");
    Cancel_Button = ui::NamedButton(this, "Cancel_Button", "Отмена");
    PageControl1 = ui::Named(new QTabWidget(this), "PageControl1");
    auto* mainSheet = ui::Named(new QWidget, "MainParam_Sheet");
    Grid = ui::Named(new QTableWidget(mainSheet), "Grid");
    (new QVBoxLayout(mainSheet))->addWidget(Grid);
    auto* borders = ui::Named(new QWidget, "Borders");
    auto* g = new QGridLayout(borders);
    CommentsBox_Border = ui::Named(new QComboBox(borders), "CommentsBox_Border");
    // The box index goes to ChooseIndicator, so the entries must keep the order of
    // kImmunityIndicators.
    for (const ImmunityIndicator& ind : kImmunityIndicators) CommentsBox_Border->addItem(QString::fromUtf8(ind.Name));
    g->addWidget(CommentsBox_Border, 0, 0, 1, 4);
    static const char* const bars[] = {"TrackBar1", "TrackBar2", "TrackBar3"};
    static const char* const texts[] = {"StaticText1", "StaticText2", "StaticText3"};
    static const char* const pluses[] = {"Plus_1", "Plus_2", "Plus_3"};
    static const char* const minuses[] = {"Minus_1", "Minus_2", "Minus_3"};
    static const char* const boxes[] = {"PaintBox_0", "PaintBox_1", "PaintBox_2", "PaintBox_3"};
    for (int k = 0; k < 3; ++k) {
        TrackBar[k] = ui::Named(new QSlider(Qt::Horizontal, borders), bars[k]);
        TrackBar[k]->setRange(0, kImmunityBarMax);
        StaticText[k] = ui::NamedLabel(borders, texts[k], "0.0");
        StaticText[k]->setMinimumWidth(60);
        Minus[k] = ui::NamedButton(borders, minuses[k], "-");
        Plus[k] = ui::NamedButton(borders, pluses[k], "+");
        for (QPushButton* b : {Minus[k], Plus[k]}) b->setMaximumWidth(28);
        g->addWidget(Minus[k], 1 + k, 0);
        g->addWidget(TrackBar[k], 1 + k, 1);
        g->addWidget(Plus[k], 1 + k, 2);
        g->addWidget(StaticText[k], 1 + k, 3);
        // placing_ blocks the signals that ShowBars causes itself, and before the first show there
        // is no editor. All bars are redrawn after a move, so the slider ends where the editor
        // puts it.
        connect(TrackBar[k], &QSlider::valueChanged, this, [this, k](int position) {
            if (placing_ || !editor_) return;
            editor_->MoveBar(k, position);
            ShowBars();
        });
        // Needs no placing_ check, since moving the sliders from code does not emit clicked.
        connect(Plus[k], &QPushButton::clicked, this, [this, k] {
            if (!editor_) return;
            editor_->Step(k, 1);
            ShowBars();
        });
        connect(Minus[k], &QPushButton::clicked, this, [this, k] {
            if (!editor_) return;
            editor_->Step(k, -1);
            ShowBars();
        });
    }
    auto* colours = new QGridLayout;
    // One more box than there are bars: three borders cut a scale into four bands.
    for (int k = 0; k < 4; ++k) {
        BoxLabel[k] = new QLabel(QString::number(k + 1) + ". ", borders);
        PaintBox[k] = new ui::ColourBox(borders, boxes[k]);
        colours->addWidget(BoxLabel[k], k, 0);
        colours->addWidget(PaintBox[k], k, 1);
    }
    g->addLayout(colours, 4, 0, 1, 4);
    g->setRowStretch(5, 1);
    PageControl1->addTab(mainSheet, QString::fromUtf8("Параметры расчёта результата"));
    PageControl1->addTab(borders, QString::fromUtf8("Границы показателей"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(PageControl1);
    layout->addLayout(ui::ButtonRow(Ok_Button, Cancel_Button));
    resize(520, 460);
    connect(CommentsBox_Border, QOverload<int>::of(&QComboBox::activated), this,
            [this] { CommentsBox_BorderCloseUp(); });
    connect(Ok_Button, &QPushButton::clicked, this, &TForm_AddImmunityPreference::Ok_ButtonClick);
    connect(Cancel_Button, &QPushButton::clicked, this, &QDialog::reject);
    ui::LocalizeForm(this, MainForm().LanguageFile);
}

// Starts afresh from Input. The bands must be read before the editor is built from them, and the
// editor must exist before CommentsBox_BorderCloseUp, which returns at once without it.
void TForm_AddImmunityPreference::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    ui::TakeInterfaceFont(this);
    grid_ = MakePackageGrid(Input.Package);
    ui::FillPackageGrid(Grid, grid_, 3, {"N_i", "E_i", "min_Result"});
    bands_ = ReadImmunityBands(Input.BorderText, Input.ColorText);
    editor_ = std::make_unique<ImmunityBorderEditor>(bands_);
    CommentsBox_Border->setCurrentIndex(0);
    // setCurrentIndex does not emit activated, so the first indicator is set up by a direct call.
    CommentsBox_BorderCloseUp();
    Grid->setFocus();
}

// Switches the border page to the chosen indicator, which may use fewer than three bars.
void TForm_AddImmunityPreference::CommentsBox_BorderCloseUp() {
    if (!editor_) return;
    editor_->ChooseIndicator(CommentsBox_Border->currentIndex());
    const int shown = editor_->VisibleBars();
    for (int k = 0; k < 3; ++k)
        for (QWidget* w : std::initializer_list<QWidget*>{TrackBar[k], StaticText[k], Plus[k], Minus[k]}) w->setVisible(k < shown);
    // Boxes run to k <= shown, bars to k < shown: with two bars visible, three colours are.
    for (int k = 0; k < 4; ++k) {
        PaintBox[k]->setVisible(k <= shown);
        BoxLabel[k]->setVisible(k <= shown);
        // The box receives a pointer into bands_, so it must be bound again when the indicator
        // changes or bands_ is read anew; showEvent does the latter by calling this method.
        PaintBox[k]->Bind(&bands_.Colors[static_cast<std::size_t>(editor_->ColorSlot(k))]);
    }
    ShowBars();
}

// Needs editor_ to exist; the callers check that first.
void TForm_AddImmunityPreference::ShowBars() {
    // setValue emits valueChanged; unblocked, placing one bar would count as a move by the user
    // and call ShowBars again from inside the loop.
    placing_ = true;
    for (int k = 0; k < 3; ++k) {
        TrackBar[k]->setValue(editor_->Position(k));
        StaticText[k]->setText(QString::fromStdString(editor_->BarText(k)));
    }
    placing_ = false;
}

// Reads all three value columns here. A refused row gets its N_i cell, column 2, pointed out and
// the dialog stays open; otherwise it closes as accepted.
void TForm_AddImmunityPreference::Ok_ButtonClick() {
    FamilyTarget target = Target;
    target.Tag = Tag;
    if (const auto bad = ApplyImmunity(grid_, ui::PackageGridRows(Grid, 3), bands_, target)) {
        ui::RefuseCell(this, Grid, static_cast<int>(*bad), 2);
        return;
    }
    accept();
}

}  // namespace lumora
