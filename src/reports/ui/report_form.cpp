/*
 * Runs the general report window: it turns the boxes of the view panel into the view of the
 * report, prepares the pages and hands them to the preview. A click on a box disables the panel,
 * and the report's end-of-document event, posted through the event loop, enables it again.
 * Printing and saving work on the pages the preview holds and then prepare afresh, with a special
 * preparation around an RTF export. Dialogs, messages and pop-up menus go through replaceable
 * function members. The first show starts the activation, which loads the texts before anything is
 * prepared.
 */
#include "reports/ui/report_form.h"

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <filesystem>

#include "platform/report/report_export.h"
#include "platform/ui/qt_text.h"
#include "reports/ui/preview_tools.h"
#include "shell/main_state.h"
#include "shell/operators.h"
#include "shell/preferences.h"
#include "shell/ui/clipboard.h"
#include "shell/ui/localize_form.h"

namespace lumora {

namespace {

// No drawing gives a null image. The size is cut to whole pixels, so 300.7 becomes 300.
QImage DrawingImage(const std::shared_ptr<const report::Drawing>& drawing, double width, double height) {
    if (!drawing) return {};
    return report::RenderDrawingImage(*drawing, static_cast<int>(width), static_cast<int>(height));
}

}  // namespace

// The source is moved into Report, so from here on it must be read as Report.Source. BuildControls
// has to come before the rest of the body, which uses the control pointers it fills.
TForm_Report::TForm_Report(GeneralReportSource source, QWidget* parent) : QDialog(parent), Report(std::move(source)) {
    setObjectName(kGeneralReportFormName);
    setWindowTitle(U("Создание отчета"));
    BuildControls();
    ui::LocalizeForm(this, Report.Source.LanguageFile);
    SaveDialog1->SetTitle(Q(Report.SaveDialogTitle));
    // An empty font name keeps the default font. The close button stands outside Panel3 and needs
    // the font set separately.
    if (!Report.Source.FontName.empty()) {
        QFont font = Panel3->font();
        font.setFamily(Q(Report.Source.FontName));
        Panel3->setFont(font);
        CloseReport->setFont(font);
    }
    // A box disabled here stays disabled when frxReportEndDoc enables Panel3, because Qt keeps a
    // child that was disabled on its own apart from the state of its parent.
    StandartCurve_view->setEnabled(Report.Enabled.StandardCurve);
    Add_Standart->setEnabled(Report.Enabled.AddStandards);
    Statistic_view->setEnabled(Report.Enabled.Statistic);
    Report_Samples->setEnabled(Report.Enabled.Samples);
    // The laboratory's own logo from the program folder, when it has one.
    const std::filesystem::path logo = Report.Source.ApplicationDir / "user_logo.bmp";
    // Without the check for an empty folder the path would be just "user_logo.bmp" and would be
    // looked up in the current working directory.
    if (!Report.Source.ApplicationDir.empty() && std::filesystem::exists(logo)) {
        const QImage image(Q(logo.string()));
        // A file that Qt can't read as an image leaves the report's logo as it was.
        if (!image.isNull()) Report.UserLogo = std::make_shared<report::RasterImage>(report::FromQImage(image));
    }
    Report.frxReport.Events.EndDoc = [this] { frxReportEndDoc(); };
    // The zero timer runs the function from the event loop, after the current handler has
    // returned. With the window as its context, the call is dropped if the window is destroyed
    // first.
    Report.frxReport.Events.Post = [this](std::function<void()> f) { QTimer::singleShot(0, this, std::move(f)); };
    // Default answers for the function members; whoever creates the form can replace them
    // afterwards. ChoosePrinter is not set here and goes to PrintReport as it stands.
    ShowError = [this](const QString& caption, const QString& text) { QMessageBox::warning(this, caption, text); };
    PopupAt = [](QMenu* menu, const QPoint& pos) { menu->popup(pos); };
    ChooseSaveFile = [this](const ui::FileDialogComponent& dialog, const QString& extension) {
        return ui::RunSaveDialog(this, dialog, extension);
    };
}

// Creates the controls, then connects them. The window, its panel or a menu is the Qt parent of
// what is made here, so nothing needs deleting by hand.
void TForm_Report::BuildControls() {
    auto* layout = new QVBoxLayout(this);
    auto* bar = new QHBoxLayout;
    // The button is taken by reference to its member pointer, so the call itself fills the member.
    auto tool = [this, bar](QToolButton*& b, const char* name, const char* text, const char* hint) {
        b = new QToolButton(this);
        b->setObjectName(name);
        b->setText(U(text));
        b->setToolTip(U(hint));
        bar->addWidget(b);
    };
    tool(PrintReport, "PrintReport", "Печать", "Печать отчета");
    tool(SaveReport, "SaveReport", "Сохранить", "Сохранить отчет как ...");
    tool(WholePage_Button, "WholePage_Button", "Страница", "Помещается страница целиком");
    tool(PageWidth_Button, "PageWidth_Button", "По ширине", "Помещается страница по ширине");
    tool(ManyPages_Button, "ManyPages_Button", "Две страницы", "Помещается две страницы по ширине");
    Zoom_Preview = ui::MakeZoomList(this);
    bar->addWidget(Zoom_Preview);
    tool(Color_Button, "Color_Button", "", "");
    Color_Button->hide();
    bar->addStretch();
    CloseReport = new QPushButton(U("Закрыть"), this);
    CloseReport->setObjectName("CloseReport");
    bar->addWidget(CloseReport);
    layout->addLayout(bar);

    auto* body = new QHBoxLayout;
    Panel3 = new QWidget(this);
    Panel3->setObjectName("Panel3");
    auto* panel = new QVBoxLayout(Panel3);
    auto box = [this, panel](QCheckBox*& b, const char* name, const char* text, bool checked) {
        b = new QCheckBox(U(text), Panel3);
        b->setObjectName(name);
        b->setChecked(checked);
        panel->addWidget(b);
    };
    // The table is the one section checked at the start, so the first preparation shows it without
    // the charts.
    box(Table_view, "Table_view", "Таблица результатов", true);
    box(Fam_View, "Fam_View", "Fam", false);
    box(Hex_View, "Hex_View", "Hex", false);
    box(Rox_View, "Rox_View", "Rox", false);
    box(Cy5_View, "Cy5_View", "Cy5", false);
    box(Cy55_View, "Cy55_View", "Cy5.5", false);
    box(FamHex_View, "FamHex_View", "Fam/Hex/Rox/Cy5/Cy5.5", false);
    box(Statistic_view, "Statistic_view", "Статистика дублей", false);
    box(StandartCurve_view, "StandartCurve_view", "Стандартная кривая", false);
    box(Plate_view, "Plate_view", "Расположение пробирок", false);
    box(Add_Standart, "Add_Standart", "Доп. стандарты", false);
    // A single ampersand would mark a keyboard shortcut; the doubled one shows as "B&W".
    box(BlackWhite, "BlackWhite", "B&&W", false);
    box(Report_Samples, "Report_Samples", "Отчёт по образцам", false);
    panel->addStretch();
    Button_VisibleDate = new QToolButton(Panel3);
    Button_VisibleDate->setObjectName("Button_VisibleDate");
    Button_VisibleDate->setText(U("Дата"));
    Button_VisibleDate->setCheckable(true);
    panel->addWidget(Button_VisibleDate);
    body->addWidget(Panel3);
    frxPreview = new report::ReportPreview(this);
    // The stretch of 1 gives the spare width to the preview, while the panel keeps its own.
    body->addWidget(frxPreview, 1);
    layout->addLayout(body, 1);

    SaveMenu = new QMenu(this);
    SaveMenu->setObjectName("SaveMenu");
    auto item = [](QMenu* menu, QAction*& a, const char* name, const char* text) {
        a = menu->addAction(U(text));
        a->setObjectName(name);
    };
    item(SaveMenu, TXT_format, "TXT_format", "*.txt text ");
    TXT_format->setEnabled(false);
    const ui::SaveFormatItems formats = ui::AddSaveFormatItems(SaveMenu);
    RTF_format = formats.RTF_format;
    PDF_format = formats.PDF_format;
    JPG_format = formats.JPG_format;
    HTML_format = formats.HTML_format;
    ODT_format = formats.ODT_format;
    PopupMenu_ClipBoard = new QMenu(this);
    PopupMenu_ClipBoard->setObjectName("PopupMenu_ClipBoard");
    item(PopupMenu_ClipBoard, Cut_Item, "Cut_Item", "Вырезать");
    item(PopupMenu_ClipBoard, Copy_Item, "Copy_Item", "Копировать ");
    item(PopupMenu_ClipBoard, Paste_Item, "Paste_Item", "Вставить");
    Cut_Item->setEnabled(false);
    Paste_Item->setEnabled(false);
    Timer1 = new QTimer(this);
    Timer1->setObjectName("Timer1");
    Timer1->setInterval(2000);
    Timer1->setSingleShot(true);
    SaveDialog1 = new ui::FileDialogComponent(this);
    SaveDialog1->setObjectName("SaveDialog1");

    // The clicked signal doesn't come from setChecked, so code can set a box without starting a
    // preparation.
    for (QCheckBox* b : {Fam_View, Hex_View, Rox_View, Cy5_View, Cy55_View, FamHex_View, Table_view, Add_Standart})
        connect(b, &QCheckBox::clicked, this, [this] { FamHex_ViewClick(); });
    // This group goes through the handler that also brings the samples pages in line with their
    // box.
    for (QCheckBox* b : {StandartCurve_view, Statistic_view, Plate_view, BlackWhite, Report_Samples})
        connect(b, &QCheckBox::clicked, this, [this] { StandartCurve_viewClick(); });
    connect(Button_VisibleDate, &QToolButton::clicked, this, [this] { Button_VisibleDateClick(); });
    connect(PrintReport, &QToolButton::clicked, this, [this] { PrintReportClick(); });
    connect(SaveReport, &QToolButton::clicked, this, [this] { SaveReportClick(); });
    connect(WholePage_Button, &QToolButton::clicked, this, [this] { WholePage_ButtonClick(); });
    connect(PageWidth_Button, &QToolButton::clicked, this, [this] { PageWidth_ButtonClick(); });
    connect(ManyPages_Button, &QToolButton::clicked, this, [this] { ManyPages_ButtonClick(); });
    // The activated signal comes from the user's choice, even of the item already current. Writing
    // the zoom text back into the list doesn't raise it, so there is no loop.
    connect(Zoom_Preview, qOverload<int>(&QComboBox::activated), this, [this](int i) { Zoom_PreviewSelect(i); });
    connect(CloseReport, &QPushButton::clicked, this, [this] { CloseReportClick(); });
    connect(RTF_format, &QAction::triggered, this, [this] { RTF_formatClick(); });
    connect(PDF_format, &QAction::triggered, this, [this] { PDF_formatClick(); });
    connect(JPG_format, &QAction::triggered, this, [this] { JPG_formatClick(); });
    connect(HTML_format, &QAction::triggered, this, [this] { HTML_formatClick(); });
    connect(ODT_format, &QAction::triggered, this, [this] { ODT_formatClick(); });
    connect(Copy_Item, &QAction::triggered, this, [this] { Copy_ItemClick(); });
    connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
    connect(frxPreview, &report::ReportPreview::ObjectClicked, this,
            [this](const report::PreparedObject& o, Qt::MouseButton b, const QPoint& p) { frxReportClickObject(o, b, p); });
    resize(1100, 800);
}

// Show events can come more than once. The flag is set before the call is queued, so a second
// event that arrives before FormActivate has run can't queue it again.
void TForm_Report::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (activated_) return;
    activated_ = true;
    // The activation runs once the window is up, as the window's own activation would.
    QTimer::singleShot(0, this, [this] { FormActivate(); });
}

// The texts are loaded first because the caption and the preparation follow from them. The fit
// comes after the pages are in the preview, and the timer repeats it two seconds later.
void TForm_Report::FormActivate() {
    Report.LoadActivationTexts();
    setWindowTitle(Q(Report.Caption()));
    PrepareReport();
    WholePage_ButtonClick();
    Timer1->start();
}

// Repeats the whole-page fit with the size the window has by now, and moves the focus to the
// preview.
void TForm_Report::Timer1Timer() {
    Timer1->stop();
    frxPreview->setFocus();
    WholePage_ButtonClick();
}

// Copies all the boxes into the view on each call, so changes made to Report.View elsewhere are
// overwritten for the fields set here. To change what is shown, change the box and then call this.
void TForm_Report::PrepareReport() {
    GeneralReportView& v = Report.View;
    v.Table = Table_view->isChecked();
    // The order is fixed: Fam, Hex, Rox, Cy5, Cy5.5. With Hex alone checked the list is false,
    // true, false, false, false.
    v.Channels = {Fam_View->isChecked(), Hex_View->isChecked(), Rox_View->isChecked(), Cy5_View->isChecked(), Cy55_View->isChecked()};
    v.AllChannels = FamHex_View->isChecked();
    v.Statistic = Statistic_view->isChecked();
    v.StandardCurve = StandartCurve_view->isChecked();
    v.Plate = Plate_view->isChecked();
    v.AddStandards = Add_Standart->isChecked();
    v.BlackWhite = BlackWhite->isChecked();
    v.Samples = Report_Samples->isChecked();
    // The sense is reversed: the pressed date button hides the date.
    v.HideDate = Button_VisibleDate->isChecked();
    // The preview gets a new shared object for each preparation, so a caller still holding the
    // earlier pages from Prepared() keeps them intact.
    frxPreview->SetReport(std::make_shared<report::PreparedReport>(Report.Prepare(&measure_)));
    ++preparations_;
}

// The panel is disabled before the preparation because the end of the document is what enables it
// again; in the other order it could stay disabled. Meanwhile no further box can be clicked.
void TForm_Report::ViewBoxClicked(bool samplesPages) {
    if (samplesPages) Report.ShowSamplesPages(Report_Samples->isChecked());
    Panel3->setEnabled(false);
    PrepareReport();
    frxPreview->setFocus();
}

void TForm_Report::FamHex_ViewClick() { ViewBoxClicked(false); }

// Passes the state of Report_Samples whichever box of the group was clicked, so a click on the
// plate box also sets the samples pages to what their box says.
void TForm_Report::StandartCurve_viewClick() { ViewBoxClicked(true); }

void TForm_Report::Button_VisibleDateClick() { ViewBoxClicked(false); }

void TForm_Report::frxReportEndDoc() { Panel3->setEnabled(true); }

// The key picks the message text in the report's language, and a non-empty reason follows on a
// second line. The caption falls back to the built-in word when the main form has none. With
// ShowError unset the error passes silently.
void TForm_Report::Error(const std::string& key, const std::string& reason) {
    const std::string caption = MainForm().Messages.Error_str.empty() ? "Ошибка!" : MainForm().Messages.Error_str;
    const std::string text = GeneralReportOwnText(key, Report.Source.LanguageFile);
    if (ShowError) ShowError(Q(caption), Q(reason.empty() ? text : text + "\n" + reason));
}

void TForm_Report::PrintReportClick() {
    // The local shared pointer keeps the pages alive while the print runs, even if the preview
    // gets another report meanwhile.
    if (const auto prepared = Prepared()) {
        const report::PrintOutcome outcome = report::PrintReport(*prepared, this, ChoosePrinter);
        if (!outcome.Error.empty()) Error("ErrorPrint_str", outcome.Error);
    }
    // Runs whether or not the print succeeded or there was anything to print.
    PrepareReport();
}

// Only opens the menu; the save itself starts from the handler of the chosen format.
void TForm_Report::SaveReportClick() {
    if (PopupAt) PopupAt(SaveMenu, QCursor::pos());
}

void TForm_Report::SaveAs(Format format) {
    // The cast goes by number, so Format and ui::SaveFormat must list the same formats in the same
    // order. A format added to one alone, or in another place, would export as the wrong kind.
    const auto kind = static_cast<ui::SaveFormat>(format);
    SaveDialog1->SetFilter(ui::SaveFilter(kind));
    SaveDialog1->SetInitialDir(Q(SaveDialogFolder(MainForm().ResultDir)));
    if (format == Format::Rtf) {
        // The RTF variant of the layout (no cycle brackets) is prepared for the export.
        Report.RtfExport = true;
        // Comes before the file is asked for, because the export below takes whatever pages the
        // preview holds at that time.
        PrepareReport();
        frxPreview->setFocus();
    }
    // An unset function counts as a cancel, like an empty name: nothing is exported.
    const QString chosen = ChooseSaveFile ? ChooseSaveFile(*SaveDialog1, ui::SaveExtension(kind)) : QString();
    bool exported = false;
    if (!chosen.isEmpty()) {
        // The dialog has given the name its extension; a name that comes in any other way gets it here.
        const std::filesystem::path file = report::WithExtension(chosen.toStdString(), ui::SaveExtension(kind).toStdString());
        report::ExportResult result;
        // With no pages in the preview the result is a failure without a reason, so the message
        // shows its own text alone. The title and file name go in as PDF options, which the other
        // formats ignore.
        if (const auto prepared = Prepared())
            result = ui::ExportInFormat(*prepared, kind, file, {Report.ReportTexts["Titul_str"], Report.Source.FileNameText});
        else
            result = {false, "", {}};
        if (!result.Ok) Error("ErrorExport_str", result.Error);
        exported = result.Ok;
    }
    // Runs after a cancel or a failed export too; otherwise the flag would stay set and the next
    // print would use the RTF layout. The other formats never changed the pages and prepare again
    // only after a successful export.
    if (format == Format::Rtf) {
        Report.RtfExport = false;
        PrepareReport();
        frxPreview->setFocus();
    } else if (exported) {
        PrepareReport();
    }
}

void TForm_Report::RTF_formatClick() { SaveAs(Format::Rtf); }
void TForm_Report::PDF_formatClick() { SaveAs(Format::Pdf); }
void TForm_Report::JPG_formatClick() { SaveAs(Format::Jpeg); }
void TForm_Report::HTML_formatClick() { SaveAs(Format::Html); }
void TForm_Report::ODT_formatClick() { SaveAs(Format::Odt); }

void TForm_Report::ShowZoom() { ui::ShowZoomText(Zoom_Preview, frxPreview); }

void TForm_Report::WholePage_ButtonClick() { ui::FitWholePage(Zoom_Preview, frxPreview); }

void TForm_Report::PageWidth_ButtonClick() { ui::FitPageWidth(Zoom_Preview, frxPreview); }

void TForm_Report::ManyPages_ButtonClick() { ui::FitManyPages(Zoom_Preview, frxPreview); }

void TForm_Report::Zoom_PreviewSelect(int item) { ui::SelectZoomItem(Zoom_Preview, frxPreview, item); }

// Wheel turns that reach the window scroll the preview, so the pointer needn't be over it. Qt
// gives the angle in eighths of a degree, 120 for a usual notch, and its sign tells the direction.
void TForm_Report::wheelEvent(QWheelEvent* event) {
    frxPreview->ScrollByWheel(event->angleDelta().y());
    event->accept();
}

void TForm_Report::frxReportClickObject(const report::PreparedObject& object, Qt::MouseButton button, const QPoint& globalPos) {
    if (button != Qt::LeftButton && button != Qt::RightButton) return;
    // The menu opens only for an object the report accepts as copyable, 15 pixels right of and
    // below the click so that it doesn't lie under the pointer.
    if (Report.ClickObject(object) && PopupAt) PopupAt(PopupMenu_ClipBoard, globalPos + QPoint(15, 15));
}

// Goes by the object the report holds as clicked, since the menu action itself carries none. A key
// that matches no branch leaves the clipboard untouched.
void TForm_Report::Copy_ItemClick() {
    const std::string& key = Report.ClickedObject;
    QClipboard* clipboard = QGuiApplication::clipboard();
    // A chart goes as a picture twice the size of its place in the report.
    if (key == "Picture_GridPump") {
        clipboard->setImage(DrawingImage(Report.PlatePicture, Report.PlatePicture->Width, Report.PlatePicture->Height));
    } else if (key == "Chart_") {
        // The chart is drawn and rendered with the same size, and the two pairs of numbers must
        // change together. 600 by 468 stands for a place of 300 by 234 in the report.
        clipboard->setImage(DrawingImage(DrawChartPicture(Report.Chart_, 600, 468), 600, 468));
    } else if (key == "Chart_FamHex") {
        clipboard->setImage(DrawingImage(DrawChartPicture(Report.Chart_FamHex, 600, 468), 600, 468));
    } else if (key == "Picture_SC") {
        // This chart is wider: 900 by 370 for a place of 450 by 185.
        clipboard->setImage(DrawingImage(DrawChartPicture(Report.Chart_SC, 900, 370), 900, 370));
    } else if (key == "MainTable") {
        CopyTextToClipboard(Report.MainTableText);
    } else if (key == "StatTable") {
        CopyTextToClipboard(Report.StatTableText);
    } else if (key == "Report_SAMPLES") {
        // The samples text is asked for at the time of the copy, while the other two tables are
        // copied from text the report already holds.
        CopyTextToClipboard(Report.SamplesTableText());
    }
}

}  // namespace lumora
