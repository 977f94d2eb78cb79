/*
 * Runs the dialog in which the user picks an operator and a working mode, or which shows plain
 * program information when used as the About box. The constructor builds, localizes and fills the
 * widgets; the show event starts FormActivate, which leads through FadeStep to FormActivateRest,
 * where the operator panel appears. The button handlers set the process-wide accepted flag and
 * then call done, which in start-up use locks further input and starts a short timer. When that
 * timer fires, FormClose fills the hand-over record and the shared main state, and only then does
 * the dialog end. In About use, done closes at once and hands nothing over.
 */
#include "shell/ui/about_form.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDate>
#include <QDesktopServices>
#include <QFileInfo>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QPainter>
#include <QPainterPath>
#include <QStyledItemDelegate>
#include <QSysInfo>
#include <QUrl>
#include <QVBoxLayout>
#include <QWindow>
#include <cmath>
#include <iterator>

#include "platform/paths.h"
#include "platform/ui/qt_text.h"
#include "shell/file_version.h"
#include "shell/instance_registry.h"
#include "shell/language_file.h"
#include "shell/main_state.h"
#include "shell/oem_info.h"
#include "shell/operators.h"
#include "shell/preferences.h"
#include "shell/text_lines.h"
#include "shell/ui/localize_form.h"

namespace lumora {

namespace {

// Written by the three button handlers alone. It lives outside the form, so Accepted() can still
// be asked after the form is destroyed, and constructing a new form does not reset it.
bool g_accepted = false;

QLabel* MakeLabel(QWidget* parent, const char* name, const char* text) {
    auto* label = new QLabel(QString::fromUtf8(text), parent);
    label->setObjectName(name);
    return label;
}

// One frame of the start-up animation: a curve rising like an amplification signal.
QPixmap AnimationPicture(int frame) {
    QPixmap picture(100, 161);
    picture.fill(QColor(96, 96, 104));
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(150, 150, 160), 1));
    for (int y = 20; y < 161; y += 20) painter.drawLine(0, y, 100, y);
    QPainterPath curve;
    const double shift = frame * 2.0;
    for (int x = 0; x <= 100; ++x) {
        // A logistic curve: t is 0 at x = 50 - shift, where y is 150 - 65 = 85, the middle of the
        // rise from about 150 up to about 20. Each frame moves that point 2 pixels to the left,
        // from x = 50 in frame 0 to x = 16 in frame 17, so the signal seems to come earlier.
        const double t = (x + shift - 50.0) / 9.0;
        const double y = 150.0 - 130.0 / (1.0 + std::exp(-t));
        if (x == 0) curve.moveTo(x, y); else curve.lineTo(x, y);
    }
    painter.setPen(QPen(QColor(80, 220, 120), 2.5));
    painter.drawPath(curve);
    return picture;
}

// ImageList1 gets exactly this many pictures, and TimerTimer wraps its index by the same number;
// the two must stay equal because the list is indexed without a check.
constexpr int kAnimationFrames = 18;

// The status picture at the top-left of a chosen operator: a tick on a green disc.
const QPixmap& StatusPicture() {
    // Drawn on the first call and then reused for each item. It is a local static because a
    // QPixmap needs a running QGuiApplication and so must not be built during static
    // initialization.
    static const QPixmap picture = [] {
        QPixmap p(14, 14);
        p.fill(Qt::transparent);
        QPainter painter(&p);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0, 150, 60));
        painter.drawEllipse(QRectF(0.5, 0.5, 13, 13));
        painter.setPen(QPen(Qt::white, 2));
        painter.drawPolyline(QPolygonF({QPointF(3.5, 7), QPointF(6, 10), QPointF(10.5, 4)}));
        return p;
    }();
    return picture;
}

// The X11, Windows and macOS platforms honour window opacity; the others (offscreen, minimal,
// Wayland in this Qt) only warn when it is set, so the fade is left out there.
bool PlatformHasWindowOpacity() {
    const QString name = QGuiApplication::platformName();
    return name == "xcb" || name == "windows" || name == "cocoa";
}

// The boxes' lists paint their items as the form draws them, 16 pixels high.
class OperatorItemDelegate : public QStyledItemDelegate {
public:
    // The box becomes the delegate's parent and deletes it, which matters because setItemDelegate
    // does not take ownership.
    OperatorItemDelegate(TAbout_Form* form, QComboBox* box) : QStyledItemDelegate(box), form_(form), box_(box) {}
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        // The form's drawing routine changes the pen and the background mode; save and restore
        // keep that from leaking into the items the view paints next.
        painter->save();
        form_->Box_NameOperatorDrawItem(box_, *painter, option.rect, index.row(),
                                        option.state.testFlag(QStyle::State_Selected));
        painter->restore();
    }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        // The width stays the one Qt computes from the text; only the height is fixed.
        return {QStyledItemDelegate::sizeHint(option, index).width(), 16};
    }

private:
    TAbout_Form* form_;
    QComboBox* box_;
};

// The running program's own file, whose version the form shows.
std::string ProgramFile() {
    // On Linux this link leads to the running executable whatever its file name is. Where it can't
    // be read, the error code is set instead of an exception being thrown, and a fixed name in the
    // executable's folder is used.
    std::error_code ec;
    const auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? (platform::ExecutableDir() / "Zentrivo").string() : self.string();
}

// The day has no leading zero but the month has: 5 March 2024 gives "5.03.2024".
std::string Today() { return QDate::currentDate().toString("d.MM.yyyy").toStdString(); }

}  // namespace

bool TAbout_Form::Accepted() { return g_accepted; }

TAbout_Form::TAbout_Form(Use use, QWidget* parent) : QDialog(parent), use_(use) {
    setObjectName("About_Form");
    setWindowTitle(QString::fromUtf8("О программе"));
    if (use_ == Use::Startup) setWindowFlag(Qt::FramelessWindowHint, true);
    // The start-up form is a tenth lower: 292 * 0.9 = 262.8, cut to 262. FitHeight repeats the
    // same calculation, so both places have to change together.
    setFixedSize(394, use_ == Use::Startup ? static_cast<int>(292 * 0.9) : 292);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    Panel1 = new QFrame(this);
    Panel1->setObjectName("Panel1");
    Panel1->setFrameShape(QFrame::Panel);
    Panel1->setFrameShadow(QFrame::Raised);
    Panel1->setAutoFillBackground(true);
    QPalette palette = Panel1->palette();
    palette.setColor(QPalette::Window, QColor(160, 160, 164));
    Panel1->setPalette(palette);
    outer->addWidget(Panel1);

    auto* grid = new QGridLayout(Panel1);
    Name = MakeLabel(Panel1, "Name", "Lumora_PCR v7.0");
    QFont big = Name->font();
    big.setPointSize(14);
    big.setBold(true);
    Name->setFont(big);
    Testing = MakeLabel(Panel1, "Testing", "");
    Testing->setStyleSheet("color: red;");
    Testing->hide();
    Image2 = MakeLabel(Panel1, "Image2", "");
    Image2->setFixedSize(100, 161);
    grid->addWidget(Name, 0, 0, 1, 2);
    grid->addWidget(Testing, 0, 2, Qt::AlignRight);
    grid->addWidget(Image2, 1, 0, 4, 1, Qt::AlignTop);

    // The operator panel is built for both uses but stays hidden until FormActivateRest shows it,
    // which happens in start-up use only.
    Panel2 = new QFrame(Panel1);
    Panel2->setObjectName("Panel2");
    auto* operatorLayout = new QVBoxLayout(Panel2);
    operatorLayout->setContentsMargins(0, 0, 0, 0);
    Label4 = MakeLabel(Panel2, "Label4", "Оператор:");
    Box_NameOperator = new QComboBox(Panel2);
    Box_NameOperator->setObjectName("Box_NameOperator");
    Box_NameOperator->setFocusPolicy(Qt::NoFocus);
    Box_NameOperator->addItems({QString::fromUtf8(kGuestItem), QString::fromUtf8(kAddOperatorItem)});
    Button_Wren = new QPushButton(QString::fromUtf8("Работа с прибором"), Panel2);
    Button_Wren->setObjectName("Button_Wren");
    Button_Archiv = new QPushButton(QString::fromUtf8("Просмотр архива"), Panel2);
    Button_Archiv->setObjectName("Button_Archiv");
    Cancel_Button = new QPushButton(QString::fromUtf8("Отмена"), Panel2);
    Cancel_Button->setObjectName("Cancel_Button");
    for (QPushButton* button : {Button_Wren, Button_Archiv, Cancel_Button}) button->setFlat(true);
    // Never shown: this box only carries the chosen mode. Button_ArchivClick sets index 1 and
    // FormClose reads it back as the archive choice.
    Box_Process = new QComboBox(Panel2);
    Box_Process->setObjectName("Box_Process");
    Box_Process->addItems({QString::fromUtf8("Запуск программы"), QString::fromUtf8("Просмотр архива")});
    Box_Process->setCurrentIndex(0);
    Box_Process->hide();
    operatorLayout->addWidget(Label4);
    operatorLayout->addWidget(Box_NameOperator);
    operatorLayout->addWidget(Button_Wren);
    operatorLayout->addWidget(Button_Archiv);
    operatorLayout->addWidget(Cancel_Button);
    Panel2->hide();
    grid->addWidget(Panel2, 1, 1, 1, 2);

    Label2 = MakeLabel(Panel1, "Label2", "Компьютер:");
    Label3 = MakeLabel(Panel1, "Label3", "Пользователь:");
    Label2->setAlignment(Qt::AlignRight);
    Label3->setAlignment(Qt::AlignRight);
    grid->addWidget(Label2, 2, 1, 1, 2);
    grid->addWidget(Label3, 3, 1, 1, 2);

    Label1 = MakeLabel(Panel1, "Label1", "Lumora Instruments");
    Label5 = MakeLabel(Panel1, "Label5", "E-mail:");
    E_mail = MakeLabel(Panel1, "E_mail", "support@lumora.example");
    Label6 = MakeLabel(Panel1, "Label6", "Internet:");
    Internet = MakeLabel(Panel1, "Internet", "www.lumora.example");
    // Plain labels have no clicked signal, so hovering and clicking reach the form through
    // eventFilter.
    for (QLabel* link : {E_mail, Internet}) {
        QFont font = link->font();
        font.setUnderline(true);
        link->setFont(font);
        link->setStyleSheet("color: navy;");
        link->setCursor(Qt::PointingHandCursor);
        link->installEventFilter(this);
    }
    Image3 = MakeLabel(Panel1, "Image3", "");
    // OemLogoRect further down gets this label's geometry as its starting rectangle.
    Image3->setGeometry(308, 258, 80, 18);
    LastChange_Label = MakeLabel(Panel1, "LastChange_Label", "Последнее обновление :");
    LastChange_Label->hide();
    Label7 = MakeLabel(Panel1, "Label7", "12.08.2024");
    Label7->hide();
    auto* maker = new QGridLayout;
    maker->addWidget(Label1, 0, 0, 1, 2);
    maker->addWidget(Label5, 1, 0);
    maker->addWidget(E_mail, 1, 1);
    maker->addWidget(Label6, 2, 0);
    maker->addWidget(Internet, 2, 1);
    maker->addWidget(Image3, 3, 1);
    // The maker's lines stand beside the picture's foot and reach down to the line of the last
    // update, so that they and the logo show whole in the designed height.
    grid->addLayout(maker, 4, 1, 2, 2, Qt::AlignRight | Qt::AlignBottom);
    grid->addWidget(LastChange_Label, 5, 0, Qt::AlignBottom | Qt::AlignLeft);
    grid->setRowStretch(4, 1);

    // The timers are only set up here. FormActivate starts the animation, so nothing runs before
    // the form is shown.
    Timer = new QTimer(this);
    Timer->setObjectName("Timer");
    Timer->setInterval(100);
    connect(Timer, &QTimer::timeout, this, &TAbout_Form::TimerTimer);
    fadeTimer_ = new QTimer(this);
    fadeTimer_->setSingleShot(true);
    fadeTimer_->setInterval(10);
    connect(fadeTimer_, &QTimer::timeout, this, &TAbout_Form::FadeStep);
    closeWait_ = new QTimer(this);
    closeWait_->setSingleShot(true);
    closeWait_->setInterval(100);
    connect(closeWait_, &QTimer::timeout, this, [this] {
        // FormClose must come first, so that the hand-over is complete when the caller sees the
        // dialog end. The base class's done is named explicitly because the form's own override
        // returns at once while closing_ is set, and the dialog would stay open.
        FormClose();
        QDialog::done(g_accepted ? QDialog::Accepted : QDialog::Rejected);
    });
    FadeInAvailable = PlatformHasWindowOpacity();
    for (QComboBox* box : {Box_NameOperator, Box_Process}) box->setItemDelegate(new OperatorItemDelegate(this, box));
    connect(Box_NameOperator, QOverload<int>::of(&QComboBox::activated), this, &TAbout_Form::Box_NameOperatorSelect);
    connect(Button_Wren, &QPushButton::clicked, this, &TAbout_Form::Button_WrenClick);
    connect(Button_Archiv, &QPushButton::clicked, this, &TAbout_Form::Button_ArchivClick);
    connect(Cancel_Button, &QPushButton::clicked, this, &TAbout_Form::Cancel_ButtonClick);

    // Construction.
    const auto& languageFile = MainForm().LanguageFile;
    ui::LocalizeForm(this, languageFile);
    // Kept apart because each show event rebuilds the Label7 text from it; starting from the
    // label's current text would add the build number again at every show.
    label7Design_ = Label7->text();
    const std::string programFile = ProgramFile();
    // Drops the version written in the design text and puts the program file's version in its
    // place: "Lumora_PCR v7.0" keeps "Lumora_PCR".
    const QString firstWord = Name->text().section(' ', 0, 0, QString::SectionSkipEmpty);
    Name->setText(firstWord + " v" + Q(GetFileVersionText(programFile, true)));

    std::vector<std::string> items;
    // The fixed items are read back from the box after LocalizeForm, not taken from the constants,
    // so the list is rebuilt with the texts the box holds at that point.
    for (int i = 0; i < Box_NameOperator->count(); ++i) items.push_back(Box_NameOperator->itemText(i).toStdString());
    const std::vector<std::string> operators = SplitLines(Operators);
    std::vector<std::string> all = operators;
    all.insert(all.end(), items.begin(), items.end());
    // Operators come first, then the guest and the add-operator item. The number of operators is
    // therefore the guest's index: with 3 operators they take 0 to 2, and index 3, the guest, is
    // preselected.
    FillOperatorBox(all, static_cast<int>(operators.size()));
    frame_ = 0;

    const bool preRelease = (MainForm().ProgramFileFlags & kPreReleaseFlag) != 0;
    Testing->setText(preRelease ? QString::fromUtf8(ID_Lang == 0 ? "(тестирование)" : " (testing)") : QString());
    if (preRelease || ID_Lang != 0) Testing->setVisible(true);

    if (ID_Lang != 0) {
        // Outside language 0 the maker's lines come from the OEM information, and without it they
        // are all hidden. Language 0 keeps the built-in texts.
        if (const auto oem = ReadOemInfo(Application_Dir)) {
            Label1->setText(Q(oem->Name));
            E_mail->setText(Q(oem->Email));
            Internet->setText(Q(oem->Internet));
            const Rect r = OemLogoRect({Image3->x(), Image3->y(), Image3->width(), Image3->height()});
            Image3->clear();
            Image3->setScaledContents(true);
            Image3->setFixedSize(r.width, r.height);
            Image3->setPixmap(QPixmap(Q(oem->ImageFile)));
        } else {
            for (QWidget* w : std::initializer_list<QWidget*>{Label1, Label5, Label6, E_mail, Internet, Image3}) w->hide();
        }
    }
    for (int k = 0; k < kAnimationFrames; ++k) ImageList1.push_back(AnimationPicture(k));
    Image2->setPixmap(ImageList1[0]);
    FitHeight();
}

void TAbout_Form::FitHeight() {
    // The designed height, or more when the shown lines need it (a long maker's line, a large
    // font): nothing is cut off at the bottom.
    const int designed = use_ == Use::Startup ? static_cast<int>(292 * 0.9) : 292;
    // Texts and visibility may have changed just before this call; activating the layout brings
    // its minimum size up to date before it is read below.
    layout()->activate();
    setFixedSize(394, std::max(designed, layout()->minimumSize().height()));
}

TAbout_Form::~TAbout_Form() = default;

// Replaces the whole content of the operator box. Callers pass the guest and the add-operator item
// last, in that order, because the other methods recognize them by their distance from the end.
void TAbout_Form::FillOperatorBox(const std::vector<std::string>& items, int selected) {
    // Clearing and refilling would otherwise send index-change signals for states that no user
    // chose.
    const QSignalBlocker block(Box_NameOperator);
    Box_NameOperator->clear();
    for (const auto& item : items) Box_NameOperator->addItem(Q(item));
    Box_NameOperator->setCurrentIndex(selected);
}

void TAbout_Form::Box_NameOperatorDrawItem(QComboBox* box, QPainter& painter, const QRect& rect, int index,
                                           bool selected) {
    const QString text = box->itemText(index);
    const OperatorItemLook look = OperatorItemLookOf(text.toStdString(), box == Box_NameOperator, selected);
    painter.fillRect(rect, selected ? QColor(Qt::yellow) : palette().color(QPalette::Button));
    // Red takes precedence over the selection colour, so a selected item with RedText is red on
    // yellow, not blue on yellow.
    painter.setPen(look.RedText ? QColor(Qt::red) : selected ? QColor(Qt::blue) : QColor(Qt::black));
    painter.setBackgroundMode(Qt::TransparentMode);
    painter.drawText(rect, Qt::AlignCenter | Qt::TextSingleLine, text);
    if (look.StatusImage) painter.drawPixmap(rect.topLeft(), StatusPicture());
}

void TAbout_Form::RegisterWindow() {
    // May be called before the show and again by it; the second call does nothing. The window
    // answers 0 to whatever it receives and exists until FormClose drops it.
    if (classWindow_) return;
    classWindow_ = std::make_unique<platform::GuiMessageWindow>(
        kStartupFormClass, windowTitle().toStdString(), [](const platform::WindowMessage&) -> std::int64_t { return 0; },
        this);
}

void TAbout_Form::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    RegisterWindow();
    const auto& languageFile = MainForm().LanguageFile;
    if (LanguageFileExists(languageFile)) setWindowTitle(ui::GetMessageText(this, "Form_Caption", languageFile));
    const std::string programFile = ProgramFile();
    const QString full = Q(GetFileVersionText(programFile, false));
    const QStringList parts = full.split('.');
    const QString releaseBuild = parts.size() == 4 ? parts[2] + "." + parts[3] : QString();
    Label7->setText(" " + releaseBuild + "  " + label7Design_);
    FormActivate();
}

// Runs at each show and again after the add-operator dialog, so it must bear repetition. The
// appended texts are guarded by activatedOnce_; the font, the animation and the fade are simply
// set or started anew.
void TAbout_Form::FormActivate() {
    if (!Font_Name.empty()) {
        for (QWidget* w : std::initializer_list<QWidget*>{Panel1, E_mail, Internet, LastChange_Label}) {
            QFont font = w->font();
            font.setFamily(Q(Font_Name));
            w->setFont(font);
        }
    }
    Timer->start();
    if (!activatedOnce_) {
        activatedOnce_ = true;
        Label2->setText(Label2->text() + "  " + QSysInfo::machineHostName());
        const QByteArray user = qgetenv("USER");
        // When the variable is missing or empty, the label keeps its caption alone.
        if (!user.isEmpty()) Label3->setText(Label3->text() + "  " + QString::fromLocal8Bit(user));
        LastChange_Label->setText(LastChange_Label->text() + " " + Label7->text());
        LastChange_Label->setVisible(true);
        FitHeight();
    }
    // The fade-in runs on the event loop, 10 ms a step; the rest of the activation follows it.
    fadeStep_ = 0;
    // Without opacity support the rest of the activation runs at once; otherwise FadeStep calls it
    // after its last step.
    if (FadeInAvailable) FadeStep();
    else FormActivateRest();
}

// The first call comes straight from FormActivate, the next ones from the single-shot timer. Calls
// one to five set 5, 55, 105, 155 and 205, and the sixth sets 255 and goes on, about 50 ms after
// the start.
void TAbout_Form::FadeStep() {
    static constexpr int kAlpha[] = {5, 55, 105, 155, 205};
    const auto apply = [this](int alpha) {
        if (ApplyOpacity) ApplyOpacity(alpha);
        else setWindowOpacity(alpha / 255.0);
    };
    if (fadeStep_ < static_cast<int>(std::size(kAlpha))) {
        apply(kAlpha[fadeStep_++]);
        fadeTimer_->start();
        return;
    }
    apply(255);
    FormActivateRest();
}

void TAbout_Form::FormActivateRest() {
    // The About box stops here and keeps the computer and user lines. The start-up form swaps them
    // for the operator panel, so the height has to be fitted again.
    if (use_ == Use::About) return;
    Panel2->show();
    Label2->hide();
    Label3->hide();
    FitHeight();
    Panel1->setFocus();
    const auto& languageFile = MainForm().LanguageFile;
    // Both captions are fetched now and kept, because the choice between them is only made in
    // FormClose.
    runCaption_ = GetMessageText(std::nullopt, "FormRun_caption", languageFile);
    archiveCaption_ = GetMessageText(std::nullopt, "FormArchive_caption", languageFile);
}

void TAbout_Form::TimerTimer() {
    // Stopping and restarting makes the 100 ms count from the end of the drawing, so slow drawing
    // can't pile up ticks. The 18 frames take about 1.8 seconds, after which index 17 is followed
    // by 0.
    Timer->stop();
    Image2->setPixmap(ImageList1[static_cast<std::size_t>(frame_)]);
    frame_ = frame_ >= kAnimationFrames - 1 ? 0 : frame_ + 1;
    Timer->start();
}

void TAbout_Form::Box_NameOperatorSelect(int index) {
    if (closing_) return;
    const int count = Box_NameOperator->count();
    // Only the last item, the one for adding an operator, opens the dialog; other choices just
    // give the focus back to the panel.
    if (index == count - 1 && count >= 2) {
        // Copied before FillOperatorBox clears the box, so that the two fixed items can be put
        // back behind the new list.
        std::vector<std::string> fixed = {Box_NameOperator->itemText(count - 2).toStdString(),
                                          Box_NameOperator->itemText(count - 1).toStdString()};
        // Moves the choice off the add-operator item while the dialog runs, so that this item is
        // never left as the chosen operator.
        Box_NameOperator->setCurrentIndex(0);
        const int result = RunAddOperatorDialog ? RunAddOperatorDialog() : QDialog::Rejected;
        if (result == QDialog::Accepted) {
            std::vector<std::string> items = SplitLines(Operators);
            items.insert(items.end(), fixed.begin(), fixed.end());
            // Selects the last operator, which stands just before the two fixed items: with A, B
            // and C the list has 5 entries, and 5 - 3 = 2 is C. The lower bound 0 covers a list
            // without operators, where the result would be -1.
            FillOperatorBox(items, std::max(0, static_cast<int>(items.size()) - 3));
        } else {
            Box_NameOperator->setCurrentIndex(0);
        }
        FormActivate();
    }
    Panel1->setFocus();
}

bool TAbout_Form::RefuseUnsafeOperator() {
    const int index = Box_NameOperator->currentIndex();
    // The guest and the add-operator item make no test file, so their texts are not checked. With
    // 5 items only the indexes 0 to 2 are operators; -1 means that nothing is selected.
    if (index < 0 || index >= Box_NameOperator->count() - 2) return false;
    // The name becomes "TestINFO_" + name + ".ini" in the program folder.
    if (IsSafeOperatorName(Box_NameOperator->currentText().toStdString())) return false;
    const auto& file = MainForm().LanguageFile;
    // The language file is used only for a language other than 0 and only when it exists;
    // otherwise the built-in texts appear.
    const bool local = ID_Lang != 0 && LanguageFileExists(file);
    const std::string caption = local ? GetMessageText(std::nullopt, "Attention_str", file)
                                      : std::string(kOperatorExistsCaption);
    const std::string text = local ? GetMessageText(std::string_view("AddOperator_Form"), "InvalidName_str", file)
                                   : std::string(kOperatorNameInvalidText);
    QMessageBox::warning(this, Q(caption), Q(text));
    return true;
}

void TAbout_Form::Button_WrenClick() {
    // The name is checked before the flag changes: after a refusal the form stays open with the
    // accepted flag as it was.
    if (closing_ || RefuseUnsafeOperator()) return;
    g_accepted = true;
    done(QDialog::Accepted);
}

void TAbout_Form::Button_ArchivClick() {
    if (closing_ || RefuseUnsafeOperator()) return;
    g_accepted = true;
    // Has to be set before the hand-over, because FormClose learns of the archive mode from this
    // index alone.
    Box_Process->setCurrentIndex(1);
    done(QDialog::Accepted);
}

void TAbout_Form::Cancel_ButtonClick() {
    if (closing_) return;
    // done ignores its argument, so clearing the flag is what turns the result into Rejected.
    g_accepted = false;
    done(QDialog::Rejected);
}

void TAbout_Form::done(int) {
    // Every way out comes here (the buttons, Escape, the window closed): the hand-over runs
    // once and the accepted flag alone decides the result.
    if (closing_) return;
    // The About box closes without the pause and always with Rejected, so its caller can't take it
    // for a confirmed start.
    if (use_ != Use::Startup) {
        FormClose();
        QDialog::done(QDialog::Rejected);
        return;
    }
    // The start-up form waits a moment before it hands over, without holding the event loop;
    // what the user does meanwhile changes nothing.
    closing_ = true;
    closeWait_->start();
}

// Stops the timers and drops the lookup window in both uses; the start-up form then fills the
// hand-over and the main state. The names, captions and result folder are written after a cancel
// too, while the test file and the protocol items need the accepted flag.
void TAbout_Form::FormClose() {
    if (closed_) return;
    closed_ = true;
    Timer->stop();
    fadeTimer_->stop();
    classWindow_.reset();
    if (use_ != Use::Startup) return;
    auto& state = MainForm();
    handover_.OperatorName = TrimText(Box_NameOperator->currentText().toStdString());
    handover_.Date = Today();
    handover_.SelectedIndex = Box_NameOperator->currentIndex();
    const int count = Box_NameOperator->count();
    // The last two items are not operators: with 5 items the indexes 0 to 2 count as real.
    handover_.RealOperator = handover_.SelectedIndex >= 0 && handover_.SelectedIndex < count - 2;
    state.WindowCaption = runCaption_;
    state.ApplicationTitle = runCaption_;
    state.ResultDir = OperatorResultDir(handover_.SelectedIndex, count, Dir_Operators);
    handover_.Archive = Box_Process->currentIndex() == 1;
    // Must follow the assignments above, since the archive mode overwrites the captions set there
    // for working with the instrument.
    if (handover_.Archive) {
        state.WorkStep = 3;
        state.WindowCaption = archiveCaption_;
        state.ApplicationTitle = archiveCaption_;
        state.InstrumentMode = false;
    }
    if (g_accepted && handover_.RealOperator) {
        // Uses the box text untrimmed, the same string RefuseUnsafeOperator checked. The file name
        // has to be set before the callback, which works with it.
        state.TestInfoFile = OperatorTestInfoFile(Box_NameOperator->currentText().toStdString());
        if (ReadOperatorTests) ReadOperatorTests();
    }
    if (g_accepted) {
        handover_.ProtocolItems.clear();
        // Stops one short of the end to leave out the add-operator item: of 5 items, 0 to 3 are
        // copied, the guest included.
        for (int i = 0; i + 1 < count; ++i) handover_.ProtocolItems.push_back(Box_NameOperator->itemText(i).toStdString());
    }
}

void TAbout_Form::mousePressEvent(QMouseEvent* event) {
    QDialog::mousePressEvent(event);
    // The start-up form has no title bar, so pressing on its surface moves it. The window handle
    // is null until the native window exists.
    if (!isMaximized() && windowHandle()) windowHandle()->startSystemMove();
}

bool TAbout_Form::eventFilter(QObject* watched, QEvent* event) {
    auto* link = qobject_cast<QLabel*>(watched);
    if (link && (link == E_mail || link == Internet)) {
        if (event->type() == QEvent::Enter) link->setStyleSheet("color: blue;");
        if (event->type() == QEvent::Leave) link->setStyleSheet("color: navy;");
        if (event->type() == QEvent::MouseButtonRelease) {
            if (link == E_mail) E_mailClick(); else InternetClick();
            // The release is used up here and goes no further; hover events only change the colour
            // and are passed on to the base class.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TAbout_Form::E_mailClick() {
    if (const auto url = EmailLinkUrl(E_mail->text().toStdString())) OpenLink(*url);
}

void TAbout_Form::InternetClick() {
    if (const auto url = WebLinkUrl(Internet->text().toStdString())) OpenLink(*url);
}

void TAbout_Form::OpenLink(const std::string& url) {
    // The link texts can come from the OEM information, so the finished address is checked once
    // more before the desktop gets it. Strict mode makes a malformed address an invalid QUrl
    // instead of repairing it.
    if (IsOpenableLinkUrl(url)) QDesktopServices::openUrl(QUrl(Q(url), QUrl::StrictMode));
}

}  // namespace lumora
