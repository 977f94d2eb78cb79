// TForm_XMLResult: the XML protocol form. It builds the XML protocol of the analysed run (or takes
// the one built before), lets the outside report library prepare its reports from it and draw
// its preview inside the form; with "/Convert" it copies the protocol to the file named on the
// command line instead and closes. TXMLResult: the older builder the library asks for.
#pragma once

#include <QDialog>
#include <QLabel>
#include <QProgressBar>
#include <QStatusBar>
#include <QTimer>

#include <filesystem>
#include <functional>
#include <string>

#include "export/export_run.h"
#include "testdefs/report_library.h"

namespace lumora {

// What the protocol forms need of the program.
struct XmlProtocolSource {
    std::function<ExportRun()> Run;             // the analysis frame's run
    const ReportLibrary* Library = nullptr;     // the frame's report library, when loaded
    std::filesystem::path ApplicationDir;
    std::filesystem::path LanguageFile;
    std::filesystem::path ConvertTarget;        // "/Convert": the file the protocol goes to
    bool NoMessages = false;                    // "/NoMessages"
    std::string AnalysisName;                   // the Cp_All form chosen among the analysis kinds
};

class TForm_XMLResult : public QDialog {
    Q_OBJECT
public:
    explicit TForm_XMLResult(XmlProtocolSource source, QWidget* parent = nullptr);
    ~TForm_XMLResult() override;

    QStatusBar* Status_XML;
    QLabel* StatusPanel0;
    QLabel* StatusPanel1;
    QLabel* StatusPanel2;
    QProgressBar* ProgressBar;
    QTimer* Timer_start;

    std::string XmlFileName;
    bool PreviewShown = false;
    bool BuildOnShow = true;

    // Builds the protocol into XmlProtocolFileName (a fresh name when none is made yet) and
    // returns the path. A protocol that cannot be built or written is reported through
    // ShowMessage, and the path of no file is returned.
    std::string BuildProtocolXml();
    void SetProgress(int percent);

    void FormShow();
    void FormActivate();
    void Timer_startTimer();
    void FormResize();
    void Report_SheetResize() {}

    // The copy for "/Convert" succeeded.
    bool Converted() const { return converted_; }

    // Shows the form modally until it closes. The conversion hides the form as it comes up,
    // before a loop of exec() exists, and a hidden dialog's close never ends that loop: the
    // conversion runs in a loop of its own that ends when the form finishes.
    int RunModal();

    // A plain message box; tests answer it.
    std::function<void(const QString& text)> ShowMessage;

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;

private:
    void Message(const QString& text);
    XmlProtocolSource source_;
    bool started_ = false;
    bool converted_ = false;
};

// The builder the report library's CreateProtocolXmlFile uses: the same document without the
// sigmoid figures of the Cp_All channels, and no progress.
class TXMLResult {
public:
    explicit TXMLResult(XmlProtocolSource source) : source_(std::move(source)) {}
    std::string XmlFileName;
    // As TForm_XMLResult::BuildProtocolXml; `problem` gets the reason when nothing was written.
    std::string BuildProtocolXml(std::string& problem);

private:
    XmlProtocolSource source_;
};

}  // namespace lumora
