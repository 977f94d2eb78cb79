/*
 * Builds a two-page service dialog and handles its buttons. The first page turns presses into
 * motor codes that go to the drive object only while it is idle, and opens the modal
 * initialisation dialog. The second page keeps the memo as the single working copy of a
 * compensation table: Read and Open fill it, Write and Save take it from there. The checked radio
 * button decides which table is transferred and which file extension applies. Text is Unicode with
 * bare line feeds in the memo, and code page 1251 with CR LF on the instrument and file side.
 */
#include "device/ui/motor_form.h"

#include <QApplication>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QVBoxLayout>

#include <chrono>

#include "device/ui/init_device_form.h"
#include "platform/codepage.h"
#include "platform/file_io.h"
#include "platform/ui/qt_text.h"
#include "shell/language_file.h"
#include "shell/main_state.h"
#include "shell/operators.h"
#include "shell/preferences.h"
#include "shell/ui/file_dialog_component.h"
#include "shell/ui/localize_form.h"

namespace lumora {

namespace {

// The table code's boxes (texts in code page 1251) through the form's hook.
CompensationTableMessage BoxesOf(const std::function<void(const QString&, const QString&)>& show) {
    // The lambda keeps a reference to the hook, not a copy, so it must not outlive the function
    // object passed in. The callers here pass the member ShowTableMessage and use the result
    // within one click handler. An empty hook drops the message silently.
    return [&show](const std::string& caption, const std::string& text) {
        if (show) show(QString::fromStdString(caption), QString::fromStdString(platform::Cp1251ToUtf8(text)));
    };
}

// A table text (code page 1251, CR LF) as the memo's lines.
QString MemoLines(const std::string& bytes) {
    // Decoding comes first, so the line-end replacement works on characters of the decoded text.
    // One final line break is dropped because the memo would show it as an extra empty line;
    // MemoText puts it back. For example, "1\r\n2\r\n" becomes "1\n2" here and "1\r\n2\r\n" again
    // there.
    QString text = QString::fromStdString(platform::Cp1251ToUtf8(bytes));
    text.replace("\r\n", "\n");
    if (text.endsWith('\n')) text.chop(1);
    return text;
}

// The parent owns the button. The object name is set on each one so that the control can be found
// by name.
QPushButton* Button(QWidget* parent, const char* name, const QString& caption) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    return b;
}

}  // namespace

// Both link and motor are held by reference and have to outlive the form. The controls are created
// first, then the signals are connected and the default hooks set, and the localisation pass runs
// last, when the controls exist and carry their object names.
TForm_Motor::TForm_Motor(InstrumentLink& link, TMotor_InOut& motor, const std::filesystem::path& languageFile,
                         std::filesystem::path frames, QWidget* owner)
    : QDialog(owner), link_(link), motor_(motor), languageFile_(languageFile), frames_(std::move(frames)) {
    setObjectName("Form_Motor");
    setWindowTitle(U("Сервис-инженер"));
    resize(445, 210);

    Page_Service = new QTabWidget(this);
    Page_Service->setObjectName("Page_Service");
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(Page_Service);

    // Created without a parent; addTab hands the page over to the tab widget, which then owns it
    // together with its buttons.
    Sheet_Motor = new QWidget;
    Sheet_Motor->setObjectName("Sheet_Motor");
    Page_Service->addTab(Sheet_Motor, "Management drive");
    Open_Button = Button(Sheet_Motor, "Open_Button", U("Открыть блок пробирок"));
    Close_Button = Button(Sheet_Motor, "Close_Button", U("Закрыть блок пробирок"));
    OUT_Button = Button(Sheet_Motor, "OUT_Button", "OUT");
    IN_Button = Button(Sheet_Motor, "IN_Button", "IN");
    UP_Button = Button(Sheet_Motor, "UP_Button", "UP");
    DOWN_Button = Button(Sheet_Motor, "DOWN_Button", "DOWN");
    Init_Motor = Button(Sheet_Motor, "Init_Motor", "Init");
    OUT_Button->setToolTip(U("Выдвинуть блок пробирок"));
    IN_Button->setToolTip(U("Задвинуть блок пробирок"));
    UP_Button->setToolTip(U("Поднять блок пробирок"));
    DOWN_Button->setToolTip(U("Опустить блок пробирок"));
    Init_Motor->setToolTip(U("Инициализация приводов"));
    auto* drive = new QGridLayout(Sheet_Motor);
    drive->addWidget(Open_Button, 0, 0, 1, 5);
    drive->addWidget(Close_Button, 1, 0, 1, 5);
    drive->addWidget(OUT_Button, 2, 0);
    drive->addWidget(IN_Button, 2, 1);
    drive->addWidget(UP_Button, 2, 2);
    drive->addWidget(DOWN_Button, 2, 3);
    drive->addWidget(Init_Motor, 2, 4);
    // The empty row 3 takes the spare height, which keeps the buttons together at the top of the
    // page.
    drive->setRowStretch(3, 1);

    FluorCompensation_Sheet = new QWidget;
    FluorCompensation_Sheet->setObjectName("FluorCompensation_Sheet");
    Page_Service->addTab(FluorCompensation_Sheet, "Signal compensation");
    // The three radio buttons share one parent, so Qt makes them mutually exclusive. Spectral
    // starts checked, so a table is chosen from the start.
    Spectral_Button = new QRadioButton("Spectral", FluorCompensation_Sheet);
    Spectral_Button->setObjectName("Spectral_Button");
    Spectral_Button->setChecked(true);
    Optical_Button = new QRadioButton("Optical", FluorCompensation_Sheet);
    Optical_Button->setObjectName("Optical_Button");
    Unequal_Button = new QRadioButton("Unequal", FluorCompensation_Sheet);
    Unequal_Button->setObjectName("Unequal_Button");
    Read_Button = Button(FluorCompensation_Sheet, "Read_Button", "Read");
    Write_Button = Button(FluorCompensation_Sheet, "Write_Button", "Write");
    Clear_Button = Button(FluorCompensation_Sheet, "Clear_Button", "clear");
    OpenDoc_Button = Button(FluorCompensation_Sheet, "OpenDoc_Button", "Open...");
    SaveDoc_Button = Button(FluorCompensation_Sheet, "SaveDoc_Button", "Save...");
    // Both result labels stay hidden until their first transfer; ShowResult later writes "true" or
    // "false" into them.
    Label_Read = new QLabel(FluorCompensation_Sheet);
    Label_Read->setObjectName("Label_Read");
    Label_Read->hide();
    Label_Write = new QLabel(FluorCompensation_Sheet);
    Label_Write->setObjectName("Label_Write");
    Label_Write->hide();
    Memo = new QPlainTextEdit(FluorCompensation_Sheet);
    Memo->setObjectName("Memo");
    Memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    // The info-tip colour of the design.
    QPalette tip = Memo->palette();
    tip.setColor(QPalette::Base, QApplication::palette().color(QPalette::ToolTipBase));
    tip.setColor(QPalette::Text, QApplication::palette().color(QPalette::ToolTipText));
    Memo->setPalette(tip);
    auto* tables = new QGridLayout(FluorCompensation_Sheet);
    tables->addWidget(Spectral_Button, 0, 0, 1, 2);
    tables->addWidget(Optical_Button, 1, 0, 1, 2);
    tables->addWidget(Unequal_Button, 2, 0, 1, 2);
    tables->addWidget(Read_Button, 3, 0);
    tables->addWidget(Label_Read, 3, 1);
    tables->addWidget(Write_Button, 4, 0);
    tables->addWidget(Label_Write, 4, 1);
    tables->addWidget(Clear_Button, 5, 0);
    auto* files = new QHBoxLayout;
    files->addWidget(OpenDoc_Button);
    files->addWidget(SaveDoc_Button);
    tables->addLayout(files, 6, 0, 1, 2);
    tables->setRowStretch(7, 1);
    // The memo spans rows 0 to 7, including the stretch row 7, so it gets the full page height
    // while the buttons stay at the top of their columns.
    tables->addWidget(Memo, 0, 2, 8, 1);
    tables->setColumnStretch(2, 1);
    // A hidden label takes no room in the layout, so this minimum holds space in column 1 and
    // limits the shift when a result first appears.
    tables->setColumnMinimumWidth(1, 36);
    // The memo takes what the narrow column of choices and buttons leaves.
    for (QPushButton* b : {Read_Button, Write_Button, Clear_Button}) b->setFixedWidth(72);
    for (QPushButton* b : {OpenDoc_Button, SaveDoc_Button}) b->setFixedWidth(54);
    files->setSpacing(2);
    tables->setHorizontalSpacing(4);

    OpenDialog = new ui::FileDialogComponent(this);
    OpenDialog->setObjectName("OpenDialog");
    SaveDialog = new ui::FileDialogComponent(this);
    SaveDialog->setObjectName("SaveDialog");
    OpenDialog->SetTitle("Open coefficient File");
    SaveDialog->SetTitle("Save as coefficient File");

    connect(Open_Button, &QPushButton::clicked, this, &TForm_Motor::Open_ButtonClick);
    connect(Close_Button, &QPushButton::clicked, this, &TForm_Motor::Close_ButtonClick);
    connect(OUT_Button, &QPushButton::clicked, this, &TForm_Motor::OUT_ButtonClick);
    connect(IN_Button, &QPushButton::clicked, this, &TForm_Motor::IN_ButtonClick);
    connect(UP_Button, &QPushButton::clicked, this, &TForm_Motor::UP_ButtonClick);
    connect(DOWN_Button, &QPushButton::clicked, this, &TForm_Motor::DOWN_ButtonClick);
    connect(Init_Motor, &QPushButton::clicked, this, &TForm_Motor::Init_MotorClick);
    // One slot serves all three choices. The clicked signal comes from a user's press and not from
    // setChecked, so checking a button from code leaves the memo as it is.
    for (QRadioButton* r : {Spectral_Button, Optical_Button, Unequal_Button})
        connect(r, &QRadioButton::clicked, this, &TForm_Motor::Spectral_ButtonClick);
    connect(Clear_Button, &QPushButton::clicked, this, &TForm_Motor::Clear_ButtonClick);
    connect(Read_Button, &QPushButton::clicked, this, &TForm_Motor::Read_ButtonClick);
    connect(Write_Button, &QPushButton::clicked, this, &TForm_Motor::Write_ButtonClick);
    connect(OpenDoc_Button, &QPushButton::clicked, this, &TForm_Motor::OpenDoc_ButtonClick);
    connect(SaveDoc_Button, &QPushButton::clicked, this, &TForm_Motor::SaveDoc_ButtonClick);

    // These four hooks get real dialogs as defaults and can be replaced after construction. The
    // two file hooks return an empty string on cancel, which the callers treat as "do nothing".
    ChooseOpenFile = [this](const ui::FileDialogComponent& d) {
        return QFileDialog::getOpenFileName(this, d.Title(), d.InitialDir(), d.QtFilter());
    };
    ChooseSaveFile = [this](const ui::FileDialogComponent& d) {
        return QFileDialog::getSaveFileName(this, d.Title(), d.InitialDir(), d.QtFilter());
    };
    ShowTableMessage = [this](const QString& caption, const QString& text) {
        QMessageBox::critical(this, caption, text);
    };
    RunInitDialog = [](QDialog& dialog) { return dialog.exec(); };

    ui::LocalizeForm(this, languageFile_);
}

// FormShow runs before the base handler, so the caption and font are refreshed at each show.
void TForm_Motor::showEvent(QShowEvent* event) {
    FormShow();
    QDialog::showEvent(event);
}

// The caption is replaced only if the language file exists; otherwise the one already set stays.
// An empty Font_Name likewise leaves the current font family, and only the family is changed, not
// the size.
void TForm_Motor::FormShow() {
    if (LanguageFileExists(languageFile_))
        setWindowTitle(QString::fromStdString(GetMessageText(std::string_view("Form_Motor"), "Form_Caption", languageFile_)));
    if (!Font_Name.empty()) {
        QFont f = font();
        f.setFamily(QString::fromStdString(Font_Name));
        setFont(f);
    }
}

// A press made while the drive is busy is dropped, not queued, so the operator has to press again
// once it is idle.
void TForm_Motor::Drive(int code) {
    if (motor_.Idle()) motor_.Command(code);
}

void TForm_Motor::Open_ButtonClick() { Drive(MotorCode::Open); }
void TForm_Motor::Close_ButtonClick() { Drive(MotorCode::ClosePress); }
void TForm_Motor::OUT_ButtonClick() { Drive(MotorCode::Out); }
void TForm_Motor::IN_ButtonClick() { Drive(MotorCode::In); }
void TForm_Motor::UP_ButtonClick() { Drive(MotorCode::Up); }
void TForm_Motor::DOWN_ButtonClick() { Drive(MotorCode::Down); }

void TForm_Motor::Init_MotorClick() {
    {
        // The inner block destroys the dialog before the cursor is checked below, so anything its
        // destructor does to the cursor has already happened by then.
        TForm_InitDevice dialog(link_, languageFile_, frames_, this);
        RunInitDialog(dialog);
    }
    // Removes one override cursor if one is still set after the dialog. The check and the single
    // call mean that deeper entries on Qt's cursor stack would stay.
    if (QApplication::overrideCursor()) QApplication::restoreOverrideCursor();
}

void TForm_Motor::Clear_ButtonClick() { Memo->clear(); }
// The memo holds the text of one table and carries no mark of which. Emptying it on a change of
// choice keeps, for instance, spectral text from being written as the optical table.
void TForm_Motor::Spectral_ButtonClick() { Memo->clear(); }

// Spectral is the fallback when neither of the other two is checked, so a valid table is returned
// in every case.
TForm_Motor::Table TForm_Motor::Chosen() const {
    if (Optical_Button->isChecked()) return Table::Optical;
    if (Unequal_Button->isChecked()) return Table::Unequal;
    return Table::Spectral;
}

// The result is used twice: it is forced on saved files, and FilterOf picks the dialog filter by
// it. A new table needs a case in both functions, or it falls back to ".cor".
const char* TForm_Motor::Extension() const {
    switch (Chosen()) {
        case Table::Optical: return ".crs";
        case Table::Unequal: return ".une";
        default: return ".cor";
    }
}

void TForm_Motor::ShowResult(QLabel* label, bool ok) {
    label->setText(ok ? "true" : "false");
    label->setStyleSheet(ok ? "color: green;" : "color: red;");
}

// Reverses MemoLines: one trailing line break is dropped, then each line is converted to code page
// 1251 and ended with CR LF. So "a\nb" and "a\nb\n" both give "a\r\nb\r\n".
std::string TForm_Motor::MemoText() const {
    QString text = Memo->toPlainText();
    // Splitting an empty string still yields one empty line, which would give "\r\n". Returning
    // early keeps the result empty, and Write and Save rely on that to stop.
    if (text.isEmpty()) return {};
    if (text.endsWith('\n')) text.chop(1);
    std::string out;
    for (const QString& line : text.split('\n')) out += platform::ToCp1251(line.toStdString()) + "\r\n";
    return out;
}

void TForm_Motor::Read_ButtonClick() {
    // The old result and the old text are cleared and painted before the transfer starts, since
    // the calls below hold this thread and the stale values would otherwise stay visible.
    Label_Read->setText(QString());
    Label_Read->setStyleSheet(QString());
    Label_Read->show();
    Memo->clear();
    repaint();
    QApplication::processEvents();
    link_.Pause(std::chrono::milliseconds(100));
    const CompensationTableMessage message = BoxesOf(ShowTableMessage);
    std::string text;
    // If no reader has been supplied, the result counts as a failure: the label shows "false" and
    // the memo stays empty.
    const bool ok = Tables.Read && Tables.Read(Chosen(), text, message);
    if (ok) Memo->setPlainText(MemoLines(text));
    ShowResult(Label_Read, ok);
}

void TForm_Motor::Write_ButtonClick() {
    Label_Write->setText(QString());
    Label_Write->setStyleSheet(QString());
    Label_Write->show();
    QApplication::processEvents();
    const std::string text = MemoText();
    // With an empty memo nothing is sent and the label stays blank. The return comes before the
    // wait cursor is set, so there is none to restore.
    if (text.empty()) return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const CompensationTableMessage message = BoxesOf(ShowTableMessage);
    const bool ok = Tables.Write && Tables.Write(Chosen(), text, message);
    link_.Pause(std::chrono::milliseconds(100));
    ShowResult(Label_Write, ok);
    QApplication::restoreOverrideCursor();
}

namespace {

// Compares the characters through string_view, since == on two char pointers would compare
// addresses. Any other extension gets the spectral filter.
const char* FilterOf(const char* extension) {
    if (std::string_view(extension) == ".crs") return "Optical_file : (*.crs;) | *.crs;";
    if (std::string_view(extension) == ".une") return "Unequal_file : (*.une;) | *.une;";
    return "Spectral_file : (*.cor;) | *.cor;";
}

}  // namespace

void TForm_Motor::OpenDoc_ButtonClick() {
    OpenDialog->SetInitialDir(QString::fromStdString(MainForm().ResultDir));
    OpenDialog->SetFilter(FilterOf(Extension()));
    const QString chosen = ChooseOpenFile ? ChooseOpenFile(*OpenDialog) : QString();
    // Cancelling leaves the memo untouched, because it is cleared only after a file has been
    // chosen. A file that cannot be read leaves it empty and shows the error box.
    if (chosen.isEmpty()) return;
    const auto bytes = platform::TryReadFileBytes(std::filesystem::path(chosen.toStdString()));
    Memo->clear();
    if (!bytes) {
        if (ShowTableMessage)
            ShowTableMessage(QString::fromStdString(link_.MainFormState().Messages.Error_str), "Cannot read " + chosen);
        return;
    }
    Memo->setPlainText(MemoLines(*bytes));
}

void TForm_Motor::SaveDoc_ButtonClick() {
    const std::string text = MemoText();
    if (text.empty()) return;
    SaveDialog->SetInitialDir(QString::fromStdString(SaveDialogFolder(MainForm().ResultDir)));
    SaveDialog->SetFilter(FilterOf(Extension()));
    const QString chosen = ChooseSaveFile ? ChooseSaveFile(*SaveDialog) : QString();
    if (chosen.isEmpty()) return;
    std::filesystem::path file(chosen.toStdString());
    // The extension always follows the chosen table, whatever was typed: with Optical checked,
    // "k.txt" and "k" are both saved as "k.crs".
    file.replace_extension(Extension());
    // A failed write arrives as an exception and ends in a box with the file name and the reason.
    // The memo is not changed, so the user can save again elsewhere.
    try {
        platform::WriteFileAtomically(file, text);
    } catch (const std::exception& e) {
        if (ShowTableMessage)
            ShowTableMessage(QString::fromStdString(link_.MainFormState().Messages.Error_str),
                             QString::fromStdString(file.string() + "\n" + e.what()));
    }
}

}  // namespace lumora
