// The window every patient report of the assay families shares: the tool bar (close, print,
// save in the formats of the form, the fit buttons and the zoom list, the information dialog),
// the sample panel (black-and-white, conclusion, automatic or manual conclusion, all samples on
// or off, the sample list with its ticks) and the preview. Every change of a tick or switch
// prepares the report again; the end of each preparation enables the panel and, in a batch
// export, renders the next sample into the picture folder. Closing merges the edited patient
// records into the run's list. The families' forms (TForm_BiocenoseReport, TForm_HpvReport,
// TForm_ImmunityReport, TForm_snp4, TForm_SNPReport) derive from it with their report.
#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QListWidget>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QToolButton>

#include <functional>
#include <memory>

#include "platform/report/report_painter.h"
#include "platform/report/report_preview.h"
#include "platform/report/report_print.h"
#include "reports/patient_report.h"
#include "reports/ui/preview_tools.h"
#include "shell/ui/file_dialog_component.h"

namespace lumora {

class TForm_MedicInfo;

class PatientReportForm : public QDialog {
    Q_OBJECT
public:
    PatientReportForm(std::unique_ptr<PatientReport> report, QWidget* parent);
    ~PatientReportForm() override;

    PatientReport& Core() { return *report_; }
    const PatientReport& Core() const { return *report_; }

    QWidget *Panel1, *Panel2, *Panel3;
    QPushButton* CloseReport;
    QToolButton *PrintReport, *SaveReport, *WholePage_Button, *PageWidth_Button, *ManyPages_Button, *Edit_InfoLab;
    QComboBox* Zoom_Preview;
    QCheckBox *Black_White, *Result_info;
    QRadioButton *auto_res, *manual_res;
    QToolButton *On_AllSample, *Off_AllSample;
    QListWidget* List_Sample;
    report::ReportPreview* frxPreview;
    QMenu* SaveMenu;
    QAction *RTF_format, *PDF_format, *JPG_format, *HTML_format, *ODT_format;
    ui::FileDialogComponent* SaveDialog1;
    QTimer* Timer_PageNo;
    QProgressBar* BatchProgress = nullptr;

    // The handlers, named after their controls.
    void CloseReportClick() { close(); }
    void PrintReportClick();
    void SaveReportClick();
    void RTF_formatClick() { SaveAs(ui::SaveFormat::Rtf); }
    void PDF_formatClick() { SaveAs(ui::SaveFormat::Pdf); }
    void JPG_formatClick() { SaveAs(ui::SaveFormat::Jpeg); }
    void HTML_formatClick() { SaveAs(ui::SaveFormat::Html); }
    void ODT_formatClick() { SaveAs(ui::SaveFormat::Odt); }
    void WholePage_ButtonClick();
    void PageWidth_ButtonClick();
    void ManyPages_ButtonClick();
    void Zoom_PreviewSelect(int item);
    void Black_WhiteClick();
    void Result_infoClick();
    void auto_resClick();
    void OnOff_AllSampleClick(int tag);
    void List_SampleClickCheck(QListWidgetItem* item);
    void Edit_InfoLabClick();
    void frxPreviewClick();
    void Timer_PageNoTimer();
    void frxReportEndDoc();
    virtual void frxReportClickObject(const report::PreparedObject& object, Qt::MouseButton button);

    // Prepares the report with the switches as they stand and shows it; the end of the document
    // comes queued.
    void PrepareReport();
    std::shared_ptr<const report::PreparedReport> Prepared() const { return frxPreview->SharedReport(); }
    int Preparations() const { return preparations_; }

    // What the form asks of the user; tests answer instead: the file of a save (empty to
    // cancel), the printer, the information dialog (its modal result), a message.
    std::function<QString(const ui::FileDialogComponent& dialog, const QString& extension)> ChooseSaveFile;
    report::PrinterChoice ChoosePrinter;
    std::function<int(TForm_MedicInfo& dialog)> RunMedicInfo;
    std::function<void(const QString& caption, const QString& text)> ShowError;

protected:
    void showEvent(QShowEvent* event) override;
    // However the window ends (the close button, the close box, Escape, the batch's last
    // sample), the edited patient records join the run's list.
    void done(int result) override;
    void wheelEvent(QWheelEvent* event) override;

    // The family's steps: once the window shows (before the first preparation), and after the
    // information dialog closed with OK (the timer brings back the page when the family has one).
    virtual void FormShown() {}
    virtual bool ReturnsToPageAfterDialog() const { return false; }
    // The zoom of the first preparation (the HPV family and the biocenosis report open on the
    // whole page).
    virtual bool OpensOnWholePage() const { return true; }
    // Rows the sample list shows at most.
    virtual int ListRows() const { return 16; }
    // Opens the information dialog; true when it closed with OK.
    bool RunInformationDialog();
    // The controls from the core's switches and ticks, and the switches from the controls.
    void ShowView();
    void TakeView();
    void Error(const QString& reason);
    void SaveAs(ui::SaveFormat format);
    // The window as the thin progress bar of a batch export.
    void EnterBatchMode();

private:
    void BuildControls();
    void FillSampleList();

    std::unique_ptr<PatientReport> report_;
    report::QtTextMeasurer measure_;
    int preparations_ = 0;
    bool shown_ = false;
};

}  // namespace lumora
