/*
 * Carries out a piece of work on a worker thread while a modal dialog shows its progress. Showing
 * the form starts a zero-length timer, whose slot starts the thread; progress and the end of the
 * work come back to the GUI thread as queued calls. Finish then joins the thread and accepts the
 * dialog. Prepare and SetWork belong before the form is shown, and the report and the error are to
 * be read after it has closed, because the worker writes both without a lock.
 */
#include "analysis/ui/analysis_result_form.h"

#include "shell/ui/localize_form.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QMetaObject>
#include <QPalette>
#include <QProgressBar>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

namespace lumora::ui {

std::atomic<bool> AnalysisFormOpen{false};

namespace {

QLabel* MakeLabel(QWidget* parent, const char* name, const QString& text) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    return label;
}

// The fixed size reserves the space while the label is still empty, so the rows don't shift when a
// mark appears.
QLabel* MakeImage(QWidget* parent, const char* name) {
    auto* image = new QLabel(parent);
    image->setObjectName(name);
    image->setFixedSize(16, 16);
    return image;
}

}  // namespace

TAnalysisResult_Form::TAnalysisResult_Form(QWidget* owner, std::filesystem::path languageFile, const QString& fontName)
    : QDialog(owner), languageFile_(std::move(languageFile)) {
    setObjectName("TAnalysisResult_Form");
    setWindowTitle(QString::fromUtf8("Анализ результатов"));
    setModal(true);

    auto* layout = new QVBoxLayout(this);
    ProgressBar = new QProgressBar(this);
    ProgressBar->setObjectName("ProgressBar");
    ProgressBar->setTextVisible(false);
    QPalette bar = ProgressBar->palette();
    bar.setColor(QPalette::Highlight, QColor(128, 128, 255));
    ProgressBar->setPalette(bar);
    layout->addWidget(ProgressBar);

    Panel1 = new QFrame(this);
    Panel1->setObjectName("Panel1");
    Panel1->setFrameShape(QFrame::StyledPanel);
    auto* grid = new QGridLayout(Panel1);
    // The rows hold references to the pointer members, so the loop below fills the members
    // themselves. The row order is also the order on screen.
    const struct {
        QLabel*& image;
        const char* imageName;
        QLabel*& label;
        const char* labelName;
        const char* text;
    } rows[] = {
        {Image_Sort, "Image_Sort", Sort_Label, "Sort_Label", "Выборка данных "},
        {Image_FFT, "Image_FFT", FFT_Label, "FFT_Label", "Фильтрация данных"},
        {Image_BL, "Image_BL", BaseLine_Label, "BaseLine_Label", "Базовая линия"},
        {Image_Fit, "Image_Fit", Fitting_Label, "Fitting_Label", "Фитирование данных "},
        {Image_AmplNorm, "Image_AmplNorm", AmplNorm_Label, "AmplNorm_Label", "Амплитудная нормализация"},
        {Image_MeltCurve, "Image_MeltCurve", MeltCurve_Label, "MeltCurve_Label", "Кривая плавления"},
    };
    int row = 0;
    for (const auto& r : rows) {
        r.image = MakeImage(Panel1, r.imageName);
        r.label = MakeLabel(Panel1, r.labelName, QString::fromUtf8(r.text));
        grid->addWidget(r.image, row, 0);
        grid->addWidget(r.label, row, 1);
        ++row;
    }
    // Picture sources of the stage marks.
    Image_Ok = MakeImage(Panel1, "Image_Ok");
    // This hidden label just stores the picture that MarkDone copies into the stage rows.
    Image_Ok->setPixmap(style()->standardIcon(QStyle::SP_DialogApplyButton).pixmap(16, 16));
    Image_Ok->hide();
    Image_Bad = MakeImage(Panel1, "Image_Bad");
    Image_Bad->setPixmap(style()->standardIcon(QStyle::SP_DialogCancelButton).pixmap(16, 16));
    Image_Bad->hide();
    layout->addWidget(Panel1);

    Panel2 = new QFrame(this);
    Panel2->setObjectName("Panel2");
    auto* operation = new QVBoxLayout(Panel2);
    Label_Operation = MakeLabel(Panel2, "Label_Operation", QString());
    QFont font = Label_Operation->font();
    if (!fontName.isEmpty()) font.setFamily(fontName);
    Label_Operation->setFont(font);
    operation->addWidget(Label_Operation);
    layout->addWidget(Panel2);

    Timer_Start = new QTimer(this);
    Timer_Start->setObjectName("Timer_Start");
    Timer_Start->setSingleShot(true);
    // With interval 0 the timer fires when control is back in the event loop, so the work starts
    // after showEvent has returned.
    Timer_Start->setInterval(0);
    connect(Timer_Start, &QTimer::timeout, this, &TAnalysisResult_Form::Timer_StartTimer);

    // Runs after all the named child widgets have been created.
    if (!languageFile_.empty()) LocalizeForm(this, languageFile_);
    AnalysisFormOpen = true;
}

TAnalysisResult_Form::~TAnalysisResult_Form() {
    // Destroying a std::thread that is still joinable ends the program, and the worker uses
    // members of this object, so the destructor waits for it.
    if (worker_.joinable()) worker_.join();
    AnalysisFormOpen = false;
}

void TAnalysisResult_Form::Prepare(bool stsSort, bool filterOn, bool hasMeltingPoints) {
    Sort_Label->setEnabled(stsSort);
    FFT_Label->setEnabled(filterOn);
    MeltCurve_Label->setEnabled(hasMeltingPoints);
    // Kept for Finish, which marks the melting stage as done only when there were melting points.
    hasMelting_ = hasMeltingPoints;
}

void TAnalysisResult_Form::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!languageFile_.empty()) {
        const QString caption = GetMessageText(this, "Form_Caption", languageFile_);
        if (!caption.isEmpty()) setWindowTitle(caption);
    }
    setCursor(Qt::WaitCursor);
    // A repeated show event during a run starts nothing. After Finish has joined the thread,
    // showing the form again runs the work again.
    if (!running_ && !worker_.joinable()) Timer_Start->start();
}

void TAnalysisResult_Form::closeEvent(QCloseEvent* event) {
    // The run ends by itself; closing the window before would leave the frame half written.
    if (running_) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

// The Escape key arrives here without a close event, so the running check is needed in this place
// too.
void TAnalysisResult_Form::reject() {
    if (!running_) QDialog::reject();
}

void TAnalysisResult_Form::Timer_StartTimer() {
    Timer_Start->stop();
    // Without work the form closes at once and is accepted, with a default report and no error.
    if (!work_) {
        Finish();
        return;
    }
    // Read and written on the GUI thread alone, so a plain bool is enough. It is set before the
    // thread starts, so the window can't be closed in between.
    running_ = true;
    // The main window's watch for error boxes runs while the analysis does (it stops itself
    // once the form has closed).
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (auto* watch = window->findChild<QTimer*>("Timer_CloseError", Qt::FindDirectChildrenOnly)) watch->start();
    }
    worker_ = std::thread([this] {
        AnalysisProgress progress = [this](AnalysisStage stage, int done, int total) {
            // Widgets may be touched only on the GUI thread, so the update is queued to the thread
            // this form lives in. The values are captured by copy because the worker goes on
            // before the call is handled.
            QMetaObject::invokeMethod(this, [this, stage, done, total] { ShowProgress(stage, done, total); }, Qt::QueuedConnection);
        };
        try {
            report_ = work_(progress);
        } catch (...) {
            // An exception leaving the thread function would end the program. It is kept for the
            // caller, who gets it from Error().
            error_ = std::current_exception();
        }
        // Queued behind the progress calls this thread has posted, so those are shown before the
        // form closes.
        QMetaObject::invokeMethod(this, [this] { Finish(); }, Qt::QueuedConnection);
    });
}

void TAnalysisResult_Form::MarkDone(QLabel* image) { image->setPixmap(Image_Ok->pixmap(Qt::ReturnByValue)); }

// Runs on the GUI thread. The texts are built from the labels' current captions, so they follow
// whatever captions the form shows. A total of 0 turns the bar into Qt's busy indicator, as its
// minimum is 0 as well.
void TAnalysisResult_Form::ShowProgress(AnalysisStage stage, int done, int total) {
    QString text;
    switch (stage) {
        case AnalysisStage::Filter:
            text = FFT_Label->text() + " (" + QString::number(done) + ")";
            break;
        case AnalysisStage::BaselineFit:
            text = BaseLine_Label->text() + ", " + Fitting_Label->text() + " (" + QString::number(done) + ")";
            break;
        case AnalysisStage::Normalisation:
            text = AmplNorm_Label->text() + " (" + QString::number(done) + ")";
            if (done == total) MarkDone(Image_AmplNorm);
            break;
        case AnalysisStage::MeltingSmoothing:
            text = MeltCurve_Label->text() + " (" + QString::number(done) + ")";
            break;
        case AnalysisStage::MeltingAutoGenotype:
            text = "automation analysis of MC (" + QString::number(done) + ")";
            break;
        case AnalysisStage::MeltingStandards:
            text = "analysis of MC with Standarts (" + QString::number(done) + ")";
            break;
    }
    Label_Operation->setText(text);
    ProgressBar->setMaximum(total);
    ProgressBar->setValue(done);
}

void TAnalysisResult_Form::Finish() {
    // Posting this call was the worker's last step, so the wait is short. The join also makes
    // report_ and error_ safely readable here.
    if (worker_.joinable()) worker_.join();
    // Has to precede accept(), as closeEvent and reject refuse while it is set.
    running_ = false;
    MarkDone(Image_AmplNorm);
    if (hasMelting_) MarkDone(Image_MeltCurve);
    // Painted immediately, since accept() would hide the panel before an ordinary update was
    // handled.
    Panel1->repaint();
    unsetCursor();
    AnalysisFormOpen = false;
    // The dialog is accepted after a failed run too; the caller tells the cases apart by Error().
    accept();
}

}  // namespace lumora::ui
