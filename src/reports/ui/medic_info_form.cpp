/*
 * Builds the dialog's widgets in code and moves text between them and State. The first show runs
 * FormShow, which loads State from the calling report and fills both pages. After that, typing
 * goes straight into State for the current sample, so stepping to another sample needs no separate
 * save. The laboratory page is read from its widgets only in OkClick, which passes it to
 * State.Confirm.
 */
#include "reports/ui/medic_info_form.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPixmap>
#include <QVBoxLayout>

#include "platform/ui/qt_text.h"
#include "shell/language_file.h"
#include "shell/preferences.h"
#include "shell/ui/localize_form.h"

namespace lumora {

TForm_MedicInfo::TForm_MedicInfo(PatientReport& caller, QWidget* parent) : QDialog(parent), caller_(caller) {
    setObjectName("Form_MedicInfo");
    setWindowTitle(U("Информационные поля"));
    auto* layout = new QVBoxLayout(this);
    Page_Info = new QTabWidget(this);
    Page_Info->setObjectName("Page_Info");
    layout->addWidget(Page_Info, 1);

    Info_Sample = new QWidget(Page_Info);
    Info_Sample->setObjectName("Info_Sample");
    Page_Info->addTab(Info_Sample, U("Информационные поля отчёта"));
    auto* sampleLayout = new QVBoxLayout(Info_Sample);
    List_Info = new QGroupBox("List_Info", Info_Sample);
    List_Info->setObjectName("List_Info");
    sampleLayout->addWidget(List_Info);
    auto* grid = new QGridLayout(List_Info);
    Up = new QToolButton(List_Info);
    Up->setObjectName("Up");
    Up->setArrowType(Qt::UpArrow);
    Down = new QToolButton(List_Info);
    Down->setObjectName("Down");
    Down->setArrowType(Qt::DownArrow);
    Down->setProperty("Tag", 1);
    auto* steps = new QHBoxLayout;
    steps->addWidget(Up);
    steps->addWidget(Down);
    steps->addStretch();
    grid->addLayout(steps, 0, 0, 1, 2);
    static const char* const names[8] = {"Edit_Date", "Edit_Tube", "Edit_FIO", "Edit_Sex",
                                         "Edit_Age", "Edit_Organization", "Edit_Physician", "Edit_Note"};
    static const char* const labels[8] = {"Дата", "N пробирки", "Ф.И.О.  пациента", "Пол", "Возраст", "Организация", "Врач", "Примечание"};
    // The tag is at once the slot in Edits, the widget's Tag property and the field number given
    // to MedicInfoField and SetField. Grid row 0 holds the step buttons, so tag 0 sits in row 1
    // and tag 7 in row 8, just above the conclusion in row 9.
    for (int tag = 0; tag < 8; ++tag) {
        auto* label = new QLabel(U(labels[tag]), List_Info);
        label->setObjectName(QString("Label_") + names[tag]);
        QLineEdit*& edit = Edits[static_cast<std::size_t>(tag)];
        edit = new QLineEdit(List_Info);
        edit->setObjectName(names[tag]);
        edit->setProperty("Tag", tag);
        edit->setStyleSheet("background-color: #FFFFE1;");
        edit->installEventFilter(this);
        grid->addWidget(label, tag + 1, 0);
        grid->addWidget(edit, tag + 1, 1);
        connect(edit, &QLineEdit::textEdited, this, [this, tag] { Edit_Change(tag); });
    }
    auto* resultLabel = new QLabel(U("Заключение "), List_Info);
    resultLabel->setObjectName("Label_Edit_Result");
    Edit_Result = new QPlainTextEdit(List_Info);
    Edit_Result->setObjectName("Edit_Result");
    Edit_Result->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Edit_Result->installEventFilter(this);
    grid->addWidget(resultLabel, 9, 0, Qt::AlignTop);
    grid->addWidget(Edit_Result, 9, 1);

    Info_Lab = new QWidget(Page_Info);
    Info_Lab->setObjectName("Info_Lab");
    Page_Info->addTab(Info_Lab, U("Информация о лабораториии"));
    auto* labLayout = new QVBoxLayout(Info_Lab);
    auto* researchLabel = new QLabel(U(" Название исследования"), Info_Lab);
    researchLabel->setObjectName("Label_NameResearch");
    Edit_NameResearch = new QLineEdit(Info_Lab);
    Edit_NameResearch->setObjectName("Edit_NameResearch");
    // Hidden but still in use: FormShow fills this field and OkClick reads it back, so the
    // research name passes through the dialog unchanged.
    researchLabel->hide();
    Edit_NameResearch->hide();
    labLayout->addWidget(researchLabel);
    labLayout->addWidget(Edit_NameResearch);
    auto* aboutLabel = new QLabel(U(" Информация о лаборатории"), Info_Lab);
    aboutLabel->setObjectName("Label_About_Lab");
    labLayout->addWidget(aboutLabel);
    About_Lab = new QPlainTextEdit(Info_Lab);
    About_Lab->setObjectName("About_Lab");
    labLayout->addWidget(About_Lab, 1);
    auto* logoRow = new QHBoxLayout;
    Logotype = new QCheckBox(U("Логотип"), Info_Lab);
    Logotype->setObjectName("Logotype");
    Open_Logotype = new QToolButton(Info_Lab);
    Open_Logotype->setObjectName("Open_Logotype");
    Open_Logotype->setText("...");
    Open_Logotype->setEnabled(false);
    Edit_FnLogo = new QLabel(Info_Lab);
    Edit_FnLogo->setObjectName("Edit_FnLogo");
    Edit_FnLogo->setMinimumWidth(200);
    logoRow->addWidget(Logotype);
    logoRow->addWidget(Open_Logotype);
    logoRow->addWidget(Edit_FnLogo, 1);
    labLayout->addLayout(logoRow);
    Image1 = new QLabel(Info_Lab);
    Image1->setObjectName("Image1");
    Image1->setAlignment(Qt::AlignCenter);
    Image1->setFixedSize(180, 120);
    labLayout->addWidget(Image1, 0, Qt::AlignCenter);
    OpenPictureDialog1 = new ui::FileDialogComponent(this);
    OpenPictureDialog1->setObjectName("OpenPictureDialog1");
    OpenPictureDialog1->SetTitle(U("Выбрать логотип"));
    OpenPictureDialog1->SetFilter("Bitmaps (*.bmp)|*.bmp|JPEG Image (*.jpg;*jpeg)|*.jpg;*.jpeg|PNG Image (*.png)|*.png");

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    Ok = new QPushButton("Ok", this);
    Ok->setObjectName("Ok");
    Cancel = new QPushButton(U("Отмена"), this);
    Cancel->setObjectName("Cancel");
    buttons->addWidget(Ok);
    buttons->addWidget(Cancel);
    layout->addLayout(buttons);

    connect(Up, &QToolButton::clicked, this, [this] { UpDownClick(0); });
    connect(Down, &QToolButton::clicked, this, [this] { UpDownClick(1); });
    // Unlike textEdited above, textChanged also fires when ShowSample fills the box with
    // setPlainText, so Edit_ResultChange has to check showing_.
    connect(Edit_Result, &QPlainTextEdit::textChanged, this, [this] { Edit_ResultChange(); });
    connect(Logotype, &QCheckBox::clicked, this, [this] { LogotypeClick(); });
    connect(Open_Logotype, &QToolButton::clicked, this, [this] { Open_LogotypeClick(); });
    connect(Ok, &QPushButton::clicked, this, [this] { OkClick(); });
    connect(Cancel, &QPushButton::clicked, this, &QDialog::reject);
    ChooseLogoFile = [this](const ui::FileDialogComponent& dialog) {
        return QFileDialog::getOpenFileName(this, dialog.Title(), dialog.InitialDir(), ui::ToQtFileFilter(dialog.Filter()));
    };
    ui::LocalizeForm(this, caller_.Source.LanguageFile);
    resize(560, 520);
}

// Qt sends a show event each time the dialog appears. A second FormShow would load State again
// over the user's edits and enlarge the fonts once more, so only the first event runs it.
void TForm_MedicInfo::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (shown_) return;
    shown_ = true;
    FormShow();
}

void TForm_MedicInfo::FormShow() {
    if (!Font_Name.empty()) {
        QFont font = this->font();
        font.setFamily(Q(Font_Name));
        setFont(font);
    }
    const std::string caption = GetMessageText(std::string_view("Form_MedicInfo"), "Form_Caption", caller_.Source.LanguageFile);
    if (!caption.empty()) setWindowTitle(Q(caption));
    for (QWidget* edit : std::initializer_list<QWidget*>{Edits[0], Edits[1], Edits[2], Edits[3], Edits[4], Edits[5], Edits[6], Edits[7],
                                                         Edit_Result}) {
        QFont font = edit->font();
        font.setPointSizeF(font.pointSizeF() + 1);
        edit->setFont(font);
    }
    State.Show(caller_);
    Up->setEnabled(State.UpEnabled);
    Down->setEnabled(State.DownEnabled);
    if (State.SampleTotal > 0) ShowSample(State.CurrentSample);
    Edit_NameResearch->setText(Q(State.Lab.ResearchName));
    About_Lab->setPlainText(Q(State.Lab.LabText));
    // setChecked does not emit clicked, so LogotypeClick does not run here; the dependent controls
    // and the picture are set by hand.
    Logotype->setChecked(State.Lab.Logotype);
    Open_Logotype->setEnabled(Logotype->isChecked());
    Edit_FnLogo->setEnabled(Logotype->isChecked());
    if (Logotype->isChecked()) {
        ShowLogoPath();
        ShowLogo(Q(State.LogoFile));
    }
}

// Samples are counted from 1 but stored from 0: n = 3 reads MedicInfoCopy[2]. A number outside 1
// to SampleTotal leaves the page as it is.
void TForm_MedicInfo::ShowSample(int n) {
    if (n < 1 || n > State.SampleTotal) return;
    showing_ = true;
    List_Info->setTitle(Q(State.SampleCaption(n)));
    const Medic_Info& m = State.MedicInfoCopy[static_cast<std::size_t>(n - 1)];
    Medic_Info copy = m;
    for (int tag = 0; tag < 8; ++tag) Edits[static_cast<std::size_t>(tag)]->setText(Q(*MedicInfoField(copy, tag)));
    Edit_Result->setPlainText(Q(m.Results_Analysis_User));
    Edit_Result->setEnabled(State.ResultEditable(caller_, n));
    showing_ = false;
}

// Tag 1 steps forward, any other value back. Step has to run first, because CurrentSample and the
// two enabled flags are read after it.
void TForm_MedicInfo::UpDownClick(int tag) {
    State.Step(tag == 1 ? 1 : -1);
    Up->setEnabled(State.UpEnabled);
    Down->setEnabled(State.DownEnabled);
    ShowSample(State.CurrentSample);
}

void TForm_MedicInfo::Edit_Change(int tag) {
    if (showing_) return;
    State.SetField(tag, Edits[static_cast<std::size_t>(tag)]->text().toStdString());
}

// toPlainText ends lines with a bare line feed, while State is given carriage return plus line
// feed, so "a\nb" is stored as "a\r\nb". With no samples there is no entry to write to.
void TForm_MedicInfo::Edit_ResultChange() {
    if (showing_ || State.SampleTotal < 1) return;
    State.SetResult(Edit_Result->toPlainText().replace('\n', "\r\n").toStdString());
}

// Sees key presses before the widget does. In the conclusion box a key that carries text is
// reported to ResultTyped and then passed on, so ResultTyped runs before the text changes; arrow
// keys carry no text and are not reported.
bool TForm_MedicInfo::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress) return QDialog::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    if (watched == Edit_Result) {
        if (!key->text().isEmpty()) State.ResultTyped(caller_);
        return false;
    }
    const int tag = watched->property("Tag").toInt();
    // Enter and Down move on: from tag 2 to tag 3, and from tag 7 to the conclusion box. Returning
    // true also keeps Enter from reaching the dialog, where it could press the default button.
    const bool forward = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter || key->key() == Qt::Key_Down;
    if (forward) {
        if (tag == 7) Edit_Result->setFocus();
        else Edits[static_cast<std::size_t>(tag + 1)]->setFocus();
        return true;
    }
    // Up wraps around within the one-line fields: from tag 0 it goes to tag 7, not to the
    // conclusion box.
    if (key->key() == Qt::Key_Up) {
        Edits[static_cast<std::size_t>(tag == 0 ? 7 : tag - 1)]->setFocus();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// The picture is fitted into the 180 by 120 label with its proportions kept, so a 360 by 120 file
// appears as 180 by 60. An empty path or an unreadable file clears the label.
void TForm_MedicInfo::ShowLogo(const QString& file) {
    const QPixmap picture(file);
    if (file.isEmpty() || picture.isNull()) {
        Image1->clear();
        return;
    }
    Image1->setPixmap(picture.scaled(Image1->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

// Only the label's text is shortened, in the middle; State.LogoFile keeps the full path. The text
// gets at least 200 pixels even if the label is narrower at this moment.
void TForm_MedicInfo::ShowLogoPath() {
    const QFontMetrics metrics(Edit_FnLogo->font());
    Edit_FnLogo->setText(metrics.elidedText(Q(State.LogoFile), Qt::ElideMiddle, std::max(Edit_FnLogo->width(), 200)));
}

// Unticking clears the picture but leaves State.LogoFile alone, so ticking again brings back the
// same logo if its file still exists.
void TForm_MedicInfo::LogotypeClick() {
    const bool on = Logotype->isChecked();
    if (!on) Image1->clear();
    else if (QFileInfo::exists(Q(State.LogoFile))) ShowLogo(Q(State.LogoFile));
    Edit_FnLogo->setEnabled(on);
    Open_Logotype->setEnabled(on);
}

// An empty answer means cancel and keeps the former logo. The path is stored first because
// ShowLogoPath reads it from State.
void TForm_MedicInfo::Open_LogotypeClick() {
    const QString file = ChooseLogoFile ? ChooseLogoFile(*OpenPictureDialog1) : QString();
    if (file.isEmpty()) return;
    State.LogoFile = file.toStdString();
    ShowLogoPath();
    ShowLogo(file);
}

// The patient fields are already in State through Edit_Change and Edit_ResultChange, so only the
// laboratory page is gathered here. Confirm runs before accept, so the report has been handed the
// data by the time the caller sees Accepted.
void TForm_MedicInfo::OkClick() {
    State.Confirm(caller_, Edit_NameResearch->text().toStdString(), About_Lab->toPlainText().replace('\n', "\r\n").toStdString(),
                  Logotype->isChecked());
    accept();
}

}  // namespace lumora
