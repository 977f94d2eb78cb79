/*
 * Runs a small command terminal over an instrument link. The controller button last chosen sets
 * Console.Target, and Enter in the memo passes all the memo's lines to Console.Enter and then
 * shows whatever those lines hold afterwards. The status panel stores no state of its own: at each
 * paint it asks the form, which reads the link, and a one-second timer forces those paints.
 * Showing the form reloads texts and font, while activating it resets the memo to a bare prompt.
 */
#include "device/ui/diagnostic_form.h"

#include <QButtonGroup>
#include <QKeyEvent>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QVBoxLayout>

#include "platform/ui/qt_text.h"
#include "shell/language_file.h"
#include "shell/main_state.h"
#include "shell/preferences.h"
#include "shell/ui/channel_pictures.h"
#include "shell/ui/localize_form.h"
#include "shell/ui/named_controls.h"

namespace lumora {

namespace {

// Built-in texts; the language file's replace them.
constexpr const char* kCaption = "Командная строка";
constexpr const char* kConnected = "Прибор подключен";
constexpr const char* kNotConnected = "Прибор не подключен";
constexpr const char* kNoAnswer = "Прибор не отвечает!";
constexpr const char* kTooLong = "Команда длиннее 63 знаков не отправлена!";

// Pictures of the main window's status list: ready, connected but not ready, not connected.
constexpr int kReadyPicture = 6;
constexpr int kNotReadyPicture = 8;
constexpr int kOffPicture = 7;

// The one owner-drawn panel of the status bar.
class StatusPanel : public QWidget {
public:
    // The form pointer stays valid because the panel remains a descendant of the form, even after
    // the status bar takes it over as its own child.
    explicit StatusPanel(TDiagnostic_Form* form) : QWidget(form), form_(form) { setFixedSize(300, 20); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        // An empty Font_Name keeps the widget's own family; the size is 8 points either way.
        QFont f(Font_Name.empty() ? font().family() : QString::fromStdString(Font_Name), 8);
        p.setFont(f);
        p.setPen(palette().color(QPalette::WindowText));
        const QPixmap picture = ui::StatusPicture(form_->StatusPictureIndex());
        // The picture is centred vertically and the text starts 20 pixels to its right. A 16 by 16
        // picture in the 300 by 20 panel lands at y = 2, and the text gets x = 36 and a width of
        // 264.
        p.drawPixmap(0, (height() - picture.height()) / 2, picture);
        p.drawText(QRect(picture.width() + 20, 0, width() - picture.width() - 20, height()),
                   Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, form_->StatusText());
    }

private:
    TDiagnostic_Form* form_;
};

}  // namespace

TDiagnostic_Form::TDiagnostic_Form(InstrumentLink* link, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                          Qt::WindowStaysOnTopHint),
      link_(link) {
    setObjectName("Diagnostic_Form");
    setWindowTitle(U(kCaption));
    // The dialog is still hidden, so Qt holds the resize event back until the first show. That
    // matters because resizeEvent uses Memo1 and Panel_Button, which are not created yet.
    resize(447, 251);
    setStyleSheet("TDiagnostic_Form, QDialog#Diagnostic_Form { background: black; }");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    Memo1 = ui::Named(new QPlainTextEdit(this), "Memo1");
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setStyleSheet("QPlainTextEdit { background: black; color: white; }");
    Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    QFont memoFont = Memo1->font();
    memoFont.setPointSize(10);
    Memo1->setFont(memoFont);
    // Key presses in the memo reach eventFilter before the memo itself sees them.
    Memo1->installEventFilter(this);
    layout->addWidget(Memo1);
    StatusBar1 = ui::Named(new QStatusBar(this), "StatusBar1");
    StatusBar1->setSizeGripEnabled(false);
    // The form's black is the terminal's; the status bar keeps the system's colours.
    StatusBar1->setStyleSheet("QStatusBar { background: palette(window); color: palette(window-text); }");
    statusPanel_ = new StatusPanel(this);
    StatusBar1->addWidget(statusPanel_);
    layout->addWidget(StatusBar1);

    Panel_Button = ui::Named(new QWidget(this), "Panel_Button");
    auto* buttons = new QHBoxLayout(Panel_Button);
    buttons->setContentsMargins(2, 2, 2, 2);
    buttons->setSpacing(1);
    auto* group = new QButtonGroup(this);
    group->setExclusive(true);
    // The target number travels as a property of the button, where _uCClick reads it back. The
    // click handler copies the button pointer, since the local variable is gone by the time of a
    // click.
    auto button = [&](const char* name, const char* caption, const char* hint, int target) {
        QToolButton* b = ui::Named(new QToolButton(Panel_Button), name);
        b->setText(caption);
        b->setToolTip(U(hint));
        b->setCheckable(true);
        b->setFixedSize(23, 22);
        QFont f = b->font();
        f.setBold(true);
        b->setFont(f);
        b->setProperty("lumora_target", target);
        group->addButton(b);
        buttons->addWidget(b);
        connect(b, &QToolButton::clicked, this, [this, b] { _uCClick(b); });
        return b;
    };
    Video_uC = button("Video_uC", "V", "Видео контроллер", kTargetOptics);
    Thermo_uC = button("Thermo_uC", "T", "Тепловой контроллер", kTargetThermal);
    Motor_uC = button("Motor_uC", "M", "Контроллер шагового двигателя", kTargetMotor);
    Display_uC = button("Display_uC", "D", "Дисплейный контроллер", kTargetDisplaySave);
    // The panel is in no layout, so it has to take its size here and be raised above the memo;
    // resizeEvent places it.
    Panel_Button->adjustSize();
    Panel_Button->raise();
    // This must follow the creation of all four buttons, because _uCClick restyles each of them.
    // It also gives Console.Target its starting value.
    _uCClick(Thermo_uC);

    Timer_status = new QTimer(this);
    Timer_status->setObjectName("Timer_status");
    Timer_status->setInterval(1000);
    connect(Timer_status, &QTimer::timeout, this, &TDiagnostic_Form::Timer_statusTimer);
    // The timer keeps running while the form is hidden; its handler does nothing then.
    Timer_status->start();
    ConnectedText = U(kConnected);
    NotConnectedText = U(kNotConnected);
    NoAnswerText = U(kNoAnswer);
    tooLongText_ = U(kTooLong);
    if (const QScreen* shown = screen()) move(shown->availableGeometry().center() - rect().center());
}

void TDiagnostic_Form::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    // The controller buttons sit over the memo's top right corner, left of its scroll bar.
    const int scroll = Memo1->verticalScrollBar()->sizeHint().width();
    // With a width of 447, a button panel of 99 (four buttons of 23, three gaps of 1, two margins
    // of 2) and a scroll bar of 17, the panel moves to x = 329.
    Panel_Button->move(width() - Panel_Button->width() - scroll - 2, 2);
}

void TDiagnostic_Form::showEvent(QShowEvent* event) {
    // Texts and font are set before the base class handles the show.
    FormShow();
    QDialog::showEvent(event);
}

bool TDiagnostic_Form::event(QEvent* event) {
    const bool handled = QDialog::event(event);
    // This event comes each time the window becomes active, so returning from another window
    // clears the memo as well, not just the first showing.
    if (event->type() == QEvent::WindowActivate) FormActivate();
    return handled;
}

void TDiagnostic_Form::FormShow() {
    const std::filesystem::path file = MainForm().LanguageFile;
    ui::LocalizeForm(this, file);
    // Without a language file the texts already held stay in use, at first the built-in ones.
    if (LanguageFileExists(file)) {
        auto text = [&](const char* key) { return ui::GetMessageText(this, key, file); };
        setWindowTitle(text("Form_Caption"));
        ConnectedText = text("Device_ON");
        NotConnectedText = text("Device_OFF");
        NoAnswerText = text("DeviceNotAnswer_str");
        tooLongText_ = text("CommandTooLong_str");
    }
    if (!Font_Name.empty()) {
        QFont f = Memo1->font();
        f.setFamily(QString::fromStdString(Font_Name));
        Memo1->setFont(f);
    }
    // The 32-position instrument has one controller, reached as target -1.
    const bool plate = !link_ || link_->MainFormState().DeviceType != kDeviceType32;
    for (QToolButton* b : {Video_uC, Thermo_uC, Motor_uC, Display_uC}) b->setEnabled(plate);
}

void TDiagnostic_Form::FormActivate() {
    Memo1->setPlainText(">");
    // setPlainText leaves the caret at the start, before the prompt, so it has to be moved behind
    // it.
    Memo1->moveCursor(QTextCursor::End);
    Memo1->setFocus();
}

void TDiagnostic_Form::_uCClick(QToolButton* button) {
    for (QToolButton* b : {Video_uC, Thermo_uC, Motor_uC, Display_uC}) b->setStyleSheet(b == button ? "color: red;" : "color: black;");
    // A mouse click has already checked the button, but the constructor's direct call has not.
    // setChecked does not emit clicked, so this cannot call the method again.
    button->setChecked(true);
    Console.Target = button->property("lumora_target").toInt();
}

void TDiagnostic_Form::Memo1Enter() {
    std::vector<std::string> lines;
    for (const QString& line : Memo1->toPlainText().split('\n')) lines.push_back(line.toStdString());
    // The console gets the memo's lines in order, together with the two error texts in the current
    // language. The memo is rebuilt from the same vector afterwards, so any change to it becomes
    // visible.
    Console.Enter(lines, link_, {NoAnswerText.toStdString(), tooLongText_.toStdString()});
    QString text;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // The break goes between lines only: three lines give two breaks and no empty line at the
        // end.
        if (i) text += '\n';
        text += QString::fromStdString(lines[i]);
    }
    Memo1->setPlainText(text);
    Memo1->moveCursor(QTextCursor::End);
    Memo1->ensureCursorVisible();
}

bool TDiagnostic_Form::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Memo1 && event->type() == QEvent::KeyPress) {
        // Only the key code is compared, so a blocked key is blocked with Ctrl or Shift too.
        // Returning true keeps the key from the memo; other keys go on to it.
        switch (static_cast<QKeyEvent*>(event)->key()) {
            // The caret may not leave the command line that way.
            case Qt::Key_Left:
            case Qt::Key_Up:
                return true;
            // The memo itself never breaks the line.
            case Qt::Key_Return:
            case Qt::Key_Enter:
                Memo1Enter();
                return true;
            case Qt::Key_Escape:
                // Hiding leaves the form and its Console alive for the next showing.
                hide();
                return true;
            default:
                break;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TDiagnostic_Form::Timer_statusTimer() {
    // Repainting the bar repaints the panel inside it, which reads the link state afresh.
    if (isVisible()) StatusBar1->repaint();
}

int TDiagnostic_Form::StatusPictureIndex() const {
    // The link is tested first, so a missing link shows the same picture as an unconnected
    // instrument. Connected but not ready gives 8.
    if (!link_ || !link_->State().DeviceConnected) return kOffPicture;
    return link_->State().DeviceReady ? kReadyPicture : kNotReadyPicture;
}

QString TDiagnostic_Form::StatusText() const {
    // The text knows two states only; an instrument that is connected but not ready differs just
    // in its picture.
    return link_ && link_->State().DeviceConnected ? ConnectedText : NotConnectedText;
}

}  // namespace lumora
