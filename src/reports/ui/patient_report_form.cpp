/*
 * Runs a window around one PatientReport: options, sample list, preview, printing, saving and an
 * unattended batch run. PrepareReport is the centre: it copies the controls into the report's
 * view, builds the pages and gives them to the preview, and frxReportEndDoc then unlocks the side
 * panel. Sample ticks go straight into the report, and ShowView copies the report's state back to
 * the controls. In a batch run frxReportEndDoc also exports the finished pages and starts the next
 * preparation until the report asks to close.
 */
#include "reports/ui/patient_report_form.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QImage>
#include <QMessageBox>
#include <QVBoxLayout>
#include <QWheelEvent>

#include "platform/report/report_export.h"
#include "platform/ui/qt_text.h"
#include "reports/ui/medic_info_form.h"
#include "shell/main_state.h"
#include "shell/operators.h"
#include "shell/preferences.h"
#include "shell/ui/localize_form.h"
#include "shell/ui/save_dialog.h"

namespace lumora {

namespace {

const QColor kInfoBackground(0xFF, 0xFF, 0xE1);

}  // namespace

// The report is taken over before BuildControls runs, because that method asks it for the name of
// the conclusion box.
PatientReportForm::PatientReportForm(std::unique_ptr<PatientReport> report, QWidget* parent)
    : QDialog(parent), report_(std::move(report)) {
    setObjectName(Q(report_->FormName));
    BuildControls();
    ui::LocalizeForm(this, report_->Source.LanguageFile);
    // The language file's zoom items leave its first one chosen; the list shows the zoom itself.
    ui::ShowZoomText(Zoom_Preview, frxPreview);
    if (!Font_Name.empty()) {
        QFont font = this->font();
        font.setFamily(Q(Font_Name));
        setFont(font);
    }
    report_->LoadPicture = [](const std::filesystem::path& file) -> std::shared_ptr<const report::RasterImage> {
        const QImage image(QString::fromStdString(file.string()));
        if (image.isNull()) return nullptr;
        return std::make_shared<report::RasterImage>(report::FromQImage(image));
    };
    // The posted work runs from the event loop, after the current handler has returned. With this
    // window as the timer's context, Qt drops the work if the window is destroyed first.
    report_->frxReport.Events.Post = [this](std::function<void()> f) { QTimer::singleShot(0, this, std::move(f)); };
    ChooseSaveFile = [this](const ui::FileDialogComponent& dialog, const QString& extension) {
        return ui::RunSaveDialog(this, dialog, extension);
    };
    RunMedicInfo = [](TForm_MedicInfo& dialog) { return dialog.exec(); };
    ShowError = [this](const QString& caption, const QString& text) { QMessageBox::warning(this, caption, text); };
    FillSampleList();
    Edit_InfoLab->setEnabled(report_->ResultCount() > 0);
}

PatientReportForm::~PatientReportForm() = default;

void PatientReportForm::BuildControls() {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    Panel1 = new QWidget(this);
    Panel1->setObjectName("Panel1");
    outer->addWidget(Panel1);
    auto* layout = new QVBoxLayout(Panel1);
    Panel2 = new QWidget(Panel1);
    Panel2->setObjectName("Panel2");
    auto* bar = new QHBoxLayout(Panel2);
    auto tool = [this, bar](QToolButton*& b, const char* name, const char* text, const char* hint) {
        b = new QToolButton(Panel2);
        b->setObjectName(name);
        b->setText(U(text));
        b->setToolTip(U(hint));
        bar->addWidget(b);
    };
    CloseReport = new QPushButton(U("Закрыть"), Panel2);
    CloseReport->setObjectName("CloseReport");
    bar->addWidget(CloseReport);
    tool(PrintReport, "PrintReport", "Печать", "Печать отчета");
    tool(SaveReport, "SaveReport", "Сохранить", "Сохранить отчёт как...");
    tool(WholePage_Button, "WholePage_Button", "Страница", "Помещается страница целиком");
    tool(PageWidth_Button, "PageWidth_Button", "По ширине", "Помещается страница по ширине");
    tool(ManyPages_Button, "ManyPages_Button", "Две страницы", "Помещается две страницы по ширине");
    Zoom_Preview = ui::MakeZoomList(Panel2);
    bar->addWidget(Zoom_Preview);
    tool(Edit_InfoLab, "Edit_InfoLab", "Информация", "Заполнить информационные поля отчёта");
    bar->addStretch();
    layout->addWidget(Panel2);

    auto* body = new QHBoxLayout;
    Panel3 = new QWidget(Panel1);
    Panel3->setObjectName("Panel3");
    Panel3->setFixedWidth(160);
    auto* panel = new QVBoxLayout(Panel3);
    // The ampersand is doubled because Qt takes a single one as a shortcut mark.
    Black_White = new QCheckBox(U("B&&W"), Panel3);
    Black_White->setObjectName("Black_White");
    Result_info = new QCheckBox(U("Заключение"), Panel3);
    Result_info->setObjectName(report_->ConclusionBoxName());
    Result_info->setChecked(true);
    auto_res = new QRadioButton(U("Автоматическое"), Panel3);
    auto_res->setObjectName("auto_res");
    manual_res = new QRadioButton(U("Ручное"), Panel3);
    manual_res->setObjectName("manual_res");
    manual_res->setChecked(true);
    for (QWidget* w : std::initializer_list<QWidget*>{Black_White, Result_info, auto_res, manual_res}) panel->addWidget(w);
    auto* all = new QHBoxLayout;
    On_AllSample = new QToolButton(Panel3);
    On_AllSample->setObjectName("On_AllSample");
    On_AllSample->setText("+");
    On_AllSample->setToolTip(U("Включить все образцы"));
    Off_AllSample = new QToolButton(Panel3);
    Off_AllSample->setObjectName("Off_AllSample");
    Off_AllSample->setText("-");
    Off_AllSample->setToolTip(U("Выключить все образцы"));
    all->addWidget(On_AllSample);
    all->addWidget(Off_AllSample);
    all->addStretch();
    panel->addLayout(all);
    List_Sample = new QListWidget(Panel3);
    List_Sample->setObjectName("List_Sample");
    List_Sample->setToolTip(U("Показывать пациентов..."));
    QPalette palette = List_Sample->palette();
    palette.setColor(QPalette::Base, kInfoBackground);
    List_Sample->setPalette(palette);
    panel->addWidget(List_Sample);
    panel->addStretch();
    body->addWidget(Panel3);
    frxPreview = new report::ReportPreview(Panel1);
    frxPreview->setObjectName("frxPreview");
    body->addWidget(frxPreview, 1);
    layout->addLayout(body, 1);

    SaveMenu = new QMenu(this);
    SaveMenu->setObjectName("SaveMenu");
    const ui::SaveFormatItems formats = ui::AddSaveFormatItems(SaveMenu);
    RTF_format = formats.RTF_format;
    PDF_format = formats.PDF_format;
    JPG_format = formats.JPG_format;
    HTML_format = formats.HTML_format;
    ODT_format = formats.ODT_format;
    RTF_format->setEnabled(false);
    ODT_format->setEnabled(false);
    SaveDialog1 = new ui::FileDialogComponent(this);
    SaveDialog1->setObjectName("SaveDialog1");
    SaveDialog1->SetTitle(U("Сохранить результаты анализа как ..."));
    Timer_PageNo = new QTimer(this);
    Timer_PageNo->setObjectName("Timer_PageNo");
    Timer_PageNo->setInterval(200);
    Timer_PageNo->setSingleShot(true);

    connect(CloseReport, &QPushButton::clicked, this, [this] { CloseReportClick(); });
    connect(PrintReport, &QToolButton::clicked, this, [this] { PrintReportClick(); });
    connect(SaveReport, &QToolButton::clicked, this, [this] { SaveReportClick(); });
    connect(WholePage_Button, &QToolButton::clicked, this, [this] { WholePage_ButtonClick(); });
    connect(PageWidth_Button, &QToolButton::clicked, this, [this] { PageWidth_ButtonClick(); });
    connect(ManyPages_Button, &QToolButton::clicked, this, [this] { ManyPages_ButtonClick(); });
    connect(Zoom_Preview, qOverload<int>(&QComboBox::activated), this, [this](int i) { Zoom_PreviewSelect(i); });
    connect(Edit_InfoLab, &QToolButton::clicked, this, [this] { Edit_InfoLabClick(); });
    // clicked, unlike toggled, is not emitted by setChecked, so ShowView can set the boxes without
    // starting a new preparation.
    connect(Black_White, &QCheckBox::clicked, this, [this] { Black_WhiteClick(); });
    connect(Result_info, &QCheckBox::clicked, this, [this] { Result_infoClick(); });
    connect(auto_res, &QRadioButton::clicked, this, [this] { auto_resClick(); });
    connect(manual_res, &QRadioButton::clicked, this, [this] { auto_resClick(); });
    connect(On_AllSample, &QToolButton::clicked, this, [this] { OnOff_AllSampleClick(1); });
    connect(Off_AllSample, &QToolButton::clicked, this, [this] { OnOff_AllSampleClick(0); });
    // itemChanged also fires for changes made in code, which is why FillSampleList and ShowView
    // block the list's signals.
    connect(List_Sample, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) { List_SampleClickCheck(item); });
    connect(RTF_format, &QAction::triggered, this, [this] { RTF_formatClick(); });
    connect(PDF_format, &QAction::triggered, this, [this] { PDF_formatClick(); });
    connect(JPG_format, &QAction::triggered, this, [this] { JPG_formatClick(); });
    connect(HTML_format, &QAction::triggered, this, [this] { HTML_formatClick(); });
    connect(ODT_format, &QAction::triggered, this, [this] { ODT_formatClick(); });
    connect(Timer_PageNo, &QTimer::timeout, this, [this] { Timer_PageNoTimer(); });
    connect(frxPreview, &report::ReportPreview::Clicked, this, [this] { frxPreviewClick(); });
    connect(frxPreview, &report::ReportPreview::ObjectClicked, this,
            [this](const report::PreparedObject& o, Qt::MouseButton b, const QPoint&) { frxReportClickObject(o, b); });
    resize(1100, 800);
}

// Rows follow the report's result order, so a row number serves as the sample index in Ticked and
// SetTicked. The list shows at least one row and at most ListRows(): with a limit of 30, 5 results
// give 80 pixels plus the frame, and 40 results give 480 and scroll.
void PatientReportForm::FillSampleList() {
    const QSignalBlocker block(List_Sample);
    List_Sample->clear();
    for (int i = 0; i < report_->ResultCount(); ++i) {
        auto* item = new QListWidgetItem(Q(report_->ListText(i)), List_Sample);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setSizeHint(QSize(item->sizeHint().width(), 16));
    }
    ShowView();
    const int rows = std::min(ListRows(), std::max(report_->ResultCount(), 1));
    List_Sample->setFixedHeight(rows * 16 + 2 * List_Sample->frameWidth());
}

// The reverse of TakeView. It has to run after code changes the report's view directly, or the
// next PrepareReport would read the old control values back into the view.
void PatientReportForm::ShowView() {
    // Setting a check state or colour would otherwise fire itemChanged and start
    // List_SampleClickCheck. The blocker restores the earlier state on leaving, so signals stay
    // blocked for FillSampleList when it is the caller.
    const QSignalBlocker block(List_Sample);
    for (int i = 0; i < List_Sample->count(); ++i) {
        QListWidgetItem* item = List_Sample->item(i);
        const bool ticked = report_->Ticked(i);
        item->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
        // A ticked sample in black, an unticked one in silver.
        item->setForeground(ticked ? QColor(Qt::black) : QColor(0xC0, 0xC0, 0xC0));
    }
    const PatientReportView& v = report_->View;
    Black_White->setChecked(v.BlackWhite);
    Result_info->setChecked(v.ResultInfo);
    // Both calls are needed: Qt refuses to uncheck the active button of an exclusive pair, so the
    // switch is made by the call that passes true.
    auto_res->setChecked(v.AutoRes);
    manual_res->setChecked(!v.AutoRes);
    auto_res->setEnabled(v.ResultInfo);
    manual_res->setEnabled(v.ResultInfo);
}

// Sample ticks are not read here, since List_SampleClickCheck and OnOff_AllSampleClick put them
// into the report at once.
void PatientReportForm::TakeView() {
    PatientReportView& v = report_->View;
    v.BlackWhite = Black_White->isChecked();
    v.ResultInfo = Result_info->isChecked();
    v.AutoRes = auto_res->isChecked();
}

// shown_ is set before the rest because EnterBatchMode calls show() and so brings another show
// event. FormShown precedes the first PrepareReport, so what a derived window sets up there is in
// place.
void PatientReportForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (shown_) return;
    shown_ = true;
    const QString caption = Q(report_->Text("Form_Caption"));
    if (!caption.isEmpty()) setWindowTitle(caption);
    FormShown();
    if (report_->AutoGeneration.Enabled) EnterBatchMode();
    if (OpensOnWholePage()) WholePage_ButtonClick();
    PrepareReport();
}

// Shrinks the window to a strip 10 pixels high with a progress bar. The run starts with no sample
// ticked, and ShowView carries the new conclusion option to its check box, where the next TakeView
// will read it.
void PatientReportForm::EnterBatchMode() {
    PatientReport& r = *report_;
    r.TickAll(false);
    r.View.ResultInfo = r.AutoGeneration.Options.Conclusion_Report;
    ShowView();
    setWindowState(Qt::WindowNoState);
    // Qt hides a window whose flags are changed, hence the show() at the end.
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    Panel1->hide();
    BatchProgress = new QProgressBar(this);
    BatchProgress->setObjectName("BatchProgress");
    BatchProgress->setGeometry(0, 0, width(), 10);
    BatchProgress->setMaximum(r.AutoGeneration.SampleCount);
    BatchProgress->setValue(0);
    BatchProgress->setTextVisible(false);
    BatchProgress->setStyleSheet("QProgressBar::chunk { background-color: #8080FF; }");
    BatchProgress->show();
    setFixedHeight(10);
    show();
}

// QDialog sends accept, reject and the closing of a visible window through done, so MergeBack runs
// on each of these ways out, before the dialog ends.
void PatientReportForm::done(int result) {
    report_->MergeBack();
    QDialog::done(result);
}

void PatientReportForm::wheelEvent(QWheelEvent* event) {
    frxPreview->ScrollByWheel(event->angleDelta().y());
    event->accept();
}

// The controls are read first so that the new pages reflect them. The side panel stays disabled
// until EndDoc, which keeps ticks and options from being changed meanwhile, and the handler is
// installed before Prepare so that it is there when the report ends.
void PatientReportForm::PrepareReport() {
    TakeView();
    Panel3->setEnabled(false);
    report_->frxReport.Events.EndDoc = [this] { frxReportEndDoc(); };
    frxPreview->SetReport(std::make_shared<report::PreparedReport>(report_->Prepare(&measure_)));
    ++preparations_;
}

// The returned step says what follows: export the pages just prepared, move the progress bar,
// prepare again or close. PrepareNext leads back here through the next EndDoc, and that is the
// batch loop.
void PatientReportForm::frxReportEndDoc() {
    Panel3->setEnabled(true);
    PatientReport& r = *report_;
    const BatchStep step = r.EndDocBatchStep();
    if (step.Export) {
        // Starts as a failure, so a missing preparation is recorded for this sample as "no pages".
        report::ExportResult result{false, "no pages", {}};
        if (const auto pages = Prepared()) {
            const ReportImageOptions& o = r.AutoGeneration.Options;
            if (step.Jpeg) result = report::ExportJpeg(*pages, *step.Export, {o.JPEG_quality, o.JPEG_resolution, o.JPEG_cutpage});
            else result = report::ExportPdf(*pages, *step.Export, {r.Text("Form_Caption"), step.ExportedSample});
        }
        // One sample that cannot be written is named; the others go on.
        if (!result.Ok) r.BatchExportFailed(step.ExportedSample, result.Error);
    }
    ShowView();
    if (BatchProgress && step.Progress >= 0) BatchProgress->setValue(step.Progress);
    if (step.PrepareNext) PrepareReport();
    if (step.Close) {
        // Failures are gathered during the run and shown at the end in one message, one per line,
        // so the batch does not wait for an answer after each. NoMessages suppresses the message.
        if (!r.BatchFailures.empty() && !MainForm().Params.NoMessages) {
            QString text;
            for (const std::string& failure : r.BatchFailures) text += Q(failure) + "\n";
            Error(text.trimmed());
        }
        close();
    }
}

// The caption comes from the program's messages, with a built-in text when that one is empty.
// Without a ShowError function nothing is shown.
void PatientReportForm::Error(const QString& reason) {
    const std::string& caption = MainForm().Messages.Error_str;
    if (ShowError) ShowError(caption.empty() ? U("Ошибка!") : Q(caption), reason);
}

void PatientReportForm::PrintReportClick() {
    if (const auto prepared = Prepared()) {
        const report::PrintOutcome outcome = report::PrintReport(*prepared, this, ChoosePrinter);
        if (!outcome.Error.empty()) Error(Q(outcome.Error));
    }
    PrepareReport();
}

void PatientReportForm::SaveReportClick() { SaveMenu->popup(QCursor::pos()); }

// An empty choice means cancel and returns at once, without a new preparation. Both a missing
// preparation and a failed export end in Error, after which the report is still prepared again.
void PatientReportForm::SaveAs(ui::SaveFormat format) {
    SaveDialog1->SetFilter(ui::SaveFilter(format));
    SaveDialog1->SetInitialDir(Q(SaveDialogFolder(report_->Source.ResultDir)));
    const QString chosen = ChooseSaveFile ? ChooseSaveFile(*SaveDialog1, ui::SaveExtension(format)) : QString();
    if (chosen.isEmpty()) return;
    const std::filesystem::path file = report::WithExtension(chosen.toStdString(), ui::SaveExtension(format).toStdString());
    const auto prepared = Prepared();
    const report::ExportResult result = prepared ? ui::ExportInFormat(*prepared, format, file, {report_->Text("Form_Caption"), {}})
                                                 : report::ExportResult{false, "no pages", {}};
    if (!result.Ok) Error(Q(result.Error));
    PrepareReport();
}

// These four change only how the existing pages are displayed, so no new preparation follows.
void PatientReportForm::WholePage_ButtonClick() { ui::FitWholePage(Zoom_Preview, frxPreview); }
void PatientReportForm::PageWidth_ButtonClick() { ui::FitPageWidth(Zoom_Preview, frxPreview); }
void PatientReportForm::ManyPages_ButtonClick() { ui::FitManyPages(Zoom_Preview, frxPreview); }
void PatientReportForm::Zoom_PreviewSelect(int item) { ui::SelectZoomItem(Zoom_Preview, frxPreview, item); }

void PatientReportForm::Black_WhiteClick() { PrepareReport(); }

// PrepareReport picks up the new tick through TakeView. The automatic or manual choice belongs to
// the conclusion, so both buttons are locked while it is off.
void PatientReportForm::Result_infoClick() {
    PrepareReport();
    auto_res->setEnabled(Result_info->isChecked());
    manual_res->setEnabled(Result_info->isChecked());
}

void PatientReportForm::auto_resClick() { PrepareReport(); }

// Tag 0 clears all ticks, any other value sets them. Focus moves to the preview before
// PrepareReport disables the panel that holds the clicked button.
void PatientReportForm::OnOff_AllSampleClick(int tag) {
    report_->TickAll(tag != 0);
    ShowView();
    frxPreview->setFocus();
    PrepareReport();
}

void PatientReportForm::List_SampleClickCheck(QListWidgetItem* item) {
    const int row = List_Sample->row(item);
    report_->SetTicked(row, item->checkState() == Qt::Checked);
    ShowView();
    frxPreview->setFocus();
    PrepareReport();
}

// ShowView runs after a cancel too; a change made to the view during the dialog would otherwise be
// overwritten by the next TakeView.
bool PatientReportForm::RunInformationDialog() {
    TForm_MedicInfo dialog(*report_, this);
    const int result = RunMedicInfo ? RunMedicInfo(dialog) : dialog.exec();
    ShowView();
    return result == QDialog::Accepted;
}

// The page is noted first because the new preparation replaces the report in the preview. Only an
// accepted dialog marks the information as changed and writes the file; if writing fails, the
// message is the file's path. The report is prepared again either way, and the timer returns to
// the noted page in windows that ask for it.
void PatientReportForm::Edit_InfoLabClick() {
    report_->CurrentPage = frxPreview->CurrentPage();
    if (RunInformationDialog()) {
        report_->InfoChanged = true;
        if (!report_->WriteLabInfoFile()) Error(Q(report_->LabInfoFile().string()));
    }
    PrepareReport();
    if (ReturnsToPageAfterDialog()) Timer_PageNo->start();
}

void PatientReportForm::frxPreviewClick() { report_->CurrentPage = frxPreview->CurrentPage(); }

void PatientReportForm::Timer_PageNoTimer() {
    Timer_PageNo->stop();
    frxPreview->SetCurrentPage(report_->CurrentPage);
}

// By default a click with any mouse button on the object of this name opens the information
// dialog, and clicks on other objects do nothing.
void PatientReportForm::frxReportClickObject(const report::PreparedObject& object, Qt::MouseButton) {
    if (object.Name == "Memo_ResultInfo") Edit_InfoLabClick();
}

}  // namespace lumora
