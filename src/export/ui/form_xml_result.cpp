/*
 * Runs the XML protocol dialog from its first appearance to its close. Showing or activating the
 * form starts a one-shot timer, and the timer's handler does the work: it builds a protocol or
 * takes an existing file, copies it to the conversion target when one is set, and gives it to the
 * report library for the preview. BuildInto is the build step that the dialog shares with
 * TXMLResult. The flags started_, converted_ and PreviewShown carry the state from one event to
 * the next.
 */
#include "export/ui/form_xml_result.h"

#include <QApplication>
#include <QEventLoop>
#include <QMessageBox>
#include <QScreen>
#include <QVBoxLayout>

#include <system_error>

#include "export/xml_protocol.h"
#include "export/xml_protocol_file.h"
#include "platform/file_io.h"
#include "platform/ui/qt_text.h"
#include "shell/text_lines.h"
#include "shell/ui/localize_form.h"

namespace lumora {

namespace {

// The error_code overload does not throw for a path that cannot be examined; such a path counts as
// missing, as do an empty path and a directory.
bool FileExists(const std::string& path) {
    std::error_code ec;
    return !path.empty() && std::filesystem::is_regular_file(path, ec);
}

// Builds and writes the protocol; the reason in `problem` when nothing was written.
std::string BuildInto(const XmlProtocolSource& source, bool sigmoidItems, const std::function<void(int)>& progress,
                      std::string& problem) {
    // A name that is already set is reused, so a later build writes over the earlier protocol at
    // the same path.
    if (XmlProtocolFileName().empty()) MakeTempXmlFileName();
    const std::string file = XmlProtocolFileName();
    XmlProtocolOptions options;
    options.SigmoidItems = sigmoidItems;
    options.Progress = progress;
    const ReportLibrary* library = source.Library;
    // Without this library call ProgramMap stays unset, and the builder then writes "-" as the
    // program name of the Cp_All channels.
    if (library && library->HasGetReportFormInfo())
        options.ProgramMap = [library](const std::string& form) { return library->GetReportFormInfo(form, "").NameList; };
    try {
        // Run is called inside the try, so a run that cannot be gathered is reported like a failed
        // build or write. The run is a temporary that lives until BuildProtocolDocument returns,
        // which is long enough for a builder that only refers to it.
        const platform::XmlDocument doc = BuildProtocolDocument(source.Run(), options);
        SaveProtocolXml(doc, file);
    } catch (const std::exception& error) {
        problem = error.what();
        // No older protocol may stand in for this run's.
        std::error_code ec;
        // A failed removal is ignored; the empty path returned next is what tells the caller that
        // there is no protocol.
        std::filesystem::remove(file, ec);
        return {};
    }
    return file;
}

}  // namespace

TForm_XMLResult::TForm_XMLResult(XmlProtocolSource source, QWidget* parent) : QDialog(parent), source_(std::move(source)) {
    setObjectName("Form_XMLResult");
    setWindowTitle(QString::fromUtf8("Бланк ответа"));
    setWindowFlags(Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    resize(581, 476);
    QFont font("Tahoma");
    setFont(font);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addStretch();
    Status_XML = new QStatusBar(this);
    Status_XML->setObjectName("Status_XML");
    Status_XML->setSizeGripEnabled(false);
    StatusPanel0 = new QLabel(Status_XML);
    StatusPanel0->setFixedWidth(200);
    StatusPanel1 = new QLabel(Status_XML);
    StatusPanel1->setFixedWidth(200);
    StatusPanel1->setAlignment(Qt::AlignCenter);
    StatusPanel2 = new QLabel(Status_XML);
    StatusPanel2->setFixedWidth(50);
    Status_XML->addWidget(StatusPanel0);
    Status_XML->addWidget(StatusPanel1);
    Status_XML->addWidget(StatusPanel2);
    layout->addWidget(Status_XML);
    // The progress bar lies inside the first panel.
    ProgressBar = new QProgressBar(StatusPanel0);
    ProgressBar->setObjectName("ProgressBar");
    ProgressBar->setRange(0, 100);
    ProgressBar->setValue(0);
    ProgressBar->setTextVisible(false);
    // A width of 196 at offset 2 leaves 2 pixels free on either side of the 200 pixel panel.
    ProgressBar->setGeometry(2, 2, 200 - 4, 16);
    ProgressBar->setStyleSheet("QProgressBar::chunk { background: #8080FF; }");
    ProgressBar->hide();
    Timer_start = new QTimer(this);
    Timer_start->setObjectName("Timer_start");
    Timer_start->setInterval(100);
    Timer_start->setSingleShot(true);
    connect(Timer_start, &QTimer::timeout, this, &TForm_XMLResult::Timer_startTimer);
}

// The preview is drawn into this form's window, so it is closed here, while the QDialog base and
// its window handle still exist.
TForm_XMLResult::~TForm_XMLResult() {
    if (source_.Library) source_.Library->ClosePreview();
}

void TForm_XMLResult::Message(const QString& text) {
    if (ShowMessage) ShowMessage(text);
    else QMessageBox(QMessageBox::NoIcon, QString(), text, QMessageBox::Ok, this).exec();
}

std::string TForm_XMLResult::BuildProtocolXml() {
    std::string problem;
    XmlFileName = BuildInto(source_, true, [this](int p) { SetProgress(p); }, problem);
    if (!problem.empty()) Message(Q(problem));
    return XmlFileName;
}

// The conversion finishes through reject() whether or not the copy worked, so the returned code
// cannot tell the two apart; Converted() can.
int TForm_XMLResult::RunModal() {
    if (source_.ConvertTarget.empty()) return exec();
    QEventLoop loop;
    connect(this, &QDialog::finished, &loop, &QEventLoop::quit);
    setWindowModality(Qt::ApplicationModal);
    show();
    loop.exec();
    return result();
}

// Pumping events repaints the bar during a long build, but it also lets other handlers of the form
// run in the middle of that build.
void TForm_XMLResult::SetProgress(int percent) {
    ProgressBar->setValue(percent);
    QCoreApplication::processEvents();
}

void TForm_XMLResult::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    FormShow();
    // The start runs once, after the form first comes up: a box the start shows activates the
    // form again, and a start at every activation would bring such a box back without end.
    if (!started_) FormActivate();
}

bool TForm_XMLResult::event(QEvent* event) {
    if (event->type() == QEvent::WindowActivate && !started_) FormActivate();
    return QDialog::event(event);
}

void TForm_XMLResult::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    FormResize();
}

void TForm_XMLResult::FormShow() {
    const QString caption = ui::GetMessageText(this, "Form_Caption", source_.LanguageFile);
    if (!caption.isEmpty()) setWindowTitle(caption);
}

void TForm_XMLResult::FormActivate() {
    // Set before hide() and the timer, so that a show or activation event arriving from here on
    // cannot start the work a second time.
    started_ = true;
    if (!source_.ConvertTarget.empty()) hide();
    Timer_start->start();
}

void TForm_XMLResult::Timer_startTimer() {
    Timer_start->stop();
    ProgressBar->show();
    StatusPanel1->setText("create XML ...");
    ProgressBar->setValue(0);
    // With building switched off, the protocol built before is used if its file still exists,
    // otherwise the fallback file for the application folder.
    if (BuildOnShow) {
        BuildProtocolXml();
    } else if (FileExists(XmlProtocolFileName())) {
        XmlFileName = XmlProtocolFileName();
    } else {
        XmlFileName = FallbackXmlProtocolFile(source_.ApplicationDir.string()).string();
    }
    const bool convert = !source_.ConvertTarget.empty();
    if (convert) {
        // A failed build leaves XmlFileName empty, so nothing is copied and the conversion is
        // reported as failed.
        if (FileExists(XmlFileName)) {
            try {
                platform::CopyFileAtomically(XmlFileName, source_.ConvertTarget);
                converted_ = true;
            } catch (const platform::FileError&) {
                converted_ = false;
            }
        }
        if (!converted_) Message("Error convert");
        reject();
    }
    const ReportLibrary* library = source_.Library;
    if (library && library->Has(ReportEntry::PrepareReportsForXMLFile) && library->Has(ReportEntry::ShowPreview) &&
        library->Has(ReportEntry::Initialize) && FileExists(XmlFileName)) {
        ProgressBar->show();
        StatusPanel1->setText("create report ...");
        ProgressBar->setValue(0);
        const std::string error = library->PrepareReportsForXMLFile(XmlFileName, source_.AnalysisName, [this](int done, int total) {
            // For example, 3 of 8 reports give 300 / 8 = 37 percent; the check on total avoids a
            // division by zero.
            if (total > 0) SetProgress(done * 100 / total);
        });
        // NoMessages silences only the library's texts here and below; a failed build or
        // conversion still shows its box.
        if (!TrimText(error).empty() && !source_.NoMessages) Message(Q(error));
        const std::string shown = library->ShowPreview(static_cast<std::uint64_t>(winId()));
        if (!TrimText(shown).empty() && !source_.NoMessages) Message(Q(shown));
        PreviewShown = true;
    }
    StatusPanel1->clear();
    ProgressBar->hide();
    if (converted_) reject();
}

// The library draws into the window itself, outside any Qt layout, so a new size needs another
// ShowPreview. Resizes before the first preview do nothing.
void TForm_XMLResult::FormResize() {
    if (source_.Library && source_.Library->Has(ReportEntry::ShowPreview) && PreviewShown)
        source_.Library->ShowPreview(static_cast<std::uint64_t>(winId()));
}

std::string TXMLResult::BuildProtocolXml(std::string& problem) {
    XmlFileName = BuildInto(source_, false, {}, problem);
    return XmlFileName;
}

}  // namespace lumora
