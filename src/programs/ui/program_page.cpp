/*
 * Builds the program page and keeps the recent-programs list, the current program's lines and the
 * drawings in step. A choice goes through List_ProgramClick, which test-parses the entry, stores
 * its lines in the hidden List_CurrentProgram and calls DrawProgramChart; that parses them into
 * SelectedProgramInfo, from which both charts and the text picture are drawn. Opening a file and
 * running the editor end in the same path. List_Program and recent_ keep the same order, so one
 * index serves both. Callbacks such as RunVolume or LanguageFile may be unset; each is tested
 * before it is called.
 */
#include "programs/ui/program_page.h"

#include <QEvent>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QPainter>
#include <QSplitter>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include "platform/file_io.h"
#include "platform/paths.h"
#include "platform/ui/qt_text.h"
#include "programs/program_file.h"
#include "programs/program_line.h"
#include "programs/program_text.h"
#include "shell/language_file.h"
#include "shell/operators.h"
#include "shell/text_lines.h"

namespace lumora::ui {
namespace {

const QColor kInfoBack(0xFF, 0xFF, 0xE1);  // clInfoBk

// The combo box whose drop-down list closing is List_ProgramCloseUp.
class RecentProgramCombo : public QComboBox {
public:
    using QComboBox::QComboBox;
    // Called after the list has closed. It may be empty, and the page's destructor empties it on
    // purpose.
    std::function<void()> CloseUp;
    void hidePopup() override {
        // A combo hidden with its window also "hides" a popup that was never shown.
        const bool shown = view() && view()->isVisible();
        // The flag is read before this call, because afterwards the view would report itself as
        // hidden.
        QComboBox::hidePopup();
        if (shown && CloseUp) CloseUp();
    }
};

// List_ProgramDrawItem: every item centred on one line, on clInfoBk with black text unless it
// is the highlighted one.
class RecentProgramDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const bool highlighted = option.state & QStyle::State_Selected;
        // The painter is shared by all items of the list, so the pen set here must not reach the
        // next one.
        painter->save();
        painter->fillRect(option.rect, highlighted ? option.palette.highlight().color() : kInfoBack);
        painter->setPen(highlighted ? option.palette.highlightedText().color() : QColor(Qt::black));
        painter->drawText(option.rect, Qt::AlignCenter | Qt::TextSingleLine, index.data().toString());
        painter->restore();
    }
};

QPushButton* Button(const char* name, const char* caption, QWidget* parent) {
    auto* button = new QPushButton(QString::fromUtf8(caption), parent);
    button->setObjectName(name);
    return button;
}

}  // namespace

// Widgets are made first, then laid out, then connected. Each belongs to a Qt parent, so the page
// deletes none of them itself.
ProgramPage::ProgramPage(QWidget* parent) : QWidget(parent) {
    ProgramPanel = new QGroupBox(this);
    ProgramPanel->setObjectName("ProgramPanel");
    auto* combo = new RecentProgramCombo(ProgramPanel);
    combo->CloseUp = [this] { List_ProgramCloseUp(); };
    List_Program = combo;
    List_Program->setObjectName("List_Program");
    List_Program->setToolTip(QString::fromUtf8("Список 10-ти последних программ амплификации "));
    List_Program->setItemDelegate(new RecentProgramDelegate(List_Program));
    List_CurrentProgram = new QListWidget(ProgramPanel);
    List_CurrentProgram->setObjectName("List_CurrentProgram");
    // This list is never laid out or shown by the page; it serves as the store that CurrentProgram
    // reads and SetCurrentProgram fills.
    List_CurrentProgram->hide();
    FileName_Program = new QLabel(ProgramPanel);
    FileName_Program->setObjectName("FileName_Program");
    Description = new QLabel(ProgramPanel);
    Description->setObjectName("Description");
    Label_RunProgram = new QLabel(ProgramPanel);
    Label_RunProgram->setObjectName("Label_RunProgram");
    NewProgram_Button = Button("NewProgram_Button", "Создать", ProgramPanel);
    OpenProgram_Button = Button("OpenProgram_Button", "Обзор...", ProgramPanel);
    OpenProgram_Button_double = Button("OpenProgram_Button_double", "Обзор...", ProgramPanel);
    EditProgram_Button = Button("EditProgram_Button", "Редактировать", ProgramPanel);
    SaveProgram_Button = Button("SaveProgram_Button", "Сохранить...", ProgramPanel);
    Draw_Button = Button("Draw_Button", "Draw", ProgramPanel);
    Draw_Button->setEnabled(false);
    Draw_Button->hide();
    Chart_Program = new ProgramChartView(ProgramPanel);
    Chart_FullProgram = new FullProgramChartView(ProgramPanel);
    Panel_TextProgram = new QFrame(ProgramPanel);
    Panel_TextProgram->setObjectName("Panel_TextProgram");
    ScrollBox_TextProgram = new QScrollArea(Panel_TextProgram);
    ScrollBox_TextProgram->setObjectName("ScrollBox_TextProgram");
    Image_TextProgram = new QLabel;
    Image_TextProgram->setObjectName("Image_TextProgram");
    Image_TextProgram->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // The label was made without a parent; the scroll area takes ownership of it here.
    ScrollBox_TextProgram->setWidget(Image_TextProgram);
    // The label keeps the size of its picture, and the area scrolls when that is larger than the
    // view.
    ScrollBox_TextProgram->setWidgetResizable(false);
    ScrollBox_TextProgram->setBackgroundRole(QPalette::Base);
    // The filter sits on the viewport because its size, not the page's, decides the room for the
    // text picture.
    ScrollBox_TextProgram->viewport()->installEventFilter(this);

    PopupMenu_ListProgram = new QMenu(this);
    PopupMenu_ListProgram->setObjectName("PopupMenu_ListProgram");
    DeleteProgram = PopupMenu_ListProgram->addAction(QString::fromUtf8("Удалить программу из списка"));
    DeleteProgram->setObjectName("DeleteProgram");
    connect(DeleteProgram, &QAction::triggered, this, [this] { DeleteProgramClick(); });
    PopupMenu_Program = new QMenu(this);
    PopupMenu_Program->setObjectName("PopupMenu_Program");
    Button_Signature = PopupMenu_Program->addAction(QString::fromUtf8("Подписи к кнопкам управления"));
    Button_Signature->setObjectName("Button_Signature");
    Button_Signature->setCheckable(true);
    Button_Signature->setChecked(true);
    Button_Signature->setVisible(false);
    connect(Button_Signature, &QAction::triggered, this, [this] { Button_SignatureClick(); });

    OpenDialog_Program = new FileDialogComponent(this);
    OpenDialog_Program->setObjectName("OpenDialog_Program");
    OpenDialog_Program->SetTitle(QString::fromUtf8("Открыть программу амплификации"));
    SaveDialog_Program = new FileDialogComponent(this);
    SaveDialog_Program->setObjectName("SaveDialog_Program");
    SaveDialog_Program->SetTitle(QString::fromUtf8("Укажите файл для сохранения программы амплификации"));

    auto* textLayout = new QVBoxLayout(Panel_TextProgram);
    textLayout->setContentsMargins(0, 0, 0, 0);
    textLayout->addWidget(ScrollBox_TextProgram);
    auto* commands = new QHBoxLayout;
    commands->addWidget(List_Program, 1);
    commands->addWidget(OpenProgram_Button_double);
    commands->addWidget(NewProgram_Button);
    commands->addWidget(OpenProgram_Button);
    commands->addWidget(EditProgram_Button);
    commands->addWidget(SaveProgram_Button);
    // Two nested splitters: the charts stand one above the other on the left, the program text on
    // the right. Stretch factors of 3 and 1 give the upper chart and the chart column the larger
    // share of added room.
    auto* charts = new QSplitter(Qt::Horizontal, ProgramPanel);
    auto* chartColumn = new QSplitter(Qt::Vertical, charts);
    chartColumn->addWidget(Chart_Program);
    chartColumn->addWidget(Chart_FullProgram);
    chartColumn->setStretchFactor(0, 3);
    chartColumn->setStretchFactor(1, 1);
    charts->addWidget(chartColumn);
    charts->addWidget(Panel_TextProgram);
    charts->setStretchFactor(0, 3);
    charts->setStretchFactor(1, 1);
    Panel_TextProgram->setMinimumWidth(260);
    auto* panelLayout = new QVBoxLayout(ProgramPanel);
    panelLayout->addLayout(commands);
    panelLayout->addWidget(Label_RunProgram);
    panelLayout->addWidget(charts, 1);
    panelLayout->addWidget(Description);
    panelLayout->addWidget(FileName_Program);
    auto* pageLayout = new QVBoxLayout(this);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    pageLayout->addWidget(ProgramPanel);

    // activated comes from a choice by the user, also of the entry already shown, and not from
    // setCurrentIndex. Code that changes the index therefore has to call List_ProgramClick itself
    // to load the program.
    connect(List_Program, &QComboBox::activated, this, [this] {
        List_ProgramClick();
        List_ProgramChange();
    });
    // Moving through the open list shows the path and description of the entry under the pointer
    // without loading its program.
    connect(List_Program, &QComboBox::highlighted, this, [this](int index) { ShowEntryTexts(index); });
    connect(OpenProgram_Button, &QPushButton::clicked, this, [this] { OpenProgram_ButtonClick(); });
    connect(OpenProgram_Button_double, &QPushButton::clicked, this, [this] { OpenProgram_ButtonClick(); });
    connect(SaveProgram_Button, &QPushButton::clicked, this, [this] { SaveProgram_ButtonClick(); });
    connect(NewProgram_Button, &QPushButton::clicked, this, [this] { NewProgram_ButtonClick(); });
    connect(EditProgram_Button, &QPushButton::clicked, this, [this] { EditProgram_ButtonClick(); });
    connect(Draw_Button, &QPushButton::clicked, this, [this] { Draw_ButtonClick(); });
}

// The combo is a child and is deleted by the QWidget destructor, after this class's members are
// gone. Hiding its popup at that point must not call back into the page. The cast holds because
// the constructor stores a RecentProgramCombo there.
ProgramPage::~ProgramPage() { static_cast<RecentProgramCombo*>(List_Program)->CloseUp = nullptr; }

// ShowMessage takes the place of the message box when it is set. Otherwise the call blocks until
// the user closes the box.
void ProgramPage::Message(const QString& text, const QString& caption, QMessageBox::Icon icon) {
    if (ShowMessage) {
        ShowMessage(text, caption, icon);
        return;
    }
    QMessageBox box(icon, caption, text, QMessageBox::Ok, this);
    box.exec();
}

// Looks the text up in the language file at every call, so a changed language needs no reload
// here. With no callback, an empty path or a file that does not exist, the built-in text is used.
QString ProgramPage::ProgramsText(const ProgramsMessage& message) const {
    const auto file = LanguageFile ? LanguageFile() : std::filesystem::path();
    if (!file.empty() && LanguageFileExists(file))
        return Q(lumora::GetMessageText(std::string_view(message.Form), message.Key, file));
    return QString::fromUtf8(message.BuiltIn);
}

QString ProgramPage::VolumeUnitText() const {
    const auto file = LanguageFile ? LanguageFile() : std::filesystem::path();
    // Unlike ProgramsText, this lookup names no form, just the key.
    if (!file.empty() && LanguageFileExists(file)) return Q(lumora::GetMessageText(std::nullopt, "mcl_str", file));
    return QString::fromUtf8("мкл");
}

// Fills the list and selects its first entry, but neither parses nor draws it: setting the index
// from code emits no activated signal. A problem is returned to the caller and not shown here.
std::optional<std::string> ProgramPage::LoadRecentProgramFile(const std::string& applicationDir) {
    const RecentProgramFile loaded = LoadRecentPrograms(applicationDir);
    // recentBase_ is the list as last loaded or saved, and SaveRecentPrograms gets it beside the
    // new lines. A Seeded result leaves it empty, although its lines still fill the list.
    recentBase_ = loaded.Seeded ? std::vector<std::string>() : loaded.Lines;
    // Kept so that List_ProgramClick can name the file when an entry fails the range test.
    recentFile_ = platform::JoinAppPath(applicationDir, kRecentProgramFileName).string();
    FillProgramList(loaded.Lines);
    if (List_Program->count() > 0) List_Program->setCurrentIndex(0);
    return loaded.Problem;
}

void ProgramPage::SaveRecentProgramFile(const std::string& applicationDir) {
    SaveRecentPrograms(applicationDir, recent_.Lines(), recentBase_);
    // The saved lines become the base for the next save; a stale base would describe a list that
    // is no longer in the file.
    recentBase_ = recent_.Lines();
}

void ProgramPage::FillProgramList(const std::vector<std::string>& lines) {
    recent_.FillProgramList(lines);
    // Clearing and refilling changes the combo's current index several times; the blocker keeps
    // those steps from its listeners.
    const QSignalBlocker block(List_Program);
    List_Program->clear();
    // The names are taken from recent_ after it has read the lines, so position i in the combo is
    // entry i in recent_.
    for (const auto& name : recent_.Names()) List_Program->addItem(Q(name));
}

void ProgramPage::AddProgramToList(const std::vector<std::string>& lines) {
    recent_.AddProgramToList(lines);
    const QSignalBlocker block(List_Program);
    // Read before clear(), which resets the index to -1.
    const int current = List_Program->currentIndex();
    List_Program->clear();
    for (const auto& name : recent_.Names()) List_Program->addItem(Q(name));
    // Keeps the position rather than the entry, and never goes past the end. An empty list gives
    // -1, which means no selection.
    List_Program->setCurrentIndex(std::min(current, List_Program->count() - 1));
}

void ProgramPage::DeleteProgramFromList(int k) {
    // Covers an index of -1 from a combo with nothing selected.
    if (k < 0 || k >= recent_.Count()) return;
    recent_.DeleteProgramFromList(k);
    const QSignalBlocker block(List_Program);
    const int current = List_Program->currentIndex();
    // The same position leaves both lists, so their indexes still agree.
    List_Program->removeItem(k);
    // With five entries and the last one current, deleting index 4 leaves four, and min(4, 3)
    // selects index 3. Deleting the sole entry gives -1.
    List_Program->setCurrentIndex(std::min(current, List_Program->count() - 1));
}

void ProgramPage::ShowEntryTexts(int index) {
    if (index < 0 || index >= recent_.Count()) return;
    FileName_Program->setText(Q(recent_.Entry(index).Path));
    Description->setText(Q(recent_.Entry(index).Description));
}

std::vector<std::string> ProgramPage::CurrentProgram() const {
    std::vector<std::string> lines;
    for (int i = 0; i < List_CurrentProgram->count(); ++i) lines.push_back(List_CurrentProgram->item(i)->text().toStdString());
    return lines;
}

void ProgramPage::SetCurrentProgram(const std::vector<std::string>& lines) {
    List_CurrentProgram->clear();
    for (const auto& line : lines) List_CurrentProgram->addItem(Q(line));
}

// Loads the entry at the combo's current index. The old program is cleared before anything can
// fail, so a missing or rejected entry does not leave the previous lines behind as the current
// program.
void ProgramPage::List_ProgramClick() {
    List_CurrentProgram->clear();
    const int i = List_Program->currentIndex();
    auto lines = recent_.ProgramLines(i);
    if (!lines) return;
    InfoProgram summary;
    if (const ProgramRangeError range = ParseProgram(JoinLinesCrLf(*lines), summary, HoldPauseChartWidth)) {
        // The entry's header is the line before its program text.
        ProgramFileProblem where;
        where.File = recentFile_;
        where.Line = recent_.Entry(i).FirstLine + 1 + range.Line;
        DrawProgramChart();  // of the empty current program: nothing is left of the last one
        Message(ProgramsText(kProgramRangeMessage) + "\n" +
                    Q(DescribeProblemLocation(where, ProgramsText(kProgramLineMessage).toStdString())) + ": " + Q(range.Text),
                QString(), QMessageBox::Critical);
        return;
    }
    ShowEntryTexts(i);
    SelectedProgramInfo.ListIndex = i;
    // The run's volume, or 35 without a callback, is put into the first line before the lines are
    // stored, so the parse in DrawProgramChart reads it. The test for empty protects front(),
    // which needs at least one element.
    if (!lines->empty()) lines->front() = WithRunVolume(lines->front(), RunVolume ? RunVolume() : 35);
    SetCurrentProgram(*lines);
    DrawProgramChart();
    // Set after DrawProgramChart, because the name and the volume come from the parse made there.
    Chart_Program->SetTitle("   " + Q(SelectedProgramInfo.Name) + "  (" + QString::number(SelectedProgramInfo.Volume) + "  " +
                            VolumeUnitText() + ")");
    Label_RunProgram->setText(List_Program->currentText());
}

void ProgramPage::DrawProgramChart() {
    const auto lines = CurrentProgram();
    // The width is worked out from the lines and its previous value, and has to be ready before
    // the parse and the drawing that both take it.
    HoldPauseChartWidth = ComputeHoldPauseChartWidth(lines, HoldPauseChartWidth);
    ParseProgram(JoinLinesCrLf(lines), SelectedProgramInfo, HoldPauseChartWidth);
    // The chart reads its wording and font step from these fields, so they are set before
    // DrawProgram.
    Chart_Program->Words = Words;
    Chart_Program->LargeFontsStep = LargeFontsStep;
    Chart_Program->DrawProgram(SelectedProgramInfo, HoldPauseChartWidth);
    // A newly drawn program starts again at text level 0, which DrawProgramText also remembers for
    // later resizes.
    DrawProgramText(0);
    DrawFullProgramChart();
}

void ProgramPage::DrawFullProgramChart() { Chart_FullProgram->DrawProgram(SelectedProgramInfo); }

// Redraws the text picture when its visible area changes size, at the level drawn last. The event
// still goes on to the base class, so the scroll area handles it as usual.
bool ProgramPage::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ScrollBox_TextProgram->viewport() && event->type() == QEvent::Resize)
        DrawProgramText(textImageLevel_);
    return QWidget::eventFilter(watched, event);
}

void ProgramPage::DrawProgramText(int levelNumber) {
    // Remembered for the event filter, which has no level of its own to pass.
    textImageLevel_ = levelNumber;
    TextImageOptions options;
    options.Target = kTextImageProgramPage;
    options.FontName = FontName;
    options.LargeFontsStep = LargeFontsStep;
    options.Words = Words;
    // Without a callback the block number is 0.
    options.RunBlockNumber = RunBlockNumber ? RunBlockNumber() : 0;
    // The ui:: prefix is needed: inside the class the plain name finds this method, not the free
    // function that does the drawing.
    ui::DrawProgramText(ScrollBox_TextProgram, Image_TextProgram, SelectedProgramInfo, levelNumber, options);
}

void ProgramPage::Draw_ButtonClick() {
    // The level runs from 0 to 4 and wraps round: after 4 comes (4 + 1) % 5 = 0.
    drawButtonLevel_ = (drawButtonLevel_ + 1) % 5;
    DrawProgramText(drawButtonLevel_);
}

// Adds the place of the problem to its text. A line number without a file is a line of the given
// text, a line with a file names both, and a file alone names just the file; with neither, the
// text stands by itself.
void ProgramPage::TellProgramProblem(const ProgramFileProblem& problem) {
    QString message = Q(problem.Text);
    if (problem.Line > 0 && problem.File.empty())
        message += "\n" + Q(DescribeProblemLocation(problem, ProgramsText(kProgramTextLineMessage).toStdString()));
    else if (problem.Line > 0)
        message += "\n" + Q(DescribeProblemLocation(problem, ProgramsText(kProgramLineMessage).toStdString()));
    else if (!problem.File.empty())
        message += "\n" + Q(DescribeProblemLocation(problem, ProgramsText(kProgramFileMessage).toStdString()));
    // Kept as shown, with the place included, until the next problem or the next OpenProgramFile
    // call.
    lastProblemText_ = message;
    Message(message, Q(problem.Caption), QMessageBox::Critical);
}

// Tests a program without touching the list or the current program, though a problem is still
// shown to the user. A result with neither a problem nor a program gives false without a message.
bool ProgramPage::ProgramOpens(const std::string& path, const std::string& text) {
    const ProgramOpenResult read = ReadProgramForList(path, text);
    if (read.Problem) TellProgramProblem(*read.Problem);
    return !read.Problem && read.Program;
}

bool ProgramPage::OpenProgramFile(const std::string& path, const std::string& text) {
    // Cleared first, so that a text left from an earlier call is not taken for the outcome of this
    // one.
    lastProblemText_.clear();
    const ProgramOpenResult read = ReadProgramForList(path, text);
    if (read.Problem) {
        TellProgramProblem(*read.Problem);
        return false;
    }
    // Nothing was read, yet no problem was reported: the list stays as it is and no message
    // appears.
    if (!read.Program) return false;
    AddProgramToList(read.Program->Lines);
    // AddProgramToList keeps the old position, so the index is moved to the added program at the
    // top before List_ProgramClick reads it.
    List_Program->setCurrentIndex(0);
    List_ProgramClick();
    return true;
}

void ProgramPage::OpenProgram_ButtonClick() {
    OpenDialog_Program->SetFilter("amplification : (*.lma; *.apm) | *.lma; *.apm");
    OpenDialog_Program->SetInitialDir(ResultDir ? Q(ResultDir()) : QString());
    // ChooseOpenFile replaces the system dialog when set. Either way an empty name means that the
    // user chose nothing.
    const QString file = ChooseOpenFile ? ChooseOpenFile(*OpenDialog_Program)
                                        : QFileDialog::getOpenFileName(this, OpenDialog_Program->Title(),
                                                                       OpenDialog_Program->InitialDir(),
                                                                       OpenDialog_Program->QtFilter());
    if (file.isEmpty()) return;
    // The order matters: OpenProgramFile has already made the new program current, so the name and
    // the lines passed on are those of the opened file.
    if (OpenProgramFile(file.toStdString(), {}) && GiveProgramToTestEditor)
        GiveProgramToTestEditor(List_Program->currentText().toStdString(), ProgramLinesToRecordText(CurrentProgram()));
}

void ProgramPage::SaveProgram_ButtonClick() {
    // Blanks round the list name are cut before the extension is added, so " abc " is offered as
    // "abc.lma".
    const QString fileName = List_Program->currentText().trimmed() + ".lma";
    SaveDialog_Program->SetFilter(QString::fromUtf8("Программа амплификации : (*.lma) | *.lma"));
    SaveDialog_Program->SetInitialDir(Q(SaveDialogFolder(ResultDir ? ResultDir() : std::string())));
    QString file;
    if (ChooseSaveFile) {
        file = ChooseSaveFile(*SaveDialog_Program, fileName);
    } else {
        // The Qt dialog takes the folder and the suggested name as one path. Without a folder the
        // bare name is passed, since a leading slash would point to the root.
        const QString start = SaveDialog_Program->InitialDir().isEmpty()
                                  ? fileName
                                  : SaveDialog_Program->InitialDir() + "/" + fileName;
        file = QFileDialog::getSaveFileName(this, SaveDialog_Program->Title(), start, SaveDialog_Program->QtFilter());
    }
    if (file.isEmpty()) return;
    // A failed write is reported and leaves the page as it was. The handler takes just FileError;
    // other exceptions pass on to the caller.
    try {
        WriteProgramFile(file.toStdString(), CurrentProgram());
    } catch (const platform::FileError& e) {
        Message(QString::fromUtf8(e.what()), QString::fromUtf8("Error"), QMessageBox::Critical);
    }
}

// Shared end of the New and Edit buttons. After the editor returns, the first entry is selected
// and loaded again, whether or not the list has changed. With an empty list, List_ProgramClick
// still clears the current program.
void ProgramPage::RunEditor(ProgramEditorRequest request) {
    if (RunProgramEditor) RunProgramEditor(request);
    if (List_Program->count() > 0) List_Program->setCurrentIndex(0);
    List_ProgramClick();
}

void ProgramPage::NewProgram_ButtonClick() {
    ProgramEditorRequest request;
    request.NameProgram = "example";
    // The same volume that List_ProgramClick uses when there is no RunVolume callback.
    request.Volume = 35;
    request.NewProgram = true;
    RunEditor(std::move(request));
}

void ProgramPage::EditProgram_ButtonClick() {
    ProgramEditorRequest request;
    // These lines come from the page's store, not from the list entry, so their first line already
    // carries the run's volume.
    request.BlockCode = CurrentProgram();
    request.FileName = FileName_Program->text().toStdString();
    request.Description = Description->text().toStdString();
    RunEditor(std::move(request));
}

// Takes the focus off the combo, so later arrow keys do not step through the programs.
void ProgramPage::List_ProgramCloseUp() { Chart_Program->setFocus(); }

void ProgramPage::List_ProgramChange() {
    // While the analysis page is active the device's text is left alone.
    if (AnalysisPageActive && AnalysisPageActive()) return;
    if (ShowTextOnDevice) ShowTextOnDevice(List_Program->currentText().toStdString());
}

void ProgramPage::Button_SignatureClick() {
    // A checkable action has already switched its state when triggered arrives, so this is the new
    // setting.
    const bool captions = Button_Signature->isChecked();
    const struct {
        QPushButton* button;
        const char* caption;
    } buttons[] = {{NewProgram_Button, "Создать новую программу"},
                   {OpenProgram_Button, "Открыть программу"},
                   {EditProgram_Button, "Редактировать программу"}};
    // With captions the buttons are 180 pixels wide and raised; without them they shrink to 23
    // pixels, flat and with no text.
    for (const auto& b : buttons) {
        b.button->setText(captions ? QString::fromUtf8(b.caption) : QString());
        b.button->setFixedWidth(captions ? 180 : 23);
        b.button->setFlat(!captions);
    }
    // A layout would place the button itself and undo a move, so this applies to a parent without
    // one. QRect::right() is the last pixel inside: a New button at x 10 and 180 wide ends at 189,
    // and the Edit button goes to 189 + 1 + 3 = 193.
    if (EditProgram_Button->parentWidget() && !EditProgram_Button->parentWidget()->layout())
        EditProgram_Button->move(NewProgram_Button->geometry().right() + 1 + 3, EditProgram_Button->y());
}

}  // namespace lumora::ui
