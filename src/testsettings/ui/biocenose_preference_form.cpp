/*
 * Edits the biocenose analysis settings on tabbed pages and hands them over when the user
 * confirms. Each show makes a new band editor on Settings and refills the controls from it, so
 * Settings and Target have to be set before the dialog is shown. Grid edits go into Settings at
 * once, while most fields of the last page and the delta are collected on OK, just before
 * ApplyBiocenose. The filling_ flag is shared by the fill methods and the change handlers, so that
 * values set by code are not taken for user edits.
 */
#include "testsettings/ui/biocenose_preference_form.h"

#include <QFormLayout>
#include <QGridLayout>
#include <QHeaderView>
#include <QMessageBox>
#include <QVBoxLayout>

#include "platform/ui/qt_text.h"
#include "shell/main_state.h"
#include "shell/preferences.h"
#include "shell/ui/channel_pictures.h"
#include "shell/ui/localize_form.h"
#include "shell/ui/named_controls.h"
#include "shell/ui/radio_group.h"
#include "testsettings/package_values.h"
#include "testsettings/ui/edit_comments_form.h"
#include "testsettings/ui/settings_edits.h"

namespace lumora {

namespace {

// Enabled but neither selectable nor editable: the text keeps its normal look and clicks still
// reach the cellClicked handlers, which is how the type and comment grids are operated. The table
// owns the item once it is set.
QTableWidgetItem* Fixed(const QString& text, QColor colour = Qt::black) {
    auto* item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsEnabled);
    item->setForeground(colour);
    return item;
}

// Control names by loop index: bar k carries the number k + 1, while the paint boxes are numbered
// from 0 like their index.
constexpr const char* kTrackBars[] = {"TrackBar1", "TrackBar2", "TrackBar3", "TrackBar4", "TrackBar5"};
constexpr const char* kStaticTexts[] = {"StaticText1", "StaticText2", "StaticText3", "StaticText4", "StaticText5"};
constexpr const char* kPluses[] = {"Plus_1", "Plus_2", "Plus_3", "Plus_4", "Plus_5"};
constexpr const char* kMinuses[] = {"Minus_1", "Minus_2", "Minus_3", "Minus_4", "Minus_5"};
constexpr const char* kBoxes[] = {"PaintBox_0", "PaintBox_1", "PaintBox_2", "PaintBox_3",
                                  "PaintBox_4", "PaintBox_5", "PaintBox_6"};

}  // namespace

TForm_AddBiocenosePreference::TForm_AddBiocenosePreference(QWidget* parent) : QDialog(parent) {
    setObjectName("Form_AddBiocenosePreference");
    setWindowTitle(QString::fromUtf8("Дополнительные настройки анализа"));
    // The buttons are made before the pages because BuildBandPage uses Ok_Button as the receiver
    // of its slider connections.
    Ok_Button = ui::NamedButton(this, "Ok_Button", "Применить");
    Cancel_Button = ui::NamedButton(this, "Cancel_Button", "Отмена");
    Page_AddParam = ui::Named(new QTabWidget(this), "Page_AddParam");
    // The order of these calls fixes the page numbers used elsewhere: 0 values, 1 analysis type, 2
    // and 3 colour borders, 4 comments, 5 other.
    BuildValuePages();
    BuildBandPage();
    BuildOtherPage();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Page_AddParam);
    layout->addLayout(ui::ButtonRow(Ok_Button, Cancel_Button));
    resize(694, 466);
    // Connected after the tabs are added, so the page change caused by the first addTab does not
    // resize the dialog. The two colour pages are shorter than the rest.
    connect(Page_AddParam, &QTabWidget::currentChanged, this, [this](int page) {
        resize(width(), page == 2 || page == 3 ? 338 : 466);
    });
    connect(Ok_Button, &QPushButton::clicked, this, &TForm_AddBiocenosePreference::Ok_ButtonClick);
    connect(Cancel_Button, &QPushButton::clicked, this, &QDialog::reject);
    ui::LocalizeForm(this, MainForm().LanguageFile);
}

TForm_AddBiocenosePreference::~TForm_AddBiocenosePreference() = default;

void TForm_AddBiocenosePreference::BuildValuePages() {
    MainParam_Sheet = ui::Named(new QWidget, "MainParam_Sheet");
    auto* m = new QVBoxLayout(MainParam_Sheet);
    Grid = ui::Named(new QTableWidget(MainParam_Sheet), "Grid");
    Grid->setItemDelegate(new ui::KeyRuleDelegate(Grid, ui::ValueCellKey));
    m->addWidget(Grid);
    auto* delta = new QHBoxLayout;
    Edit_DeltaParam = ui::Named(new QSpinBox(MainParam_Sheet), "Edit_DeltaParam");
    Edit_DeltaParam->setRange(0, 100);
    Edit_DeltaParam->setValue(15);
    // The key rule needs a line edit, and the spin box's own editor is reached as its child.
    ui::SetEditKeyRule(Edit_DeltaParam->findChild<QLineEdit*>(), ui::DigitKey);
    delta->addWidget(ui::NamedLabel(MainParam_Sheet, "Label_Delta", "%, delta"));
    delta->addWidget(Edit_DeltaParam);
    delta->addStretch();
    m->addLayout(delta);
    connect(Grid, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        // Items set by code also emit itemChanged, hence the flag. Columns 0 and 1 hold the row
        // label and the target name, which are not stored from here.
        if (filling_ || item->column() < 2) return;
        // A text is stored at once (no number: 0) and shown again in its column's form.
        StoreValueCell(Settings, static_cast<std::size_t>(item->row()), item->column(), item->text().toStdString());
        // This replaces the row's items, including the one the signal passed in, so item must not
        // be used after this call.
        FillValueRow(item->row());
    });

    TypeAnalysis_Sheet = ui::Named(new QWidget, "TypeAnalysis_Sheet");
    Grid_TypeAnalysis = ui::Named(new QTableWidget(TypeAnalysis_Sheet), "Grid_TypeAnalysis");
    Grid_TypeAnalysis->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grid_TypeAnalysis->setMouseTracking(true);
    (new QVBoxLayout(TypeAnalysis_Sheet))->addWidget(Grid_TypeAnalysis);
    connect(Grid_TypeAnalysis, &QTableWidget::cellClicked, this, [this](int row, int column) {
        // Clicks on the label columns do nothing, nor do clicks in rows whose type is fixed by
        // their position in the group.
        if (column < 2 || TypeRowFixed(GroupPosition(Settings, static_cast<std::size_t>(row)))) return;
        // Columns 2, 3 and 4 stand for types 0, 1 and 2, so a click in column 3 stores 1. The type
        // is kept under the row's target number, not under the row number.
        Settings.TargetType[static_cast<std::size_t>(Row(row).Target())] = column - 2;
        FillTypeRow(row);
    });

    // Built here without a parent; BuildBandPage adds it later so that its tab comes after the
    // colour pages, and the tab widget then takes ownership.
    Comments_Sheet = ui::Named(new QWidget, "Comments_Sheet");
    auto* c = new QVBoxLayout(Comments_Sheet);
    Edit_Comments = ui::NamedButton(Comments_Sheet, "Edit_Comments", "...");
    Edit_Comments->setToolTip(QString::fromUtf8("Редактор комментариев"));
    auto* top = new QHBoxLayout;
    top->addStretch();
    top->addWidget(Edit_Comments);
    c->addLayout(top);
    Grid_Comments = ui::Named(new QTableWidget(Comments_Sheet), "Grid_Comments");
    Grid_Comments->setEditTriggers(QAbstractItemView::NoEditTriggers);
    c->addWidget(Grid_Comments);
    // One combo box serves the whole grid and is moved over the clicked cell. As a child of the
    // viewport it shares the coordinates that visualRect returns.
    Comments_Box = ui::Named(new QComboBox(Grid_Comments->viewport()), "Comments_Box");
    Comments_Box->setStyleSheet("QComboBox, QComboBox QAbstractItemView { background: rgb(255, 255, 164); }");
    Comments_Box->hide();
    connect(Grid_Comments, &QTableWidget::cellClicked, this, [this](int row, int column) {
        if (column != 2 || !TakesComment(GroupPosition(Settings, static_cast<std::size_t>(row)))) {
            Comments_Box->hide();
            return;
        }
        // Remembered for the activated handler, which receives the chosen item but not the row.
        commentRow_ = row;
        const QRect cell = Grid_Comments->visualRect(Grid_Comments->model()->index(row, 2));
        Comments_Box->setGeometry(cell);
        const int comment = Row(row).Comment;
        // A comment number outside the list selects nothing instead of a wrong entry.
        Comments_Box->setCurrentIndex(comment >= 0 && comment < Comments_Box->count() ? comment : -1);
        Comments_Box->show();
        Comments_Box->setFocus();
    });
    // activated comes from a user's choice and not from setCurrentIndex, so opening the box on a
    // row does not change that row's comment.
    connect(Comments_Box, QOverload<int>::of(&QComboBox::activated), this, [this](int item) {
        if (commentRow_ >= 0 && commentRow_ < static_cast<int>(Settings.Rows.size())) {
            Row(commentRow_).Comment = item;
            FillCommentRow(commentRow_);
        }
        Comments_Box->hide();
        Grid_Comments->setFocus();
    });
    connect(Edit_Comments, &QPushButton::clicked, this, &TForm_AddBiocenosePreference::Edit_CommentsClick);

    Page_AddParam->addTab(MainParam_Sheet, QString::fromUtf8("Параметры расчёта результата"));
    Page_AddParam->addTab(TypeAnalysis_Sheet, QString::fromUtf8("Тип анализа"));
}

void TForm_AddBiocenosePreference::BuildBandPage() {
    ColorBorder_TabSheet = ui::Named(new QWidget, "ColorBorder_TabSheet");
    ColorBorderLact_Sheet = ui::Named(new QWidget, "ColorBorderLact_Sheet");
    auto* g = new QGridLayout(ColorBorder_TabSheet);
    auto* lact = new QGridLayout(ColorBorderLact_Sheet);
    CommentsBox_Border = ui::Named(new QComboBox(ColorBorder_TabSheet), "CommentsBox_Border");
    RadioGroup_TypeAnalysis = ui::Named(new ui::RadioGroup(ColorBorder_TabSheet), "RadioGroup_TypeAnalysis");
    RadioGroup_TypeAnalysis->SetItems({QString::fromUtf8("Относительный анализ"), QString::fromUtf8("Абсолютный анализ"),
                                       QString::fromUtf8("Качественный анализ")});
    RadioGroup_TypeAnalysis->SetItemIndex(0);
    g->addWidget(CommentsBox_Border, 0, 0, 1, 4);
    g->addWidget(RadioGroup_TypeAnalysis, 0, 4, 4, 1);
    // Bars 0 to 2 go on the first colour page in rows 1 to 3, below the entry box; bars 3 and 4 go
    // on the second page in rows 0 and 1.
    for (int k = 0; k < 5; ++k) {
        QWidget* page = k < 3 ? ColorBorder_TabSheet : ColorBorderLact_Sheet;
        QGridLayout* grid = k < 3 ? g : lact;
        const int row = k < 3 ? 1 + k : k - 3;
        TrackBar[k] = ui::Named(new QSlider(Qt::Horizontal, page), kTrackBars[k]);
        TrackBar[k]->setRange(kRelativeMin, kRelativeMax);
        StaticText[k] = ui::NamedLabel(page, kStaticTexts[k], "-5.0");
        StaticText[k]->setMinimumWidth(110);
        Minus[k] = ui::NamedButton(page, kMinuses[k], "-");
        Plus[k] = ui::NamedButton(page, kPluses[k], "+");
        for (QPushButton* b : {Minus[k], Plus[k]}) {
            // Held down, a button steps every 200 ms after the first 200 ms.
            b->setMaximumWidth(28);
            b->setAutoRepeat(true);
            b->setAutoRepeatDelay(200);
            b->setAutoRepeatInterval(200);
        }
        grid->addWidget(Minus[k], row, 0);
        grid->addWidget(TrackBar[k], row, 1);
        grid->addWidget(Plus[k], row, 2);
        grid->addWidget(StaticText[k], row, 3);
        connect(TrackBar[k], &QSlider::valueChanged, this, [this, k](int position) {
            // bands_ is null until the first show, and ShowBars moves the sliders itself, so both
            // cases have to be kept out of the editor.
            if (filling_ || !bands_) return;
            bands_->SetBar(k, position);
            // The whole set is read back from the editor, ranges included, so the sliders show
            // what it accepted and not merely what was dragged.
            ShowBars();
        });
        // Takes the keyboard focus off the slider, so later arrow keys do not move the border.
        connect(TrackBar[k], &QSlider::sliderPressed, Ok_Button, [this] { Ok_Button->setFocus(); });
        // The step is made in the editor and not on the slider. With auto-repeat a held button
        // emits clicked again and again, one step each time.
        connect(Plus[k], &QPushButton::clicked, this, [this, k] {
            if (!bands_) return;
            bands_->PlusMinus(k, true);
            ShowBars();
        });
        connect(Minus[k], &QPushButton::clicked, this, [this, k] {
            if (!bands_) return;
            bands_->PlusMinus(k, false);
            ShowBars();
        });
    }
    auto* colours = new QGridLayout;
    for (int k = 0; k < 7; ++k) {
        QWidget* page = k < 4 ? ColorBorder_TabSheet : ColorBorderLact_Sheet;
        PaintBox[k] = new ui::ColourBox(page, kBoxes[k]);
        if (k < 4) {
            BoxLabel[k] = new QLabel(QString::number(k + 1) + ". ", page);
            colours->addWidget(BoxLabel[k], k, 0);
            colours->addWidget(PaintBox[k], k, 1);
        } else {
            // Boxes 4 to 6 land in rows 2 to 4, under the two bars of this page; box 6 gives 2 + 6
            // - 4 = 4.
            lact->addWidget(PaintBox[k], 2 + k - 4, 1);
        }
    }
    Label_Neg = ui::NamedLabel(ColorBorder_TabSheet, "Label_Neg", "Отрицательный");
    Label_Pos = ui::NamedLabel(ColorBorder_TabSheet, "Label_Pos", "Положительный");
    // The two labels stand beside boxes 0 and 1, the pair that ScaleChosen leaves visible for the
    // qualitative scale.
    colours->addWidget(Label_Neg, 0, 2);
    colours->addWidget(Label_Pos, 1, 2);
    g->addLayout(colours, 4, 0, 1, 4);
    g->setRowStretch(5, 1);
    connect(CommentsBox_Border, QOverload<int>::of(&QComboBox::activated), this, [this] { EntryChosen(); });
    connect(RadioGroup_TypeAnalysis, &ui::RadioGroup::Clicked, this, [this] { ScaleChosen(); });
    Page_AddParam->addTab(ColorBorder_TabSheet, QString::fromUtf8("Цветовые границы"));
    Page_AddParam->addTab(ColorBorderLact_Sheet, QString::fromUtf8("Цветовые границы Нормофлоры"));
    // A hidden tab keeps its index, so the pages added after it are still 4 and 5 and the size
    // rule in the constructor holds.
    Page_AddParam->setTabVisible(3, false);
    Page_AddParam->addTab(Comments_Sheet, QString::fromUtf8("Список комментариев"));
}

void TForm_AddBiocenosePreference::BuildOtherPage() {
    Other_Sheet = ui::Named(new QWidget, "Other_Sheet");
    auto* f = new QFormLayout(Other_Sheet);
    BM_RadioButton = ui::Named(new QRadioButton("BM", Other_Sheet), "BM_RadioButton");
    CBMO_RadioButton = ui::Named(new QRadioButton("CBMO", Other_Sheet), "CBMO_RadioButton");
    auto_CBMO = ui::NamedCheckBox(Other_Sheet, "auto_CBMO", "auto");
    auto* norm = new QHBoxLayout;
    norm->addWidget(BM_RadioButton);
    norm->addWidget(CBMO_RadioButton);
    norm->addWidget(auto_CBMO);
    f->addRow(ui::NamedLabel(Other_Sheet, "Label_Norm", "1. Нормировка результатов по:   "), norm);
    Edit_Validity = ui::Named(new QLineEdit(Other_Sheet), "Edit_Validity");
    Edit_Validity->setMaximumWidth(80);
    ui::SetEditKeyRule(Edit_Validity, ui::PointNumberKey);
    ui::NoContextMenu(Edit_Validity);
    f->addRow(ui::NamedLabel(Other_Sheet, "Label_Validity", "2. Factor to validity: "), Edit_Validity);
    Type_Analysis = ui::Named(new QComboBox(Other_Sheet), "Type_Analysis");
    Type_Analysis->addItems({"Velorin", "Marsilo"});
    Type_Marsilo = ui::Named(new QComboBox(Other_Sheet), "Type_Marsilo");
    Type_Marsilo->addItems({"dnk_1", "dnk_2"});
    auto* kit = new QHBoxLayout;
    kit->addWidget(Type_Analysis);
    kit->addWidget(Type_Marsilo);
    f->addRow(ui::NamedLabel(Other_Sheet, "Label_Kit", "3. Type of Analysis: "), kit);
    // The auto box has a meaning only with CBMO. Both radio buttons call this on clicked, which
    // setChecked does not emit, so showEvent sets the enabled state itself.
    auto cbmo = [this] { auto_CBMO->setEnabled(CBMO_RadioButton->isChecked()); };
    connect(BM_RadioButton, &QRadioButton::clicked, this, cbmo);
    connect(CBMO_RadioButton, &QRadioButton::clicked, this, cbmo);
    connect(Type_Analysis, QOverload<int>::of(&QComboBox::activated), this, [this] {
        // The kit takes effect in Settings immediately because the grids depend on it; the variant
        // beside it is read on OK.
        KitChanged();
        Cancel_Button->setFocus();
    });
    connect(Type_Marsilo, QOverload<int>::of(&QComboBox::activated), this, [this] { Cancel_Button->setFocus(); });
    Page_AddParam->addTab(Other_Sheet, QString::fromUtf8("Разное"));
}

void TForm_AddBiocenosePreference::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    ui::TakeInterfaceFont(this);
    // Has to exist before ScaleChosen below, which uses bands_ without a null check and binds the
    // paint boxes to the new editor's colours.
    bands_ = std::make_unique<ColourBandEditor>(Settings);
    Edit_DeltaParam->setValue(Settings.Delta);
    BM_RadioButton->setChecked(!Settings.Cbmo);
    CBMO_RadioButton->setChecked(Settings.Cbmo);
    auto_CBMO->setChecked(Settings.AutoCbmo);
    auto_CBMO->setEnabled(Settings.Cbmo);
    Edit_Validity->setText(Q(Settings.ValidityText));
    // The list has two items, so a stored 5 selects item 1. KitChanged below then writes the
    // selected index back to Settings.
    Type_Analysis->setCurrentIndex(std::clamp(Settings.KitItem, 0, 1));
    Type_Marsilo->setCurrentIndex(std::clamp(Settings.VariantItem, 0, 1));
    // The male kit's wording of the yeast comments in the Russian interface.
    if (Settings.MaleKit() && ID_Lang == 0)
        ReplaceYeastWording(Settings.Comments, ui::SettingsText(this, "Yeast_str", "").toStdString(),
                            ui::SettingsText(this, "Yeast_new_str", "").toStdString());
    // Filled after the yeast wording has been replaced, so both lists show the new text. They
    // follow the order of Settings.Comments, which makes an item index a comment number.
    Comments_Box->clear();
    CommentsBox_Border->clear();
    for (const auto& c : Settings.Comments) {
        Comments_Box->addItem(Q(c));
        CommentsBox_Border->addItem(Q(c));
    }
    // Setting the index in code does not emit activated, so EntryChosen does not run here, ahead
    // of Prepare.
    CommentsBox_Border->setCurrentIndex(0);
    const QString sample = ui::SettingsText(this, "Sample_str", "Образец");
    for (ui::ColourBox* box : PaintBox) box->SetText(sample);
    Label_Pos->setText(ui::SettingsText(nullptr, "PositiveResult_str", "Положительный"));
    Label_Neg->setText(ui::SettingsText(nullptr, "NegativeResult_str", "Отрицательный"));
    bands_->Prepare();
    // Must come before KitChanged, which colours the header item of column 5; that item does not
    // exist until the header labels are set here.
    FillGrids();
    KitChanged();
    ScaleChosen();
    bands_->Shown = true;
    ui::TakeFormCaption(this, true);
    if (Page_AddParam->currentIndex() == 0) Grid->setFocus();
}

void TForm_AddBiocenosePreference::FillGrids() {
    filling_ = true;
    const int rows = static_cast<int>(Settings.Rows.size());
    // clear removes the headers along with the cells, so the labels are set again on each fill.
    Grid->clear();
    Grid->setColumnCount(6);
    Grid->setHorizontalHeaderLabels({QString::fromUtf8("№"), QString(), "N_i", "E_i", "min_Result", "%_Flame"});
    Grid_TypeAnalysis->clear();
    Grid_TypeAnalysis->setColumnCount(5);
    const QString types = ui::SettingsText(this, "TypeAnalysis_str", "относит.\nабсолют.\nкачеств.");
    // The three headings come as one text with a line for each, in the order of types 0 to 2.
    // Missing lines are padded with empty ones so that heads[0] to heads[2] exist, and trimming
    // drops a stray carriage return.
    QStringList heads = types.split('\n');
    while (heads.size() < 3) heads << QString();
    Grid_TypeAnalysis->setHorizontalHeaderLabels({QString::fromUtf8("№"), QString(), heads[0].trimmed(), heads[1].trimmed(), heads[2].trimmed()});
    Grid_Comments->clear();
    Grid_Comments->setColumnCount(3);
    Grid_Comments->setHorizontalHeaderLabels({QString::fromUtf8("№"), QString(), QString::fromUtf8("Комментарий")});
    for (QTableWidget* g : {Grid, Grid_TypeAnalysis, Grid_Comments}) {
        g->verticalHeader()->hide();
        g->setRowCount(rows);
        g->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
        g->setColumnWidth(0, 50);
    }
    for (int c = 2; c < 6; ++c) Grid->setColumnWidth(c, 70);
    for (int c = 2; c < 5; ++c) Grid_TypeAnalysis->setColumnWidth(c, 60);
    Grid_Comments->setColumnWidth(1, 280);
    Grid_Comments->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
    for (int r = 0; r < rows; ++r) {
        FillValueRow(r);
        FillTypeRow(r);
        FillCommentRow(r);
    }
    filling_ = false;
}

void TForm_AddBiocenosePreference::FillValueRow(int row) {
    // The earlier state is restored instead of plain false, because FillGrids and KitChanged call
    // this from loops that hold the flag themselves.
    const bool was = filling_;
    filling_ = true;
    const BiocenoseRow& r = Row(row);
    const QIcon icon = ui::StatusPicture(ui::ChannelPictureIndex(r.Channel()));
    Grid->setItem(row, 0, Fixed(Q(BiocenoseRowLabel(r))));
    Grid->setItem(row, 1, Fixed(Q(ShownTargetName(r.Name, Settings.MaleKit()))));
    // Setting an icon on an item already in the table emits itemChanged, one of the signals the
    // flag silences.
    Grid->item(row, 1)->setIcon(icon);
    for (int c = 2; c < 6; ++c) {
        auto* cell = new QTableWidgetItem(Q(ValueCellText(Settings, static_cast<std::size_t>(row), c)));
        cell->setTextAlignment(Qt::AlignCenter);
        // The final percentage belongs to the male kit: silver and closed with the female kit.
        if (c == 5 && !Settings.MaleKit()) {
            // The value is still shown and stays in Settings; the cell merely stops taking edits.
            // KitChanged calls this method again, which reopens the column when the male kit is
            // chosen.
            cell->setFlags(Qt::ItemIsEnabled);
            cell->setBackground(QColor(Qt::lightGray));
        } else {
            cell->setBackground(QColor(255, 255, 225));
        }
        Grid->setItem(row, c, cell);
    }
    filling_ = was;
}

void TForm_AddBiocenosePreference::FillTypeRow(int row) {
    const BiocenoseRow& r = Row(row);
    const int position = GroupPosition(Settings, static_cast<std::size_t>(row));
    // A fixed row ignores the stored type: it shows a tick in the column its group position
    // dictates and dashes in the others.
    const bool fixed = TypeRowFixed(position);
    Grid_TypeAnalysis->setItem(row, 0, Fixed(Q(BiocenoseRowLabel(r))));
    Grid_TypeAnalysis->setItem(row, 1, Fixed(Q(ShownTargetName(r.Name, Settings.MaleKit())), fixed ? Qt::gray : Qt::black));
    Grid_TypeAnalysis->item(row, 1)->setIcon(ui::StatusPicture(ui::ChannelPictureIndex(r.Channel())));
    const int type = Settings.TargetType[static_cast<std::size_t>(r.Target())];
    for (int c = 2; c < 5; ++c) {
        QString text;
        // In a free row the filled circle stands in column type + 2, the reverse of the click
        // handler: type 1 marks column 3. A type outside 0 to 2 would leave three empty circles.
        if (fixed) text = MarkedTypeColumn(position) == c ? QString::fromUtf8("✔") : QStringLiteral("-");
        else text = type == c - 2 ? QString::fromUtf8("●") : QString::fromUtf8("○");
        auto* cell = Fixed(text, fixed ? Qt::gray : Qt::black);
        cell->setTextAlignment(Qt::AlignCenter);
        Grid_TypeAnalysis->setItem(row, c, cell);
    }
}

void TForm_AddBiocenosePreference::FillCommentRow(int row) {
    const BiocenoseRow& r = Row(row);
    // The same test that the click handler uses before it opens the combo box, so a grey name
    // marks a row where no comment can be chosen.
    const bool takes = TakesComment(GroupPosition(Settings, static_cast<std::size_t>(row)));
    Grid_Comments->setItem(row, 0, Fixed(Q(BiocenoseRowLabel(r))));
    Grid_Comments->setItem(row, 1, Fixed(Q(ShownTargetName(r.Name, Settings.MaleKit())), takes ? Qt::black : Qt::gray));
    Grid_Comments->item(row, 1)->setIcon(ui::StatusPicture(ui::ChannelPictureIndex(r.Channel())));
    Grid_Comments->setItem(row, 2, Fixed(Q(RowCommentText(Settings, static_cast<std::size_t>(row)))));
}

void TForm_AddBiocenosePreference::KitChanged() {
    // Stored first, because everything below asks Settings about the kit and not the combo box.
    Settings.KitItem = Type_Analysis->currentIndex();
    const bool male = Settings.MaleKit();
    Type_Marsilo->setVisible(male);
    auto_CBMO->setVisible(male);
    Grid->horizontalHeaderItem(5)->setForeground(male ? QColor(Qt::black) : QColor(Qt::gray));
    filling_ = true;
    // The shown target names and the state of the last value column depend on the kit, so each row
    // is drawn again in the three grids.
    for (int r = 0; r < static_cast<int>(Settings.Rows.size()); ++r) {
        FillValueRow(r);
        FillTypeRow(r);
        FillCommentRow(r);
    }
    filling_ = false;
}

void TForm_AddBiocenosePreference::ShowBars() {
    // Both setRange and setValue can emit valueChanged. Without the flag, a bar being refreshed
    // would be sent back to the editor as if the user had dragged it, while later bars still show
    // old positions.
    filling_ = true;
    for (int k = 0; k < 5; ++k) {
        // The range goes first, since a slider clamps a new value to the limits it has at that
        // moment.
        TrackBar[k]->setRange(bands_->Minimum(k), bands_->Maximum(k));
        TrackBar[k]->setValue(bands_->Position(k));
        StaticText[k]->setText(Q(bands_->Text(k)));
    }
    filling_ = false;
    // The colours do not pass through the sliders, so the boxes are asked to repaint separately.
    for (ui::ColourBox* box : PaintBox) box->update();
}

void TForm_AddBiocenosePreference::BindColours() {
    // The boxes are handed addresses, so this has to be called again whenever an entry or a scale
    // is chosen, before ShowBars requests the repaint.
    for (int k = 0; k < 7; ++k) PaintBox[k]->Bind(&bands_->Colour(k));
}

void TForm_AddBiocenosePreference::EntryChosen() {
    // The editor moves to the entry first; the colours and bar positions read afterwards are then
    // those of the new entry. The scale stays as it is.
    bands_->ChooseEntry(CommentsBox_Border->currentIndex());
    BindColours();
    ShowBars();
}

void TForm_AddBiocenosePreference::ScaleChosen() {
    // The radio items have to keep the order of the BandScale values. An index of -1, with nothing
    // chosen, becomes 0.
    const auto scale = static_cast<BandScale>(std::clamp(RadioGroup_TypeAnalysis->ItemIndex(), 0, 2));
    bands_->ChooseScale(scale);
    const bool relative = scale == BandScale::Relative, qualitative = scale == BandScale::Qualitative;
    for (int k = 0; k < 3; ++k) {
        // The relative scale shows three bars, the absolute scale two and the qualitative scale
        // none. Bars 3 and 4 on the other colour page are not touched.
        const bool shown = !qualitative && (k < 2 || relative);
        for (QWidget* w : std::initializer_list<QWidget*>{TrackBar[k], StaticText[k], Plus[k], Minus[k]}) w->setVisible(shown);
    }
    // Borders separate colours, so there is one box more than there are bars: 3 bars give 4 boxes
    // and 2 bars give 3. The qualitative scale has no border, just one colour each for negative
    // and positive.
    const int boxes = relative ? 4 : (qualitative ? 2 : 3);
    for (int k = 0; k < 4; ++k) {
        PaintBox[k]->setVisible(k < boxes);
        BoxLabel[k]->setVisible(k < boxes);
    }
    Label_Neg->setVisible(qualitative);
    Label_Pos->setVisible(qualitative);
    BindColours();
    ShowBars();
}

void TForm_AddBiocenosePreference::Edit_CommentsClick() {
    std::vector<int> comments;
    // One number per row in row order, so the renumbered list can be matched to the rows by index
    // afterwards.
    for (const BiocenoseRow& r : Settings.Rows) comments.push_back(r.Comment);
    TForm_EditComments editor(this, Settings.Comments, comments);
    // When RunCommentsEditor is set, it runs in place of the modal dialog and its result is
    // treated the same way.
    const int result = RunCommentsEditor ? RunCommentsEditor(editor) : editor.exec();
    if (result == QDialog::Accepted) {
        Settings.Comments = editor.Editor().Entries();
        const std::vector<int> renumbered = editor.Editor().TargetComments();
        // Editing the list can shift positions, so the rows take the editor's new numbers together
        // with the new entries; otherwise a row could point at a different comment.
        for (std::size_t i = 0; i < Settings.Rows.size() && i < renumbered.size(); ++i) Settings.Rows[i].Comment = renumbered[i];
        Comments_Box->clear();
        CommentsBox_Border->clear();
        for (const auto& c : Settings.Comments) {
            Comments_Box->addItem(Q(c));
            CommentsBox_Border->addItem(Q(c));
        }
        // The list may have become shorter: with entry 4 selected and 3 comments left, the last
        // one, index 2, is selected.
        CommentsBox_Border->setCurrentIndex(std::min(bands_->Entry(), CommentsBox_Border->count() - 1));
    }
    for (int r = 0; r < static_cast<int>(Settings.Rows.size()); ++r) FillCommentRow(r);
    Grid_Comments->setFocus();
}

void TForm_AddBiocenosePreference::Ok_ButtonClick() {
    const QString question = ui::SettingsText(this, "Attention_Check_str", "Сохранить изменения настроек?");
    bool yes = false;
    // AskApply, when set, answers the question in place of the message box.
    if (AskApply) {
        yes = AskApply(question);
    } else {
        QMessageBox box(QMessageBox::Warning, ui::SettingsText(nullptr, "Attention_str", "Внимание!"), question,
                        QMessageBox::Yes | QMessageBox::No, this);
        // No is the default, so pressing Enter without reading does not apply the changes.
        box.setDefaultButton(QMessageBox::No);
        yes = box.exec() == QMessageBox::Yes;
    }
    // A refusal leaves the dialog open with the edits still in it.
    if (!yes) return;
    // These fields are gathered here because their controls do not write to Settings while they
    // are being edited, apart from the kit, which KitChanged has already stored.
    Settings.Delta = Edit_DeltaParam->value();
    Settings.Cbmo = CBMO_RadioButton->isChecked();
    Settings.AutoCbmo = auto_CBMO->isChecked();
    Settings.ValidityText = Edit_Validity->text().toStdString();
    Settings.KitItem = Type_Analysis->currentIndex();
    Settings.VariantItem = Type_Marsilo->currentIndex();
    // Works on a copy, so the dialog's Tag goes into what ApplyBiocenose receives while the Target
    // member keeps its own.
    FamilyTarget target = Target;
    target.Tag = Tag;
    ApplyBiocenose(Settings, target);
    accept();
}

}  // namespace lumora
