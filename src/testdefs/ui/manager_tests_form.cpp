#include "testdefs/ui/manager_tests_form.h"

#include <QApplication>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include "platform/ui/qt_text.h"
#include "shell/operators.h"
#include "shell/text_lines.h"
#include "shell/ui/localize_form.h"
#include "testdefs/test_file_manager.h"
#include "testdefs/tests_file_reader.h"
#include "testdefs/tests_file_writer.h"

namespace lumora::ui {

namespace {

QToolButton* SpeedButton(QWidget* parent, const char* name, const char* hint, QStyle::StandardPixmap icon) {
    auto* b = new QToolButton(parent);
    b->setObjectName(name);
    b->setToolTip(U(hint));
    b->setIcon(parent->style()->standardIcon(icon));
    b->setIconSize(QSize(24, 24));
    b->setAutoRaise(true);
    return b;
}

}  // namespace

TForm_ManagerTests::TForm_ManagerTests(QWidget* parent, ManagerTestsHooks hooks)
    : ActivatedDialog(parent), hooks_(std::move(hooks)), texts_(BuiltInTestManagementTexts()) {
    setObjectName(kManagerTestsFormName);
    setWindowTitle(U("Копировать группы тестов"));
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint | Qt::WindowSystemMenuHint);
    setMinimumSize(632, 405);
    operators_ = OperatorNames(hooks_.Operators);

    auto* layout = new QGridLayout(this);
    Panel_Source = new QWidget(this);
    Panel_Source->setObjectName("Panel_Source");
    Panel_Target = new QWidget(this);
    Panel_Target->setObjectName("Panel_Target");
    auto* sourceRow = new QHBoxLayout(Panel_Source);
    auto* targetRow = new QHBoxLayout(Panel_Target);
    sourceRow->setContentsMargins(0, 0, 0, 0);
    targetRow->setContentsMargins(0, 0, 0, 0);
    Source_List = new EditorComboBox(Panel_Source);
    Source_List->setObjectName("Source_List");
    Target_List = new EditorComboBox(Panel_Target);
    Target_List->setObjectName("Target_List");
    Target_List->setProperty("Tag", 1);
    for (EditorComboBox* list : {Source_List, Target_List}) {
        list->setMinimumWidth(200);
        list->setItemDelegate(new PaintedItemDelegate(
            list, [this, list](QPainter* p, const QStyleOptionViewItem& o, int row) { PaintEntry(p, o, list, row); }));
        list->PaintFace = [this, list](QPainter& p, const QRect& rect, int index) {
            QStyleOptionViewItem option;
            option.rect = rect;
            option.font = list->font();
            if (index >= 0) PaintEntry(&p, option, list, index);
        };
    }
    Checked_ALL = SpeedButton(Panel_Source, "Checked_ALL", "Выделить все тесты", QStyle::SP_DialogApplyButton);
    None_Checked = SpeedButton(Panel_Source, "None_Checked", "Отменить все выделения", QStyle::SP_DialogResetButton);
    Label_Source = new QLabel(Panel_Source);
    Label_Source->setObjectName("Label_Source");
    sourceRow->addWidget(Source_List, 1);
    sourceRow->addWidget(Checked_ALL);
    sourceRow->addWidget(None_Checked);
    sourceRow->addWidget(Label_Source);
    Label_Target = new QLabel(Panel_Target);
    Label_Target->setObjectName("Label_Target");
    targetRow->addWidget(Target_List, 1);
    targetRow->addWidget(Label_Target);
    Source = new QLabel("Source", this);
    Source->setObjectName("Source");
    Source->hide();

    IN_Box = new QListWidget(this);
    IN_Box->setObjectName("IN_Box");
    OUT_Box = new QListWidget(this);
    OUT_Box->setObjectName("OUT_Box");
    IN_Box->setItemDelegate(new PaintedItemDelegate(
        IN_Box, [this](QPainter* p, const QStyleOptionViewItem& o, int row) { PaintSection(p, o, IN_Box, SourceMarks, row); },
        [](int) { return 16; }));
    OUT_Box->setItemDelegate(new PaintedItemDelegate(
        OUT_Box, [this](QPainter* p, const QStyleOptionViewItem& o, int row) { PaintSection(p, o, OUT_Box, TargetMarks, row); },
        [](int) { return 16; }));

    auto* middle = new QVBoxLayout;
    Copy_Test = SpeedButton(this, "Copy_Test", "Копируем информацию о тестах...", QStyle::SP_ArrowRight);
    Copy_ALLTest = SpeedButton(this, "Copy_ALLTest", "Копируем информацию о тестах для ВСЕХ пользователей...",
                               QStyle::SP_MediaSeekForward);
    Copy_Test->setEnabled(false);
    Copy_ALLTest->hide();
    ProgressBar = new QProgressBar(this);
    ProgressBar->setObjectName("ProgressBar");
    ProgressBar->setFixedWidth(40);
    ProgressBar->setTextVisible(false);
    ProgressBar->hide();
    middle->addStretch(1);
    middle->addWidget(Copy_Test);
    middle->addWidget(Copy_ALLTest);
    middle->addWidget(ProgressBar);
    middle->addStretch(1);

    Label_FileName = new QLabel(this);
    Label_FileName->setObjectName("Label_FileName");
    Cancel_Button = new QPushButton(U("Выход"), this);
    Cancel_Button->setObjectName("Cancel_Button");
    Cancel_Button->setAutoDefault(false);
    layout->addWidget(Panel_Source, 0, 0);
    layout->addWidget(Panel_Target, 0, 2);
    layout->addWidget(IN_Box, 1, 0);
    layout->addLayout(middle, 1, 1);
    layout->addWidget(OUT_Box, 1, 2);
    layout->addWidget(Label_FileName, 2, 0, 1, 2);
    layout->addWidget(Cancel_Button, 2, 2, Qt::AlignRight);
    layout->setColumnStretch(0, 1);
    layout->setColumnStretch(2, 1);

    OpenDialog = new FileDialogComponent(this);
    OpenDialog->setObjectName("OpenDialog");
    SaveDialog = new FileDialogComponent(this);
    SaveDialog->setObjectName("SaveDialog");
    for (FileDialogComponent* d : {OpenDialog, SaveDialog}) d->SetFilter("Test_INFO: (*.ini) | *.ini");
    Timer1 = new QTimer(this);
    Timer1->setObjectName("Timer1");
    Timer1->setInterval(100);
    Timer1->setSingleShot(true);
    Timer2 = new QTimer(this);
    Timer2->setObjectName("Timer2");
    Timer2->setInterval(300);
    Timer2->setSingleShot(true);

    connect(Source_List, &EditorComboBox::CloseUp, this, &TForm_ManagerTests::Source_ListCloseUp);
    connect(Target_List, &EditorComboBox::CloseUp, this, &TForm_ManagerTests::Target_ListCloseUp);
    connect(IN_Box, &QListWidget::itemChanged, this, &TForm_ManagerTests::IN_BoxClickCheck);
    connect(IN_Box, &QListWidget::itemClicked, this, &TForm_ManagerTests::IN_BoxMouseUp);
    connect(Checked_ALL, &QToolButton::clicked, this, &TForm_ManagerTests::Checked_ALLClick);
    connect(None_Checked, &QToolButton::clicked, this, &TForm_ManagerTests::None_CheckedClick);
    connect(Copy_Test, &QToolButton::clicked, this, &TForm_ManagerTests::Copy_TestClick);
    connect(Copy_ALLTest, &QToolButton::clicked, this, &TForm_ManagerTests::Copy_ALLTestClick);
    connect(Cancel_Button, &QPushButton::clicked, this, &TForm_ManagerTests::Cancel_ButtonClick);
    connect(Timer1, &QTimer::timeout, this, &TForm_ManagerTests::Timer1Timer);
    connect(Timer2, &QTimer::timeout, this, &TForm_ManagerTests::Timer2Timer);

    Label_Target->clear();
    LocalizeForm(this, hooks_.LanguageFile);
}

void TForm_ManagerTests::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    // Both boxes share the width; the progress bar follows the copy button.
    const int width = (this->width() - 64) / 2;
    IN_Box->setMinimumWidth(std::max(100, width - 20));
    OUT_Box->setMinimumWidth(std::max(100, width - 20));
}

void TForm_ManagerTests::FormShow() {
    if (hooks_.InterfaceFont != QFont()) setFont(hooks_.InterfaceFont);
    texts_ = LoadTestManagementTexts(hooks_.LanguageFile);
    {
        const QSignalBlocker a(Source_List), b(Target_List);
        Source_List->clear();
        Target_List->clear();
        for (EditorComboBox* list : {Source_List, Target_List}) {
            list->addItem(Q(texts_.Guest_str));
            for (const auto& name : operators_) list->addItem(Q(name));
        }
        Source_List->addItem(Q(texts_.FromIniFile_str));
        Target_List->addItem(Q(texts_.ForAllUsers_str));
        Target_List->addItem(Q(texts_.ToIniFile_str));
        Target_List->setCurrentIndex(-1);
        Source_List->setCurrentIndex(0);
    }
    LoadSource(0);
    CopyForAll = false;
    setWindowTitle(Q(texts_.Manager_Caption));
    if (ImportMode) {
        const QSignalBlocker a(Source_List), b(Target_List);
        Target_List->setCurrentIndex(ForAllUsersEntry());
        Source_List->setCurrentIndex(FromFileEntry());
        LoadSource(-2);
    }
}

void TForm_ManagerTests::FormActivate() { Timer1->start(); }

QMessageBox::StandardButton TForm_ManagerTests::Ask(const QString& text, QMessageBox::Icon icon,
                                   QMessageBox::StandardButtons buttons, QMessageBox::StandardButton defaultButton) {
    return AskBox(hooks_.Ask, this, Q(texts_.Attention_str), text, icon, buttons, defaultButton);
}

std::filesystem::path TForm_ManagerTests::EntryFile(int entry, bool target) {
    const std::filesystem::path dir = hooks_.TestsFile ? hooks_.TestsFile->ApplicationDir : std::filesystem::path();
    EditorComboBox* list = target ? Target_List : Source_List;
    const std::string text = entry >= 0 && entry < list->count() ? list->itemText(entry).toStdString() : std::string();
    const std::filesystem::path file = ManagerEntryFile(dir, entry, text);
    if (file.empty()) Ask(Q(FormatMessage(texts_.UnsafeOperator_str, text)), QMessageBox::Warning, QMessageBox::Ok);
    return file;
}

bool TForm_ManagerTests::LoadInto(const std::filesystem::path& file, QListWidget* box, std::vector<std::string>& marks,
                                  bool checkable) {
    const QSignalBlocker block(box);
    box->clear();
    marks.clear();
    if (file.empty() || !hooks_.TestsFile) return false;
    const FileSectionList list = ListFileSections(file, CertificateFile(*hooks_.TestsFile));
    for (const auto& message : list.Messages) Ask(Q(message), QMessageBox::NoIcon, QMessageBox::Ok);
    if (!list.Error.empty()) Ask(Q(list.Error), QMessageBox::Warning, QMessageBox::Ok);
    if (!list.Exists) return false;
    for (const auto& item : list.Items) {
        marks.push_back(item.Mark());
        auto* entry = new QListWidgetItem(Q(item.Display), box);
        if (checkable) {
            entry->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
            entry->setCheckState(Qt::Unchecked);
        }
    }
    return true;
}

void TForm_ManagerTests::LoadSource(int a) {
    OpenDialog->SetInitialDir(Q(hooks_.ResultDir));
    IN_Box->clear();
    Label_Source->clear();
    std::filesystem::path path;
    if (a == -2) {
        std::error_code ec;
        if (ImportMode && std::filesystem::exists(ImportFile, ec)) {
            path = ImportFile;
        } else {
            const QString chosen = hooks_.ChooseOpenFile ? hooks_.ChooseOpenFile(*OpenDialog)
                                                         : QFileDialog::getOpenFileName(this, OpenDialog->Title(),
                                                                                        OpenDialog->InitialDir(),
                                                                                        OpenDialog->QtFilter());
            path = chosen.toStdString();
        }
    } else if (a >= 0) {
        path = EntryFile(a, false);
    }
    SourceFile = LoadInto(path, IN_Box, SourceMarks, true) ? path.string() : std::string();
    const QFontMetrics metrics(Label_FileName->font());
    Label_FileName->setText(metrics.elidedText(Q(SourceFile), Qt::ElideMiddle, std::max(40, Label_FileName->width())));
    Label_FileName->setToolTip(Q(SourceFile));
    UpdateCopyButtons();
    if (ImportMode) Timer2->start();
}

void TForm_ManagerTests::LoadTarget(int a) {
    SaveDialog->SetInitialDir(Q(SaveDialogFolder(hooks_.ResultDir)));
    OUT_Box->clear();
    Label_Target->clear();
    std::filesystem::path path;
    if (a == -3) {
        path = TargetFile;
    } else if (a == -2) {
        const QString chosen = hooks_.ChooseSaveFile ? hooks_.ChooseSaveFile(*SaveDialog)
                                                     : QFileDialog::getSaveFileName(this, SaveDialog->Title(),
                                                                                    SaveDialog->InitialDir(),
                                                                                    SaveDialog->QtFilter());
        path = WithIniExtension(chosen.toStdString());
    } else if (a == ForAllUsersEntry()) {
        // Every user's file is the target: there is no one file to show.
        path.clear();
    } else if (a >= 0) {
        path = EntryFile(a, true);
    }
    TargetFile = path.string();
    LoadInto(path, OUT_Box, TargetMarks, false);
    ShowTargetCount();
}

void TForm_ManagerTests::UpdateCopyButtons() {
    int c = 0;
    for (int i = 0; i < IN_Box->count(); ++i)
        if (IN_Box->item(i)->checkState() == Qt::Checked) ++c;
    const int t = IN_Box->count();
    const int target = Target_List->currentIndex();
    const bool forAll = target == ForAllUsersEntry();
    Copy_Test->setEnabled(c > 0 && target >= 0 && (Source_List->currentIndex() != target || forAll));
    Copy_ALLTest->setVisible(forAll && Copy_Test->isEnabled());
    Label_Source->setText(QString("%1 / %2 %3").arg(c).arg(t).arg(Source->text()));
}

void TForm_ManagerTests::ShowTargetCount() { Label_Target->setText(QString("%1 %2").arg(OUT_Box->count()).arg(Source->text())); }

void TForm_ManagerTests::Source_ListCloseUp() {
    Cancel_Button->setFocus();
    const int i = Source_List->currentIndex();
    LoadSource(i == FromFileEntry() ? -2 : i);
}

void TForm_ManagerTests::Target_ListCloseUp() {
    Cancel_Button->setFocus();
    const int i = Target_List->currentIndex();
    LoadTarget(i == ToFileEntry() ? -2 : i);
    UpdateCopyButtons();
}

void TForm_ManagerTests::IN_BoxMouseUp() {
    Cancel_Button->setFocus();
    UpdateCopyButtons();
}

void TForm_ManagerTests::IN_BoxClickCheck() {
    Cancel_Button->setFocus();
    UpdateCopyButtons();
}

void TForm_ManagerTests::Checked_ALLClick() {
    {
        const QSignalBlocker block(IN_Box);
        for (int i = 0; i < IN_Box->count(); ++i) IN_Box->item(i)->setCheckState(Qt::Checked);
    }
    UpdateCopyButtons();
    IN_Box->viewport()->update();
}

void TForm_ManagerTests::None_CheckedClick() {
    {
        const QSignalBlocker block(IN_Box);
        for (int i = 0; i < IN_Box->count(); ++i) IN_Box->item(i)->setCheckState(Qt::Unchecked);
    }
    UpdateCopyButtons();
    IN_Box->viewport()->update();
}

std::vector<bool> TForm_ManagerTests::ChosenSections() const {
    std::vector<bool> chosen;
    for (int i = 0; i < IN_Box->count(); ++i) chosen.push_back(IN_Box->item(i)->checkState() == Qt::Checked);
    return chosen;
}

ExistingSectionAnswer TForm_ManagerTests::AskExisting(const CheckedSection& section) {
    if (hooks_.CloseWaitWindow) hooks_.CloseWaitWindow();
    const std::string text = hooks_.Test_Exist0_str + " " + section.Raw.Name + "  " + hooks_.Test_Exist1_str + " " +
                             hooks_.Test_Exist2_str;
    const auto answer = Ask(Q(text), QMessageBox::Warning, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
                            QMessageBox::Cancel);
    if (hooks_.ShowWaitWindow) hooks_.ShowWaitWindow();
    if (answer == QMessageBox::Yes) return ExistingSectionAnswer::Replace;
    if (answer == QMessageBox::No) return ExistingSectionAnswer::Skip;
    return ExistingSectionAnswer::Stop;
}

SectionCopyTexts TForm_ManagerTests::CopyTexts() const { return CopyTextsOf(texts_, hooks_.Test_Limit_str); }

void TForm_ManagerTests::Copy_TestClick() {
    if (Target_List->currentIndex() == ForAllUsersEntry()) {
        Copy_ALLTestClick();
        return;
    }
    if (TrimText(TargetFile).empty() || SourceFile == TargetFile || !hooks_.TestsFile) return;
    ProgressBar->setRange(0, std::max(1, IN_Box->count()));
    ProgressBar->setValue(0);
    ProgressBar->show();
    if (hooks_.ShowWaitWindow) hooks_.ShowWaitWindow();
    SectionCopyRequest request;
    request.Target = TargetFile;
    request.AskExisting = [this](const CheckedSection& s) { return AskExisting(s); };
    request.AskAboutReportForms = true;
    const SectionCopyResult result =
        CopyTestFileSections(SourceFile, ChosenSections(), request, *hooks_.TestsFile, CopyTexts());
    ProgressBar->setValue(ProgressBar->maximum());
    ProgressBar->hide();
    if (hooks_.CloseWaitWindow) hooks_.CloseWaitWindow();
    if (result.Refused || result.Failed) {
        CopyFailed = true;
        Ask(Q(result.Message), QMessageBox::Warning, QMessageBox::Ok);
        return;
    }
    // What was left out (sections the reader could not read back, the limit) is said first; what
    // was taken is written.
    if (result.Partial()) {
        CopyFailed = true;
        Ask(Q(result.Message), QMessageBox::Warning, QMessageBox::Ok);
    } else if (!result.Kept.empty()) {
        // Settings the target kept by the rule are said, and the copy counts as done.
        Ask(Q(result.Message), QMessageBox::Information, QMessageBox::Ok);
    }
    if (!result.Written) return;
    CopyWritten = true;
    if (CopyForAll) {
        rereadOwed_ = true;
        return;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    if (hooks_.ReadOwnTests) hooks_.ReadOwnTests();
    LoadTarget(Target_List->currentIndex() == ToFileEntry() ? -3 : Target_List->currentIndex());
    QApplication::restoreOverrideCursor();
    if (result.Appended > 0) Ask(Q(texts_.SaveCopy_str), QMessageBox::Information, QMessageBox::Ok);
}

void TForm_ManagerTests::Copy_ALLTestClick() {
    if (SourceFile.empty() || !hooks_.TestsFile) return;
    CopyForAll = true;
    const int sourceEntry = Source_List->currentIndex() == FromFileEntry() ? -1 : Source_List->currentIndex();
    if (hooks_.ShowWaitWindow) hooks_.ShowWaitWindow();
    const auto copies = CopyIntoEveryUserFile(SourceFile, ChosenSections(), hooks_.TestsFile->ApplicationDir, operators_,
                                              sourceEntry, *hooks_.TestsFile, CopyTexts(), texts_.UnsafeOperator_str,
                                              [this](const CheckedSection& s) { return AskExisting(s); });
    if (hooks_.CloseWaitWindow) hooks_.CloseWaitWindow();
    int appended = 0;
    for (const auto& copy : copies) {
        if (copy.Result.Refused || copy.Result.Failed) {
            CopyFailed = true;
            Ask(Q(copy.Result.Message), QMessageBox::Warning, QMessageBox::Ok);
        } else if (copy.Result.Partial()) {
            // The file took the rest; the box names it.
            CopyFailed = true;
            Ask(Q(copy.Target.string() + ":\r\n" + copy.Result.Message), QMessageBox::Warning, QMessageBox::Ok);
        } else if (!copy.Result.Kept.empty()) {
            Ask(Q(copy.Target.string() + ":\r\n" + copy.Result.Message), QMessageBox::Information, QMessageBox::Ok);
        }
        if (copy.Result.Written) {
            CopyWritten = true;
            rereadOwed_ = true;
        }
        appended += copy.Result.Appended;
    }
    CopyForAll = false;
    AfterCopies();
    {
        const QSignalBlocker block(Target_List);
        Target_List->setCurrentIndex(ForAllUsersEntry());
    }
    LoadTarget(ForAllUsersEntry());
    UpdateCopyButtons();
    if (appended > 0) Ask(Q(texts_.SaveCopy_str), QMessageBox::Information, QMessageBox::Ok);
}

void TForm_ManagerTests::AfterCopies() {
    // The program's own file may be among those written: it reads its tests again once.
    if (rereadOwed_ && hooks_.ReadOwnTests) hooks_.ReadOwnTests();
    rereadOwed_ = false;
}

void TForm_ManagerTests::Cancel_ButtonClick() {
    AfterCopies();
    done(QDialog::Rejected);
}

void TForm_ManagerTests::Timer1Timer() {
    Timer1->stop();
    if (!hooks_.TestsFile) return;
    const std::filesystem::path own =
        hooks_.TestsFile->TestsFilePath.empty() ? TestsFileTarget(*hooks_.TestsFile) : hooks_.TestsFile->TestsFilePath;
    std::error_code ec;
    const bool exists = std::filesystem::exists(own, ec);
    if (exists ? IsWritableTestsFile(own) : true) return;
    Ask(Q(own.string() + " - " + texts_.OnlyRead_str), QMessageBox::Warning, QMessageBox::Ok);
    Cancel_ButtonClick();
}

void TForm_ManagerTests::Timer2Timer() {
    Timer2->stop();
    Checked_ALLClick();
}

void TForm_ManagerTests::PaintEntry(QPainter* p, const QStyleOptionViewItem& o, const EditorComboBox* list, int row) {
    const bool selected = o.state & QStyle::State_Selected;
    const bool special = row == list->count() - 1 || (list == Target_List && row == list->count() - 2);
    p->fillRect(o.rect, selected ? kListSelected : kListBackground);
    p->setPen(selected ? (special ? Qt::yellow : Qt::white) : (special ? Qt::red : Qt::black));
    p->setFont(o.font);
    p->drawText(o.rect, Qt::AlignCenter | Qt::TextSingleLine, list->itemText(row));
}

void TForm_ManagerTests::PaintSection(QPainter* p, const QStyleOptionViewItem& o, const QListWidget* box,
                                      const std::vector<std::string>& marks, int row) {
    const QRect r = o.rect;
    p->fillRect(r, (o.state & QStyle::State_Selected) ? kListBackground.darker(110) : kListBackground);
    p->setPen(Qt::black);
    QFont font = o.font;
    int left = r.left();
    if (box == IN_Box && box->item(row)) {
        // The check box of the item, drawn where the default drawing would put it.
        QStyleOptionButton check;
        check.rect = QRect(r.left() + 1, r.top(), 16, r.height());
        check.state = QStyle::State_Enabled |
                      (box->item(row)->checkState() == Qt::Checked ? QStyle::State_On : QStyle::State_Off);
        box->style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &check, p, box);
        left += 18;
    }
    if (row >= 0 && static_cast<size_t>(row) < marks.size()) {
        const std::string& mark = marks[static_cast<size_t>(row)];
        const size_t blank = mark.find(' ');
        const std::string state = mark.substr(0, blank);
        const std::string version = blank == std::string::npos ? std::string() : mark.substr(blank + 1);
        QFont small = font;
        small.setPointSizeF(std::max(1.0, font.pointSizeF() - 1));
        p->setFont(small);
        p->drawText(r.adjusted(0, 0, -4, 0), Qt::AlignVCenter | Qt::AlignRight | Qt::TextSingleLine, Q(version) + " ");
        if (state == "1") p->drawPixmap(left + 2, r.top(), EditorImage(SealImage(false, hooks_.IdLang != 0)));
    }
    p->setFont(font);
    if (box->item(row))
        p->drawText(QRect(left + 25, r.top(), r.width() - 25, r.height()), Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
                    box->item(row)->text());
}

}  // namespace lumora::ui
