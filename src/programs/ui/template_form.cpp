/*
 * Lets the user pick a ready-made amplification program from a grid of thumbnails and writes its
 * lines to blockCode_. The constructor builds the widgets and loads two parallel lists, pictures
 * for the cell painter and program texts for the Apply button, both indexed by TemplateNumber. The
 * two check boxes alter the pictures at once, but reach the program text only when Apply builds
 * it. The accepted_ flag, cleared on show and set by Apply, alone decides the dialog's result.
 */
#include "programs/ui/template_form.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include "platform/ui/qt_text.h"
#include "programs/program_templates.h"
#include "shell/language_file.h"
#include "shell/main_state.h"
#include "shell/preferences.h"
#include "shell/ui/localize_form.h"

namespace lumora::ui {

namespace {

constexpr int kCellWidth = 130;
constexpr int kCellHeight = 110;

}  // namespace

// Template_GridDrawCell: the background by selection and row, the bars of each block, the
// brackets and "x" of repeated blocks.
class TemplateCellPainter : public QStyledItemDelegate {
public:
    // The form is also the QObject parent, so it deletes the painter and form_ stays valid while
    // cells are painted.
    TemplateCellPainter(TTemplate_Form* form) : QStyledItemDelegate(form), form_(form) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const QRect cell = option.rect;
        const bool selected = option.state & QStyle::State_Selected;
        const int row = index.row();
        const int column = index.column();
        // Selection wins over the row colour; the grey marks the last row, which offers no
        // template.
        QColor background = selected ? QColor(128, 128, 255) : row == kTemplateRows - 1 ? QColor(192, 192, 192)
                                                                                         : form_->palette().toolTipBase().color();
        painter->save();
        painter->fillRect(cell, background);
        painter->setPen(Qt::black);
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(cell.adjusted(1, 1, -2, -2));
        // The cast to an unsigned type turns a negative number into a huge one, so the single
        // bound check below covers both ends. A cell without a picture keeps just its background
        // and border.
        const auto number = static_cast<std::size_t>(TemplateNumber(column, row));
        if (number < form_->pictures_.size()) {
            const auto picture = LayoutTemplatePicture(form_->pictures_[number], cell.width(), cell.height(),
                                                       form_->Holding->isChecked());
            const QColor bar = selected ? Qt::white : Qt::black;
            for (const auto& b : picture.Bars) {
                // A QRect built from two points includes both corners, while Right and Bottom lie
                // just outside the bar, hence the - 1. Left 10 and Right 20 fill columns 10 to 19.
                painter->fillRect(QRect(QPoint(cell.left() + b.Left, cell.top() + b.Top),
                                        QPoint(cell.left() + b.Right - 1, cell.top() + b.Bottom - 1)),
                                  b.StorageBar ? QColor(Qt::blue) : bar);
            }
            painter->setPen(bar);
            QFont font = painter->font();
            for (const auto& k : picture.Brackets) {
                // Four points make three strokes and leave the left side open, so the shape reads
                // as a closing bracket around the repeated part.
                const QPoint points[] = {{cell.left() + k.X1, cell.top() + k.Top}, {cell.left() + k.X2, cell.top() + k.Top},
                                         {cell.left() + k.X2, cell.top() + k.Bottom},
                                         {cell.left() + k.X1 - 1, cell.top() + k.Bottom}};
                painter->drawPolyline(points, 4);
                const int fontHeight = QFontMetrics(font).height();
                // The text is placed by its baseline, so it is lowered by about a third of the
                // font height to centre the letter on MiddleY: a height of 20 gives 12 / 2 = 6
                // pixels.
                painter->drawText(cell.left() + k.LetterX, cell.top() + k.MiddleY + static_cast<int>(0.6 * fontHeight) / 2,
                                  "x");
            }
        }
        painter->restore();
    }

private:
    TTemplate_Form* form_;
};

TTemplate_Form::TTemplate_Form(std::vector<std::string>& blockCode, QWidget* parent)
    : QDialog(parent), blockCode_(blockCode) {
    setObjectName("Template_Form");
    setWindowTitle(U("Шаблон программы амплификации"));
    Template_Grid = new QTableWidget(kTemplateRows, kTemplateColumns, this);
    Template_Grid->setObjectName("Template_Grid");
    Template_Grid->horizontalHeader()->hide();
    Template_Grid->verticalHeader()->hide();
    Template_Grid->setSelectionMode(QAbstractItemView::SingleSelection);
    Template_Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Template_Grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Template_Grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The painter reads pictures_ and Holding, which are filled in further down; that works
    // because cells are first painted when the dialog is shown, after the constructor.
    Template_Grid->setItemDelegate(new TemplateCellPainter(this));
    for (int r = 0; r < kTemplateRows; ++r) {
        Template_Grid->setRowHeight(r, kCellHeight);
        for (int c = 0; c < kTemplateColumns; ++c) {
            auto* item = new QTableWidgetItem;
            // Cells of the bottom row hold no template and cannot be chosen.
            item->setFlags(TemplateCellSelectable(c, r) ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags);
            // The table takes ownership of the item.
            Template_Grid->setItem(r, c, item);
        }
    }
    for (int c = 0; c < kTemplateColumns; ++c) Template_Grid->setColumnWidth(c, kCellWidth);
    const int frame = 2 * Template_Grid->frameWidth();
    // The scroll bars are off, so the grid must fit all cells exactly; the frame takes its width
    // on both sides, which adds 2 pixels for a frame width of 1.
    Template_Grid->setFixedSize(kTemplateColumns * kCellWidth + frame, kTemplateRows * kCellHeight + frame);
    // In single-selection mode this also selects the first cell, so Apply has a choice from the
    // start.
    Template_Grid->setCurrentCell(0, 0);

    Heating = new QCheckBox(U("Предварительный прогрев"), this);
    Heating->setObjectName("Heating");
    Holding = new QCheckBox(U("Режим хранения"), this);
    Holding->setObjectName("Holding");
    Apply_Button = new QPushButton(U("Применить"), this);
    Apply_Button->setObjectName("Apply_Button");
    Cancel_Button = new QPushButton(U("Отмена"), this);
    Cancel_Button->setObjectName("Cancel_Button");
    Preference_Button = new QPushButton(U("Настроить"), this);
    Preference_Button->setObjectName("Preference_Button");
    Preference_Button->setEnabled(false);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Template_Grid);
    auto* options = new QHBoxLayout;
    options->addWidget(Heating);
    options->addWidget(Holding);
    options->addStretch();
    layout->addLayout(options);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(Preference_Button);
    buttons->addStretch();
    buttons->addWidget(Apply_Button);
    buttons->addWidget(Cancel_Button);
    layout->addLayout(buttons);

    // clicked fires for the user's clicks but not for setChecked, so code that sets a box must
    // also call its handler to bring the pictures up to date.
    connect(Heating, &QCheckBox::clicked, this, &TTemplate_Form::HeatingClick);
    connect(Holding, &QCheckBox::clicked, this, &TTemplate_Form::HoldingClick);
    connect(Apply_Button, &QPushButton::clicked, this, &TTemplate_Form::Apply_ButtonClick);
    connect(Cancel_Button, &QPushButton::clicked, this, &TTemplate_Form::Cancel_ButtonClick);
    // A double click goes through the button, so it takes the same path as Apply and does nothing
    // while the button is disabled.
    connect(Template_Grid, &QTableWidget::cellDoubleClicked, this, [this] { Apply_Button->click(); });

    ui::LocalizeForm(this, MainForm().LanguageFile);
    // Just the font family is replaced, so sizes and styles stay; an empty name keeps the default
    // fonts.
    if (!Font_Name.empty()) {
        for (QWidget* w : std::initializer_list<QWidget*>{Heating, Holding, Cancel_Button, Apply_Button, Preference_Button}) {
            QFont font = w->font();
            font.setFamily(QString::fromStdString(Font_Name));
            w->setFont(font);
        }
    }
    // Built afresh for each dialog, so no option marks of an earlier use remain.
    pictures_ = TemplatePictureTexts();
    // Must keep the order of pictures_: the same template number selects the thumbnail and the
    // program behind it.
    programs_ = TemplateProgramTexts();
}

void TTemplate_Form::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Cleared on each show, so a dialog used again does not report the acceptance of its previous
    // run.
    accepted_ = false;
    FormShow();
}

void TTemplate_Form::FormShow() {
    const auto& file = MainForm().LanguageFile;
    // With ID_Lang 0 or no language file, the caption stays as it was.
    if (ID_Lang != 0 && LanguageFileExists(file)) setWindowTitle(ui::GetMessageText(this, "Form_Caption", file));
}

// The pictures are not model data, so the view does not notice the change and has to be told to
// repaint. programs_ is left alone; the box is read again on Apply. Moving the focus lets the
// keyboard confirm right away.
void TTemplate_Form::HeatingClick() {
    ApplyPreHeatingToPictures(pictures_, Heating->isChecked());
    Template_Grid->viewport()->update();
    Apply_Button->setFocus();
}

// Works as HeatingClick does, but the painter also reads this box directly when it lays out a
// cell.
void TTemplate_Form::HoldingClick() {
    ApplyStorageToPictures(pictures_, Holding->isChecked());
    Template_Grid->viewport()->update();
    Apply_Button->setFocus();
}

void TTemplate_Form::Apply_ButtonClick() {
    const auto selected = Template_Grid->selectedRanges();
    // Without a selected range, the current cell is used instead.
    const int column = selected.isEmpty() ? Template_Grid->currentColumn() : selected.front().leftColumn();
    const int row = selected.isEmpty() ? Template_Grid->currentRow() : selected.front().topRow();
    std::vector<std::string> lines;
    // The check comes before programs_ is indexed. For a cell without a template the lines stay
    // empty, and blockCode_ is emptied too.
    if (TemplateCellSelectable(column, row))
        lines = TemplateProgram(programs_[static_cast<std::size_t>(TemplateNumber(column, row))], Heating->isChecked(),
                                Holding->isChecked());
    blockCode_ = lines;
    // Has to be set before done, which ignores the code passed to it and looks at this flag.
    accepted_ = true;
    done(QDialog::Accepted);
}

void TTemplate_Form::Cancel_ButtonClick() { done(QDialog::Rejected); }

// QDialog's accept and reject both end here, including Escape and the window's close button. The
// result is Accepted just when Apply has run since the last show, whatever code the caller passes.
void TTemplate_Form::done(int) { QDialog::done(accepted_ ? QDialog::Accepted : QDialog::Rejected); }

}  // namespace lumora::ui
