/*
 * Turns a frame's well values into rows of 3-D bars and four statistics labels, and runs the
 * window that holds them. DrawFrameStatistics works on any chart handed to it and touches the
 * window only through its optional labels. The window keeps no values itself: choosing a source
 * calls the ParentDigitize callback, whose owner is expected to redraw, while the scroll bars and
 * the marker box act on the chart directly.
 */
#include "optics/ui/digitize_form.h"

#include <QGridLayout>

#include <cmath>

#include "platform/ui/qt_text.h"
#include "shell/main_state.h"
#include "shell/ui/localize_form.h"
#include "shell/ui/named_controls.h"

namespace lumora {

using ui::Named;

namespace {

// The lowest byte is red and the third is blue, so 0x0000FF gives pure red.
QColor FromBgr(std::uint32_t bgr) { return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF); }

}  // namespace

FrameStatistics DrawFrameStatistics(chart::BarView3D& chart, std::span<const int> values, std::int32_t headerWord0,
                                    int rows, int columns, int tubes, int deviceType, TForm_Digitize* labels) {
    static constexpr int depth[] = {50, 25, 80, 65, 35};
    // A type outside the table takes its nearest end: -1 gives 50 and 7 gives 35.
    chart.SetDepthPercent(depth[std::clamp(deviceType, 0, 4)]);
    const QColor dye = FromBgr(FrameDyeColor(headerWord0));
    // One series per plate row; a negative row count becomes 0 before the cast to an unsigned
    // size.
    std::vector<std::vector<chart::Bar3D>> series(static_cast<std::size_t>(std::max(rows, 0)));
    std::vector<QString> titles;
    for (int r = 0; r < rows; ++r) {
        titles.push_back(QString(QChar('A' + r)));
        for (int c = 0; c < columns; ++c) {
            // Row 1, column 2 of a 12-column plate is value 14. Wells past the end of the values
            // are drawn as bars of height 0, so the plate's layout stays whole.
            const std::size_t w = static_cast<std::size_t>(r * columns + c);
            const int v = w < values.size() ? values[w] : 0;
            // The mask keeps the flag out of the height: 0x8123 is drawn as 0x0123, that is 291.
            series[static_cast<std::size_t>(r)].push_back({false, static_cast<double>(v & 0x7FFF),
                                                           (v & kSaturatedFlag) ? QColor(Qt::red) : dye});
        }
    }
    chart.SetSeries(std::move(series));
    chart.SetSeriesTitles(std::move(titles));
    // The tube count is capped by the values present, so the statistics never reach past them, and
    // the zero bars added above for absent wells don't count.
    const FrameStatistics s = FrameStatisticsOf(values, std::min<int>(tubes, static_cast<int>(values.size())));
    if (labels) {
        // Rounded to whole numbers for display only; the returned statistics keep their own
        // precision.
        labels->Label_mean->setText("mean = " + QString::number(std::nearbyint(s.Mean), 'f', 0));
        labels->Label_max->setText("max = " + QString::number(std::nearbyint(s.Max), 'f', 0));
        labels->Label_min->setText("min = " + QString::number(std::nearbyint(s.Min), 'f', 0));
        labels->Label_delta->setText("delta = " + QString::number(std::nearbyint(s.Delta), 'f', 0) + "%");
    }
    return s;
}

TForm_Digitize::TForm_Digitize(QWidget* parent) : QDialog(parent) {
    setObjectName("Form_Digitize");
    setWindowTitle(U("Оцифровка видеосигнала"));
    setWindowFlags(Qt::Window | Qt::WindowStaysOnTopHint | Qt::WindowCloseButtonHint);
    auto* grid = new QGridLayout(this);
    Panel1 = Named(new QWidget(this), "Panel1");
    auto* panel = new QGridLayout(Panel1);
    Scroll_Rotate = Named(new QScrollBar(Qt::Horizontal, Panel1), "Scroll_Rotate");
    Scroll_Elevate = Named(new QScrollBar(Qt::Horizontal, Panel1), "Scroll_Elevate");
    // The ranges must be set before the values below, since a scroll bar's default range ends at
    // 99 and would clamp a larger angle.
    Scroll_Rotate->setRange(0, 360);
    Scroll_Elevate->setRange(0, 360);
    PC = Named(new QRadioButton("PC", Panel1), "PC");
    KestrelQ = Named(new QRadioButton("KestrelQ", Panel1), "KestrelQ");
    PC->setChecked(true);
    Digitize_Marker = ui::NamedCheckBox(Panel1, "Digitize_Marker", "Маркер");
    panel->addWidget(Scroll_Rotate, 0, 0, 1, 2);
    panel->addWidget(Scroll_Elevate, 0, 2, 1, 2);
    panel->addWidget(PC, 1, 0);
    panel->addWidget(KestrelQ, 1, 1);
    panel->addWidget(Digitize_Marker, 1, 2);
    grid->addWidget(Panel1, 0, 0, 1, 4);
    Digitize_Chart = Named(new chart::BarView3D(this), "Digitize_Chart");
    Digitize_Chart->setMinimumSize(520, 320);
    grid->addWidget(Digitize_Chart, 1, 0, 1, 4);
    Label_mean = ui::NamedLabel(this, "Label_mean", "mean = ");
    Label_max = ui::NamedLabel(this, "Label_max", "max = ");
    Label_min = ui::NamedLabel(this, "Label_min", "min = ");
    Label_delta = ui::NamedLabel(this, "Label_delta", "delta = ");
    grid->addWidget(Label_mean, 2, 0);
    grid->addWidget(Label_max, 2, 1);
    grid->addWidget(Label_min, 2, 2);
    grid->addWidget(Label_delta, 2, 3);
    // Both bars take the chart's own starting angles. Their signals are connected only further
    // down, so this doesn't send the values back to the chart.
    Scroll_Rotate->setValue(Digitize_Chart->Rotation());
    Scroll_Elevate->setValue(Digitize_Chart->Elevation());
    // Runs once all the named controls exist, so that it can find them.
    ui::LocalizeForm(this, MainForm().LanguageFile);
    // These use clicked, which setChecked doesn't emit: selecting PC from code, as showEvent does,
    // causes no redraw.
    connect(PC, &QRadioButton::clicked, this, &TForm_Digitize::ParentDigitize_Click);
    connect(KestrelQ, &QRadioButton::clicked, this, &TForm_Digitize::ParentDigitize_Click);
    connect(Digitize_Marker, &QCheckBox::clicked, this, &TForm_Digitize::Digitize_MarkerClick);
    connect(Scroll_Rotate, &QScrollBar::valueChanged, Digitize_Chart, &chart::BarView3D::SetRotation);
    connect(Scroll_Elevate, &QScrollBar::valueChanged, Digitize_Chart, &chart::BarView3D::SetElevation);
}

// Applies what may differ between showings: the caption in the current language and the limits of
// the connected instrument. An empty caption text leaves the title that was set before.
void TForm_Digitize::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    const QString caption = ui::GetMessageText(this, "Form_Caption", MainForm().LanguageFile);
    if (!caption.isEmpty()) setWindowTitle(caption);
    Panel1->setFocus();
    // This type gets a value axis up to 1024 instead of 4096 and can't choose the second source.
    // PC is selected first, so the disabled button isn't left as the choice.
    if (MainForm().DeviceType == 2) {
        PC->setChecked(true);
        KestrelQ->setEnabled(false);
        Digitize_Chart->SetValueRange(0, 1024);
    } else {
        Digitize_Chart->SetValueRange(0, 4096);
        KestrelQ->setEnabled(true);
    }
}

void TForm_Digitize::ParentDigitize_Click() {
    // Nothing happens while no window fills this one.
    if (ParentDigitize) ParentDigitize();
    Panel1->setFocus();
}

}  // namespace lumora
