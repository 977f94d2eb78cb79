/*
 * Drives the zoom list and the save formats for report windows, keeping no state of its own: the
 * caller passes in the list, the menu, the preview or the pages. The zoom functions first change
 * the preview and then write the zoom it reports back into the list, so the text follows the
 * preview and not the chosen item. The save functions turn one format value into a dialog filter,
 * an extension and an exporter call.
 */
#include "reports/ui/preview_tools.h"

namespace lumora::ui {

QComboBox* MakeZoomList(QWidget* parent) {
    auto* list = new QComboBox(parent);
    list->setObjectName("Zoom_Preview");
    list->setToolTip(QString::fromUtf8("Масштаб изображения"));
    list->setEditable(true);
    // SelectZoomItem goes by position: items 6 and 7 must stay the two fits, and the others must
    // begin with a number and a space.
    list->addItems({"25 %", "50 %", "75 %", "100 %", "150 %", "200 %", QString::fromUtf8("по ширине страницы"),
                    QString::fromUtf8("страница целиком")});
    list->setCurrentIndex(3);
    return list;
}

SaveFormatItems AddSaveFormatItems(QMenu* menu) {
    // The menu owns the actions it creates here, so the returned pointers last no longer than the
    // menu.
    const auto item = [menu](const char* name, const char* text) {
        QAction* a = menu->addAction(QString::fromUtf8(text));
        a->setObjectName(name);
        return a;
    };
    SaveFormatItems items{};
    items.RTF_format = item("RTF_format", "*.rtf  MS Word");
    items.PDF_format = item("PDF_format", "*.pdf  Acrobat Reader");
    items.JPG_format = item("JPG_format", "*.jpg  JPEG");
    items.HTML_format = item("HTML_format", "*.html HTML");
    items.ODT_format = item("ODT_format", "*.odt Open Office");
    return items;
}

// The cast drops the fraction, so a zoom of 0.758 shows as "75 %".
void ShowZoomText(QComboBox* zoomList, const report::ReportPreview* preview) {
    zoomList->setEditText(QString::number(static_cast<int>(preview->Zoom() * 100)) + " %");
}

void SelectZoomItem(QComboBox* zoomList, report::ReportPreview* preview, int item) {
    if (item == 6) {
        preview->SetZoomMode(report::ReportPreview::ZoomMode::PageWidth);
    } else if (item == 7) {
        preview->SetZoomMode(report::ReportPreview::ZoomMode::WholePage);
    } else {
        bool ok = false;
        // "150 %" gives "150" and a zoom of 1.5. An index outside the list gives an empty text,
        // which fails to parse and falls back to 100.
        int percent = zoomList->itemText(item).section(' ', 0, 0).toInt(&ok);
        if (!ok) percent = 100;
        preview->SetZoom(percent / 100.0);
    }
    preview->setFocus();
    ShowZoomText(zoomList, preview);
}

void FitManyPages(QComboBox* zoomList, report::ReportPreview* preview) {
    preview->SetZoomMode(report::ReportPreview::ZoomMode::ManyPages);
    const double width = preview->FirstPageWidth();
    // The divisor counts two pages plus half a page width to spare: a workspace of 1032 and a page
    // width of 800 give 1000 / 2000, a zoom of 0.5. A width of zero, which would divide by zero,
    // leaves the zoom to the mode.
    if (width > 0) preview->SetZoom((preview->WorkspaceWidth() - 32) / (width * 2.5), true);
    ShowZoomText(zoomList, preview);
}

void FitWholePage(QComboBox* zoomList, report::ReportPreview* preview) {
    preview->SetZoomMode(report::ReportPreview::ZoomMode::WholePage);
    ShowZoomText(zoomList, preview);
}

void FitPageWidth(QComboBox* zoomList, report::ReportPreview* preview) {
    preview->SetZoomMode(report::ReportPreview::ZoomMode::PageWidth);
    ShowZoomText(zoomList, preview);
}

// The text before the bar is what the user reads, the part after it is the file pattern.
QString SaveFilter(SaveFormat format) {
    switch (format) {
        case SaveFormat::Rtf: return " MS Word: *.rtf; | *.rtf;";
        case SaveFormat::Pdf: return "Adobe Acrobat: *.pdf; | *.pdf;";
        case SaveFormat::Jpeg: return " JPEG: *.jpg; | *.jpg;";
        case SaveFormat::Html: return " HTML: *.html; | *.html;";
        case SaveFormat::Odt: return " ODT: *.odt; | *.odt;";
    }
    return {};
}

QString SaveExtension(SaveFormat format) {
    switch (format) {
        case SaveFormat::Rtf: return ".rtf";
        case SaveFormat::Pdf: return ".pdf";
        case SaveFormat::Jpeg: return ".jpg";
        case SaveFormat::Html: return ".html";
        case SaveFormat::Odt: return ".odt";
    }
    return {};
}

// The PDF and JPEG options reach just their own exporter; the other formats ignore them.
report::ExportResult ExportInFormat(const report::PreparedReport& pages, SaveFormat format, const std::filesystem::path& file,
                                    const report::PdfOptions& pdf, const report::JpegOptions& jpeg) {
    switch (format) {
        case SaveFormat::Rtf: return report::ExportRtf(pages, file);
        case SaveFormat::Pdf: return report::ExportPdf(pages, file, pdf);
        case SaveFormat::Jpeg: return report::ExportJpeg(pages, file, jpeg);
        case SaveFormat::Html: return report::ExportHtml(pages, file);
        case SaveFormat::Odt: return report::ExportOdt(pages, file);
    }
    // A value outside the enumeration comes back as a failed result, which the caller handles like
    // a failed export.
    return {false, "unknown format", {}};
}

}  // namespace lumora::ui
