// TForm_Report: the general report on the results of the open analysis in a modal window: the
// preview, the tool bar (print, save in five formats, three fit buttons, zoom, close), the view
// panel whose boxes choose the sections, the date button, and the copy of a clicked table or
// picture. The report itself (lists, template, values, layout) is GeneralReport.
#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

#include <functional>
#include <memory>

#include "platform/report/report_painter.h"
#include "platform/report/report_preview.h"
#include "platform/report/report_print.h"
#include "reports/general_report.h"
#include "shell/ui/file_dialog_component.h"
#include "shell/ui/save_dialog.h"

namespace lumora {

class TForm_Report : public QDialog {
    Q_OBJECT
public:
    explicit TForm_Report(GeneralReportSource source, QWidget* parent = nullptr);

    // View panel.
    QWidget* Panel3;
    QCheckBox *Table_view, *Fam_View, *Hex_View, *Rox_View, *Cy5_View, *Cy55_View, *FamHex_View;
    QCheckBox *Statistic_view, *StandartCurve_view, *Plate_view, *Add_Standart, *BlackWhite, *Report_Samples;
    QToolButton* Button_VisibleDate;
    // Tool bar.
    QToolButton *PrintReport, *SaveReport, *WholePage_Button, *PageWidth_Button, *ManyPages_Button, *Color_Button;
    QComboBox* Zoom_Preview;
    QPushButton* CloseReport;
    report::ReportPreview* frxPreview;
    QMenu* SaveMenu;
    QAction *TXT_format, *RTF_format, *PDF_format, *JPG_format, *HTML_format, *ODT_format;
    QMenu* PopupMenu_ClipBoard;
    QAction *Cut_Item, *Copy_Item, *Paste_Item;
    QTimer* Timer1;
    ui::FileDialogComponent* SaveDialog1;

    GeneralReport Report;

    // Handlers, named after their controls.
    void FormActivate();
    void Timer1Timer();
    void FamHex_ViewClick();
    void StandartCurve_viewClick();
    void frxReportEndDoc();
    void PrintReportClick();
    void SaveReportClick();
    void RTF_formatClick();
    void PDF_formatClick();
    void JPG_formatClick();
    void HTML_formatClick();
    void ODT_formatClick();
    void WholePage_ButtonClick();
    void PageWidth_ButtonClick();
    void ManyPages_ButtonClick();
    void Zoom_PreviewSelect(int item);
    void Button_VisibleDateClick();
    void frxReportClickObject(const report::PreparedObject& object, Qt::MouseButton button, const QPoint& globalPos);
    void Copy_ItemClick();
    void CloseReportClick() { close(); }

    // The pages shown now.
    std::shared_ptr<const report::PreparedReport> Prepared() const { return frxPreview->SharedReport(); }
    // Preparations so far.
    int Preparations() const { return preparations_; }

    // What the form asks of the user; tests answer instead. The file of a save (empty to
    // cancel), the printer, a message, a pop-up menu.
    std::function<QString(const ui::FileDialogComponent& dialog, const QString& extension)> ChooseSaveFile;
    report::PrinterChoice ChoosePrinter;
    std::function<void(const QString& caption, const QString& text)> ShowError;
    std::function<void(QMenu* menu, const QPoint& globalPos)> PopupAt;

protected:
    void showEvent(QShowEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void BuildControls();
    // Prepares the report with the boxes as they are and shows it (the end of the document
    // comes queued and enables the view panel again).
    void PrepareReport();
    void ViewBoxClicked(bool samplesPages);
    void ShowZoom();
    enum class Format { Rtf, Pdf, Jpeg, Html, Odt };
    void SaveAs(Format format);
    void Error(const std::string& key, const std::string& reason);

    report::QtTextMeasurer measure_;
    int preparations_ = 0;
    bool activated_ = false;
};

}  // namespace lumora
