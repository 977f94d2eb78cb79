/*
 * Edits the scale of one chart's axes through a pointer to that chart's record. Each show event
 * loads the record's flags and the displayed bounds into the controls, so edits abandoned earlier
 * do not come back. Clicks on the check boxes go through UpdateScaleControls, which works out
 * which fields may be edited. Confirming writes all values to the record in one go and sets
 * applied_, which exec turns into its return value. The record belongs to the caller and must
 * outlive the dialog's use of it.
 */
#include "workspace/ui/scale_form.h"

#include <QFrame>
#include <QGridLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimer>

#include "platform/ui/qt_text.h"
#include "shell/language_file.h"
#include "shell/main_state.h"
#include "shell/preferences.h"
#include "shell/ui/localize_form.h"
#include "workspace/axis_scale.h"

namespace lumora {

TScale_Form::TScale_Form(QWidget* parent, std::optional<ScaleFormTarget> target, int tag) : QDialog(parent), target_(target) {
    setObjectName("TScale_Form");
    setTag(tag);
    setWindowTitle(U("Масштаб осей"));
    setWindowFlags(Qt::Tool | Qt::WindowCloseButtonHint);
    auto* grid = new QGridLayout(this);
    // The pointers come in by reference because the lambda fills the members themselves. Grid rows
    // 2 and 3 are left free for Log_Y and the separator.
    const auto row = [&](int r, QLabel*& label, const char* labelName, const char* caption, QCheckBox*& box, const char* boxName,
                         QLineEdit*& edit, const char* editName) {
        label = new QLabel(U(caption), this);
        label->setObjectName(labelName);
        box = new QCheckBox(U("авто"), this);
        box->setObjectName(boxName);
        box->setFocusPolicy(Qt::NoFocus);
        edit = new QLineEdit("0", this);
        edit->setObjectName(editName);
        edit->setFocusPolicy(Qt::ClickFocus);
        edit->installEventFilter(this);
        grid->addWidget(label, r, 0);
        grid->addWidget(box, r, 1);
        grid->addWidget(edit, r, 2);
        // Qt emits clicked for user actions but not for setChecked, so UpdateScaleControls can set
        // the boxes without calling itself again.
        connect(box, &QCheckBox::clicked, this, &TScale_Form::UpdateScaleControls);
    };
    row(0, Label4, "Label4", "Минимальное значение Y :", AutoScale_Ymin, "AutoScale_Ymin", Edit_Ymin, "Edit_Ymin");
    row(1, Label3, "Label3", "Максимальное значение Y :", AutoScale_Ymax, "AutoScale_Ymax", Edit_Ymax, "Edit_Ymax");
    Log_Y = new QCheckBox(U("Логарифмическая ось Y"), this);
    Log_Y->setObjectName("Log_Y");
    Log_Y->setFocusPolicy(Qt::NoFocus);
    connect(Log_Y, &QCheckBox::clicked, this, &TScale_Form::UpdateScaleControls);
    grid->addWidget(Log_Y, 2, 0, 1, 3);
    auto* bevel = new QFrame(this);
    bevel->setObjectName("Bevel1");
    bevel->setFrameShape(QFrame::HLine);
    grid->addWidget(bevel, 3, 0, 1, 3);
    row(4, Label2, "Label2", "Минимальное значение X :", AutoScale_Xmin, "AutoScale_Xmin", Edit_Xmin, "Edit_Xmin");
    row(5, Label1, "Label1", "Максимальное значение X :", AutoScale_Xmax, "AutoScale_Xmax", Edit_Xmax, "Edit_Xmax");
    Ok_Button = new QPushButton(U("Применить"), this);
    Ok_Button->setObjectName("Ok_Button");
    Ok_Button->setFocusPolicy(Qt::NoFocus);
    // Push buttons in a QDialog are auto-default unless told otherwise, and Enter in a number
    // field would then press one of them.
    Ok_Button->setAutoDefault(false);
    Cancel_Button = new QPushButton(U("Отмена"), this);
    Cancel_Button->setObjectName("Cancel_Button");
    Cancel_Button->setFocusPolicy(Qt::NoFocus);
    Cancel_Button->setAutoDefault(false);
    grid->addWidget(Ok_Button, 6, 1);
    grid->addWidget(Cancel_Button, 6, 2);
    connect(Ok_Button, &QPushButton::clicked, this, &TScale_Form::Ok_ButtonClick);
    connect(Cancel_Button, &QPushButton::clicked, this, &QDialog::close);
    ui::LocalizeForm(this, MainForm().LanguageFile);
}

// The tag is kept as a dynamic property and read afresh at each use, so a change takes full effect
// at the next FormShow.
void TScale_Form::setTag(int tag) { setProperty("tag", tag); }

int TScale_Form::Tag() const { return property("tag").toInt(); }

// The result of QDialog::exec is ignored: Ok_ButtonClick leaves through close(), which Qt treats
// as a rejection, so only applied_ tells the two endings apart. Without a record it returns 2 and
// no window opens.
int TScale_Form::exec() {
    applied_ = false;
    if (!target_ || !target_->Record) return 2;
    QDialog::exec();
    return applied_ ? 1 : 2;
}

void TScale_Form::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    FormShow();
}

void TScale_Form::FormShow() {
    if (!Font_Name.empty()) {
        QFont f = font();
        f.setFamily(QString::fromStdString(Font_Name));
        setFont(f);
    }
    if (ID_Lang != 0) {
        const std::string caption = GetMessageText(std::string_view("TScale_Form"), "Form_Caption", MainForm().LanguageFile);
        if (!caption.empty()) setWindowTitle(QString::fromStdString(caption));
    }
    applied_ = false;
    if (!target_ || !target_->Record) {
        // The zero timer puts the close off until the event loop runs again, after the show event
        // has been handled.
        QTimer::singleShot(0, this, &QDialog::close);
        return;
    }
    // For tag 1 all X controls are greyed out here, and UpdateScaleControls must skip the X fields
    // for the same tag or it would enable them again.
    const bool temperature = Tag() == 1;
    for (QWidget* w : std::initializer_list<QWidget*>{Label1, Label2, AutoScale_Xmin, AutoScale_Xmax, Edit_Xmin, Edit_Xmax})
        w->setEnabled(!temperature);
    const ChartScale& s = *target_->Record;
    AutoScale_Xmin->setChecked(s.AutoXMin);
    AutoScale_Xmax->setChecked(s.AutoXMax);
    AutoScale_Ymin->setChecked(s.AutoYMin);
    AutoScale_Ymax->setChecked(s.AutoYMax);
    // The texts come from the bounds on display, not from the record's stored numbers, so under
    // automatic scaling the user starts from what the chart shows.
    Edit_Xmax->setText(QString::fromStdString(ScaleBoundText(target_->Bottom.Max)));
    Edit_Xmin->setText(QString::fromStdString(ScaleBoundText(target_->Bottom.Min)));
    Edit_Ymax->setText(QString::fromStdString(ScaleBoundText(target_->Left.Max)));
    Edit_Ymin->setText(QString::fromStdString(ScaleBoundText(target_->Left.Min)));
    Log_Y->setChecked(s.LogY);
    // The setChecked calls above emit no clicked signal, so the enabled states have to be derived
    // explicitly.
    UpdateScaleControls();
}

// Derives the enabled states from the check boxes. With Log_Y on, both Y boxes become checked and
// locked and both Y fields are disabled; turning Log_Y off unlocks the boxes but leaves them
// checked.
void TScale_Form::UpdateScaleControls() {
    if (Log_Y->isChecked()) {
        AutoScale_Ymin->setChecked(true);
        AutoScale_Ymax->setChecked(true);
    }
    if (Tag() != 1) {
        Edit_Xmin->setEnabled(!AutoScale_Xmin->isChecked());
        Edit_Xmax->setEnabled(!AutoScale_Xmax->isChecked());
    }
    Edit_Ymin->setEnabled(!AutoScale_Ymin->isChecked());
    Edit_Ymax->setEnabled(!AutoScale_Ymax->isChecked());
    // A logarithmic value axis always scales by itself.
    AutoScale_Ymin->setEnabled(!Log_Y->isChecked());
    AutoScale_Ymax->setEnabled(!Log_Y->isChecked());
}

void TScale_Form::Ok_ButtonClick() {
    if (!target_ || !target_->Record) return;
    ChartScale& s = *target_->Record;
    const auto read = [](const QLineEdit* edit, int& field) {
        // A text that yields no number leaves the record's former value in place, while the other
        // fields are still stored.
        if (const auto v = ReadScaleBound(edit->text().toStdString())) field = *v;
    };
    read(Edit_Xmax, s.XMax);
    read(Edit_Xmin, s.XMin);
    read(Edit_Ymin, s.YMin);
    read(Edit_Ymax, s.YMax);
    s.AutoXMin = AutoScale_Xmin->isChecked();
    s.AutoXMax = AutoScale_Xmax->isChecked();
    s.AutoYMin = AutoScale_Ymin->isChecked();
    s.AutoYMax = AutoScale_Ymax->isChecked();
    if (Log_Y->isEnabled()) s.LogY = Log_Y->isChecked();
    // Must be set before close(), because exec reads it as soon as its event loop ends.
    applied_ = true;
    close();
}

// Screens key presses of the four number fields. Returning true swallows the key, and returning
// false lets the field handle it.
bool TScale_Form::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && qobject_cast<QLineEdit*>(watched)) {
        auto* key = static_cast<QKeyEvent*>(event);
        const int k = key->key();
        if (k == Qt::Key_Left || k == Qt::Key_Right || k == Qt::Key_Delete || k == Qt::Key_Home || k == Qt::Key_End) return false;
        const QString text = key->text();
        // The value stays 0 for a key without text, and toLatin1 also gives 0 for a character
        // outside Latin-1, such as a Cyrillic letter. ScaleEditKeyAccepted then decides on that 0.
        char c = 0;
        if (k == Qt::Key_Backspace) c = '\b';
        else if (k == Qt::Key_Return || k == Qt::Key_Enter) c = '\r';
        else if (!text.isEmpty()) c = text.at(0).toLatin1();
        if (!ScaleEditKeyAccepted(c)) return true;
        // Enter confirms nothing by itself: the dialog has no default button.
        if (c == '\r') return true;
    }
    return QDialog::eventFilter(watched, event);
}

// A disabled field does not take the mouse press, so Qt passes it on to the dialog. Comparing the
// position with the field's geometry lets a click on a locked field switch its automatic scaling
// off and make it editable.
void TScale_Form::mousePressEvent(QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    const auto inside = [&p](const QWidget* w) {
        const QRect r = w->geometry();
        // The comparisons are strict, so border pixels do not count: a field with left 100 and
        // width 50 reacts from x 101 to 148.
        return p.x() > r.left() && p.x() < r.right() && p.y() > r.top() && p.y() < r.bottom();
    };
    const auto unlock = [this](QCheckBox* box) {
        // Under a logarithmic Y axis the Y boxes are disabled, and a click must not unlock their
        // fields.
        if (!box->isEnabled()) return;
        box->setChecked(false);
        UpdateScaleControls();
    };
    if (inside(Edit_Ymin)) unlock(AutoScale_Ymin);
    else if (inside(Edit_Ymax)) unlock(AutoScale_Ymax);
    else if (Tag() != 1 && inside(Edit_Xmin)) unlock(AutoScale_Xmin);
    else if (Tag() != 1 && inside(Edit_Xmax)) unlock(AutoScale_Xmax);
    QDialog::mousePressEvent(event);
}

}  // namespace lumora
