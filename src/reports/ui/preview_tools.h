// What the report windows' tool bars share: the zoom list and the fit buttons over the preview,
// the five save formats with their dialog filters and extensions, and the export of the
// prepared pages in a format.
#pragma once

#include <QAction>
#include <QComboBox>
#include <QMenu>
#include <QString>

#include <filesystem>

#include "platform/report/report_export.h"
#include "platform/report/report_preview.h"

namespace lumora::ui {

// The zoom list "Zoom_Preview" with its eight items, item 3 (100 %) chosen.
QComboBox* MakeZoomList(QWidget* parent);
// The five format items of a save menu, in their order, named after their formats.
struct SaveFormatItems {
    QAction *RTF_format, *PDF_format, *JPG_format, *HTML_format, *ODT_format;
};
SaveFormatItems AddSaveFormatItems(QMenu* menu);

// The zoom list's text: the preview's zoom in whole per cents followed by " %".
void ShowZoomText(QComboBox* zoomList, const report::ReportPreview* preview);
// An item of the zoom list: 0-5 a plain zoom read from the item's number (100 when none),
// 6 page width, 7 whole page; the preview gets the focus and the list the zoom's text.
void SelectZoomItem(QComboBox* zoomList, report::ReportPreview* preview, int item);
// The many-pages mode with two pages side by side in the workspace.
void FitManyPages(QComboBox* zoomList, report::ReportPreview* preview);
void FitWholePage(QComboBox* zoomList, report::ReportPreview* preview);
void FitPageWidth(QComboBox* zoomList, report::ReportPreview* preview);

enum class SaveFormat { Rtf, Pdf, Jpeg, Html, Odt };
// The save dialog's filter and the extension of a format.
QString SaveFilter(SaveFormat format);
QString SaveExtension(SaveFormat format);
report::ExportResult ExportInFormat(const report::PreparedReport& pages, SaveFormat format, const std::filesystem::path& file,
                                    const report::PdfOptions& pdf = {}, const report::JpegOptions& jpeg = {});

}  // namespace lumora::ui
