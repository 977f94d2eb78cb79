/*
 * Fills a two-tab window with the run's file, instrument, plate bar code and a picture of its
 * amplification program. Each showing asks CurrentPage which run is meant, copies that run's
 * program summary, then writes the header labels and paints the picture. The page number steers
 * both the copy and the header, so a new page must be handled in both places. The full path lives
 * in the tool tip of Label_FileName, and the visible text is cut from it again at each resize.
 */
#include "run/ui/information_form.h"

#include <QEvent>
#include <QFontMetrics>
#include <QFormLayout>
#include <QPainter>
#include <QPixmap>
#include <QVBoxLayout>

#include "device/instrument_state.h"
#include "platform/ui/qt_text.h"
#include "programs/ui/program_pictures.h"
#include "run/run_start.h"
#include "run/run_state.h"
#include "shell/main_state.h"
#include "shell/preferences.h"
#include "shell/text_lines.h"
#include "shell/ui/localize_form.h"
#include "shell/ui/named_controls.h"
#include "shell/ui/qt_colour.h"
#include "shell/ui/qt_text_width.h"

namespace lumora {

using ui::Named;

TForm_Information::TForm_Information(QWidget* parent) : QDialog(parent) {
    setObjectName("Form_Information");
    setWindowTitle(U("Информация"));
    setWindowFlags(Qt::Window | Qt::WindowStaysOnTopHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(347, 275);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    Page_Info = Named(new QTabWidget(this), "Page_Info");
    Sheet_1 = Named(new QWidget, "Sheet_1");
    Sheet_0 = Named(new QWidget, "Sheet_0");
    Page_Info->addTab(Sheet_1, U("Программа амплификации"));
    Page_Info->addTab(Sheet_0, U("Общая информация"));
    layout->addWidget(Page_Info);

    auto* program = new QVBoxLayout(Sheet_1);
    Program_Name = ui::NamedLabel(Sheet_1, "Program_Name", "");
    Program_Name->setFrameShape(QFrame::Panel);
    Program_Name->setFrameShadow(QFrame::Sunken);
    ScrollBox1 = Named(new QScrollArea(Sheet_1), "ScrollBox1");
    ScrollBox1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The base role gives the area around the picture the palette's entry-field colour; the pixmap
    // itself is filled white in DrawProgram.
    ScrollBox1->setBackgroundRole(QPalette::Base);
    Image_Program = Named(new QLabel, "Image_Program");
    Image_Program->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    ScrollBox1->setWidget(Image_Program);
    program->addWidget(Program_Name);
    program->addWidget(ScrollBox1, 1);

    auto* general = new QFormLayout(Sheet_0);
    Label_FileName = ui::NamedLabel(Sheet_0, "Label_FileName", "");
    Label_Device = ui::NamedLabel(Sheet_0, "Label_Device", "");
    Label_BarCode = ui::NamedLabel(Sheet_0, "Label_BarCode", "");
    for (QLabel* l : {Label_FileName, Label_Device, Label_BarCode}) l->setStyleSheet("color: navy");
    // The path takes the room its caption leaves and is shortened to it.
    Label_FileName->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // The label's real width is known only after the layout has run, so its resize events trigger
    // the shortening.
    Label_FileName->installEventFilter(this);
    general->addRow(ui::NamedLabel(Sheet_0, "Label1", "1.  Файл с результатами:"), Label_FileName);
    general->addRow(ui::NamedLabel(Sheet_0, "Label2", "2.  Номер прибора:"), Label_Device);
    general->addRow(ui::NamedLabel(Sheet_0, "Label3", "3.  Штрих код плашки:"), Label_BarCode);
    // Runs last, when the named controls it works on exist.
    ui::LocalizeForm(this, MainForm().LanguageFile);
}

// With ID_Lang 0 the struct's own default texts are returned and no language file is read. The
// first two messages are looked up for this form, the other three without a form.
InformationTexts TForm_Information::Texts() const {
    InformationTexts t;
    if (ID_Lang == 0) return t;
    const std::string& file = MainForm().LanguageFile;
    t.NameLabel = ui::GetMessageText(this, "NameProgram_str", file).toStdString();
    t.DtNote = ui::GetMessageText(this, "UseDTnorm_str", file).toStdString();
    t.VolumeUnit = ui::GetMessageText(nullptr, "mcl_str", file).toStdString();
    t.Hold = ui::GetMessageText(nullptr, "storage_str", file).toStdString();
    t.Pause = ui::GetMessageText(nullptr, "pause_str", file).toStdString();
    return t;
}

void TForm_Information::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (ID_Lang != 0) {
        const QString caption = ui::GetMessageText(this, "Form_Caption", MainForm().LanguageFile);
        if (!caption.isEmpty()) setWindowTitle(caption);
    }
    // An unset hook gives -1, which matches neither page, so the window then keeps the program
    // copied at an earlier showing.
    const int page = CurrentPage ? CurrentPage() : -1;
    if (page == 2) InformationProgramInfo = RunProgramInfo;
    else if (page == 3) InformationProgramInfo = AnalysisProgramInfo;
    // The font must be set before ShowRunHeader, because the path is shortened with the label's
    // font metrics.
    QFont font = this->font();
    font.setFamily(QString::fromStdString(Font_Name));
    setFont(font);
    Page_Info->setCurrentIndex(0);
    ShowRunHeader();
    DrawProgram();
}

void TForm_Information::ShowRunHeader() {
    const int page = CurrentPage ? CurrentPage() : -1;
    std::string file;
    if (page == 3 && AnalysisResultPath) file = TrimText(AnalysisResultPath());
    else if (page == 2) file = RunResultPath.string();
    Label_FileName->setToolTip(QString::fromStdString(file));
    ElideFileName();
    if (page == 3 && AnalysisDeviceSerial) Label_Device->setText(QString::fromStdString(AnalysisDeviceSerial()));
    else if (page == 2) Label_Device->setText(QString::fromStdString(Instrument().DeviceSerial));
    // The bar code the instrument read off the plate at the run's start (kept in the result
    // file), not the code a plate file was meant for.
    if (page == 3 && AnalysisBarcode) Label_BarCode->setText(QString::fromStdString(AnalysisBarcode()));
    else if (page == 2) Label_BarCode->setText(QString::fromStdString(RunStart().PlateBarcode));
}

// Works from the whole path in the tool tip, not from the shown text, so a label that grows gets
// its characters back. Cutting in the middle keeps the start of the path and the file name at its
// end.
void TForm_Information::ElideFileName() {
    const QString shown = Label_FileName->fontMetrics().elidedText(Label_FileName->toolTip(), Qt::ElideMiddle,
                                                                   Label_FileName->width());
    // Setting an unchanged text is skipped, which saves a layout pass for each resize.
    if (Label_FileName->text() != shown) Label_FileName->setText(shown);
}

bool TForm_Information::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Label_FileName && event->type() == QEvent::Resize) ElideFileName();
    return QDialog::eventFilter(watched, event);
}

void TForm_Information::DrawProgram() {
    const InformationTexts texts = Texts();
    const std::string line = ProgramNameLine(InformationProgramInfo, texts);
    if (!line.empty()) Program_Name->setText(QString::fromStdString(line));

    QFont font(QString::fromStdString(Font_Name.empty() ? std::string("Sans") : Font_Name));
    // A larger LargeFontsStep gives a smaller font: step 2 makes 8 - 2 = 6 points. The floor of 1
    // is needed because Qt rejects point sizes of zero or less.
    font.setPointSize(std::max(1, 8 - MainForm().LargeFontsStep));
    const QFontMetrics metrics(font);
    // This is the height of the digit's own box, not the line spacing, and the layout receives it
    // as its height measure.
    const int h = metrics.boundingRect("1").height();
    const QtTextWidthMeter meter(metrics);
    const ProgramPicture picture = LayoutProgramPicture(InformationProgramInfo, meter, h, texts);
    const int width = std::max(1, ScrollBox1->viewport()->width() - 1);
    // A program without items may have height 0; one pixel keeps the pixmap valid for the painter.
    QPixmap pixmap(width, std::max(picture.Height, 1));
    pixmap.fill(Qt::white);
    QPainter p(&pixmap);
    for (const PictureItem& item : picture.Items) {
        switch (item.What) {
            case PictureItem::Text: {
                QFont f = font;
                if (item.Smaller) f.setPointSize(std::max(1, f.pointSize() - 1));
                p.setFont(f);
                p.setPen(ToQColor(item.Color));
                // Item positions mark the top of the text, while drawText expects the baseline, so
                // the ascent of the font actually used is added.
                p.drawText(item.X, item.Y + QFontMetrics(f).ascent(), QString::fromStdString(item.Caption));
                break;
            }
            case PictureItem::Picture:
                p.drawPixmap(item.X, item.Y, ui::ProgramPicture(item.Image));
                break;
            case PictureItem::Bracket:
                p.setPen(QPen(Qt::black, 1));
                // With X 10, Y 20 and Y2 60 the line runs (10,20), (15,20), (15,60), (9,60): a
                // bracket open to the left.
                p.drawPolyline(QPolygon({QPoint(item.X, item.Y), QPoint(item.X + 5, item.Y), QPoint(item.X + 5, item.Y2),
                                         QPoint(item.X - 1, item.Y2)}));
                break;
        }
    }
    // Painting has to end before the label takes the pixmap.
    p.end();
    Image_Program->setPixmap(pixmap);
    // The scroll area does not resize its widget, so the label must take the picture's size itself
    // for the vertical scroll range to be right.
    Image_Program->resize(pixmap.size());
}

}  // namespace lumora
