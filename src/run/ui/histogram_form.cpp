/*
 * Shows one measurement of the running run as a 3D bar chart over the plate, for one optical
 * channel at a time. The channel box, the number box and the show event all end in FillHistogram,
 * which copies what it needs from the run arrays under their lock and draws after releasing it.
 * Measurement numbers are 1-based in the controls and 0-based in FillHistogram. Code that sets the
 * number box blocks its signal, or the change would come back as a user's choice.
 */
#include "run/ui/histogram_form.h"

#include <QHBoxLayout>
#include <QMessageBox>
#include <QVBoxLayout>

#include "platform/ui/qt_text.h"
#include "protocol/run_arrays.h"
#include "run/histogram.h"
#include "run/measurement_kinds.h"
#include "run/online_chart.h"
#include "shell/language_file.h"
#include "shell/main_state.h"
#include "shell/preferences.h"
#include "shell/ui/channel_pictures.h"
#include "shell/ui/localize_form.h"
#include "shell/ui/named_controls.h"
#include "shell/ui/qt_colour.h"

namespace lumora {

using ui::Named;

namespace {

// Indexed by the position in Box_Fluor, so the order must match the items given to MakeChannelBox.
const char* const kNames[5] = {"Fam", "Hex", "Rox", "Cy5", "Cy5.5"};

}  // namespace

THistogramma_Form::THistogramma_Form(QWidget* parent) : QDialog(parent) {
    setObjectName("Histogramma_Form");
    setWindowTitle(U("Распределение оптических данных по термоблоку"));
    setWindowFlags(Qt::Window | Qt::WindowStaysOnTopHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    resize(459, 383);
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    Number_Measure = Named(new QSpinBox(this), "Number_Measure");
    Number_Measure->setRange(1, 1000);
    Number_Measure->setValue(1);
    Number_Measure->setToolTip(U("Показать данные для другого номера измерения"));
    Label_NumMeas = ui::NamedLabel(this, "Label_NumMeas", "0");
    Box_Fluor = Named(new QComboBox(this), "Box_Fluor");
    ui::MakeChannelBox(Box_Fluor, {"Fam", "Hex", "Rox", "Cy5", "Cy5.5"}, 2);
    Box_Fluor->setToolTip(U("Выбор оптического канала"));
    Histogramma_Marker = ui::NamedCheckBox(this, "Histogramma_Marker", "Маркер");
    Histogramma_Marker->setToolTip(U("Показать численное значение оптических измерений"));
    top->addWidget(Number_Measure);
    top->addWidget(Label_NumMeas);
    top->addStretch();
    top->addWidget(Histogramma_Marker);
    top->addWidget(Box_Fluor);
    layout->addLayout(top);
    Histogramma = Named(new chart::BarView3D(this), "Histogramma");
    Histogramma->SetValueRange(0, 4100);
    Histogramma->SetBackground(ToQColor(ChannelBackground(0)));
    std::vector<QString> titles;
    for (int r = 0; r < 16; ++r) titles.push_back(QString(QChar('A' + r)));
    Histogramma->SetSeriesTitles(titles);
    layout->addWidget(Histogramma, 1);
    auto* bottom = new QHBoxLayout;
    Zoom_in = ui::NamedButton(this, "Zoom_in", "+");
    Zoom_in->setToolTip(U("Увеличение масштаба изображения"));
    Zoom_out = ui::NamedButton(this, "Zoom_out", "−");
    Zoom_out->setToolTip(U("Уменьшение масштаба изображения"));
    Scroll_Rotate = Named(new QScrollBar(Qt::Horizontal, this), "Scroll_Rotate");
    Scroll_Elevate = Named(new QScrollBar(Qt::Horizontal, this), "Scroll_Elevate");
    // The start value is set before the signals are connected, so the chart is told an angle only
    // once a bar moves.
    for (QScrollBar* s : {Scroll_Rotate, Scroll_Elevate}) {
        s->setRange(270, 360);
        s->setValue(327);
    }
    bottom->addWidget(Zoom_in);
    bottom->addWidget(Zoom_out);
    bottom->addWidget(ui::NamedLabel(this, "Image_Rotate", "⟳"));
    bottom->addWidget(Scroll_Rotate, 1);
    bottom->addWidget(ui::NamedLabel(this, "Image_Elevate", "⤒"));
    bottom->addWidget(Scroll_Elevate, 1);
    layout->addLayout(bottom);

    // activated comes only from a user's choice, and also when the same channel is picked again.
    // The spin box's valueChanged below fires for setValue in code as well, which is why the
    // handlers block it.
    connect(Box_Fluor, qOverload<int>(&QComboBox::activated), this, &THistogramma_Form::Box_FluorSelect);
    connect(Number_Measure, qOverload<int>(&QSpinBox::valueChanged), this, &THistogramma_Form::Number_MeasureClick);
    connect(Histogramma_Marker, &QCheckBox::clicked, this, &THistogramma_Form::Histogramma_MarkerClick);
    connect(Zoom_in, &QPushButton::clicked, this, &THistogramma_Form::Zoom_inClick);
    connect(Zoom_out, &QPushButton::clicked, this, &THistogramma_Form::Zoom_outClick);
    connect(Scroll_Rotate, &QScrollBar::valueChanged, Histogramma, &chart::BarView3D::SetRotation);
    connect(Scroll_Elevate, &QScrollBar::valueChanged, Histogramma, &chart::BarView3D::SetElevation);
    // Comes last, when the controls already exist under their names.
    ui::LocalizeForm(this, MainForm().LanguageFile);
}

// Language 0 keeps the built-in Russian text; any other takes the prefix from the language file,
// and a missing caption leaves the window title as it is. No selection gives index -1 and an empty
// channel name.
void THistogramma_Form::SetTitle() {
    const std::string& file = MainForm().LanguageFile;
    QString prefix = U(kHistogramTitleRu);
    if (ID_Lang != 0) {
        prefix = ui::GetMessageText(this, "Channel_str", file);
        const QString caption = ui::GetMessageText(this, "Form_Caption", file);
        if (!caption.isEmpty()) setWindowTitle(caption);
    }
    const int c = Box_Fluor->currentIndex();
    Histogramma->SetTitle(QString::fromStdString(
        HistogramTitle(prefix.toStdString(), c >= 0 && c < 5 ? kNames[c] : "")));
}

void THistogramma_Form::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    SetTitle();
    QFont font(QString::fromStdString(Font_Name));
    for (QWidget* w : std::initializer_list<QWidget*>{Box_Fluor, Histogramma_Marker}) w->setFont(font);
    // Opened during a run, the window shows the latest measurement with its number, as the
    // polling thread's updates go on to show each new one.
    ShowLatest(FetchedMeasurements());
}

// Takes the 0-based measurement index. The chart is cleared first, so when there is nothing to
// fill or an exception is thrown, no bars of an earlier measurement stay under the new number.
void THistogramma_Form::FillHistogram(int m) {
    Histogramma->Clear();
    RunningRun* run = Run ? Run() : nullptr;
    const TMainFormState& f = MainForm();
    HistogramInput in;
    in.Arrays = run ? &run->Arrays : nullptr;
    in.Calibrated = View_CalibrationData;
    in.Channel = Box_Fluor->currentIndex();
    in.Measure = m;
    in.DeviceType = f.DeviceType;
    in.Rows = f.PlateRows;
    in.Columns = f.PlateColumns;
    in.TubeCount = f.TubeCount;
    // The spans only point at the global vectors, which must keep their size until the fill below
    // is done.
    in.PumpEnable = std::span<const std::uint8_t>(Run_PumpEnable.data(), Run_PumpEnable.size());
    in.TubeColors = std::span<const std::int32_t>(Run_ColorPump.data(), Run_ColorPump.size());
    try {
        // The lambda limits the lock to the computation: the result owns its data, so the drawing
        // and a possible message box do not hold up the thread that fills the arrays. An exception
        // releases the lock as well. The lumora:: prefix is needed because the member of the same
        // name hides the free function.
        const HistogramContent content = [&] {
            const auto lock = LockRunArrays(run);
            return lumora::FillHistogram(in);
        }();
        if (!content.Filled) return;
        std::vector<std::vector<chart::Bar3D>> series;
        for (const auto& row : content.Series) {
            std::vector<chart::Bar3D> bars;
            for (const HistogramBar& b : row) bars.push_back({b.Empty, b.Value, ToQColor(b.Color)});
            series.push_back(std::move(bars));
        }
        Histogramma->SetDepthPercent(content.DepthPercent);
        // The bottom axis carries the plate's column numbers.
        std::vector<QString> columns;
        for (int k = 1; k <= content.Columns; ++k) columns.push_back(QString::number(k));
        Histogramma->SetColumnTitles(std::move(columns));
        Histogramma->SetSeries(std::move(series));
    } catch (const std::exception&) {
        if (ShowFillError) ShowFillError(U(kHistogramFillError));
        else QMessageBox::warning(this, QString(), U(kHistogramFillError));
    }
}

// Counts from the line headers, so melting lines are told apart and left out of the result. The
// lock is released on return: more lines may arrive before the caller draws, and FillHistogram
// takes the lock anew, not nested in this one.
int THistogramma_Form::FetchedMeasurements() const {
    RunningRun* run = Run ? Run() : nullptr;
    if (!run) return 0;
    const auto lock = LockRunArrays(run);
    const RunningArrays& a = run->Arrays;
    // The smaller of the two keeps the count inside the arrays if the run reports more lines than
    // they hold.
    const int lines = std::min<int>(run->MeasureLinesDone, a.LineCount());
    int amplification = 0, melting = 0;
    if (lines > 0) CountMeasuresByKind(a.FluorHeader.data(), lines, amplification, melting);
    return HistogramMeasureCount(amplification, a.Repeats);
}

// Takes a count, not an index: 12 draws index 11 and shows 12. With 0 the index is -1, the label
// shows 0 and the number box stays at its minimum of 1. It changes widgets, so it must run in the
// GUI thread.
void THistogramma_Form::ShowLatest(int measurements) {
    FillHistogram(measurements - 1);
    Label_NumMeas->setText(QString::number(measurements));
    // Without the blocker, setValue would call Number_MeasureClick and fill the chart a second
    // time.
    const QSignalBlocker block(Number_Measure);
    Number_Measure->setValue(std::max(measurements, Number_Measure->minimum()));
}

// A new channel goes back to the latest measurement, whatever number was chosen before.
void THistogramma_Form::Box_FluorSelect() {
    SetTitle();
    Histogramma->SetBackground(ToQColor(ChannelBackground(Box_Fluor->currentIndex())));
    if (Box_Fluor->currentIndex() < 5) ShowLatest(FetchedMeasurements());
    Histogramma->setFocus();
}

// Holds the number within what has been fetched. With 7 measurements, stepping from 7 to 8 puts 7
// back without a redraw, while choosing 3 draws index 2 and sets the label to 3. Before the first
// measurement the box returns to 1.
void THistogramma_Form::Number_MeasureClick() {
    const int m = FetchedMeasurements();
    const QSignalBlocker block(Number_Measure);
    if (m == 0) {
        Number_Measure->setValue(1);
        return;
    }
    if (m < Number_Measure->value()) {
        Number_Measure->setValue(m);
        return;
    }
    FillHistogram(Number_Measure->value() - 1);
    Label_NumMeas->setText(QString::number(Number_Measure->value()));
}

void THistogramma_Form::Histogramma_MarkerClick() { Histogramma->SetShowValues(Histogramma_Marker->isChecked()); }

// Each step is relative to the current zoom and rounded to a whole number: 100 becomes 105, and
// zooming out from there gives 99.75, rounded to 100.
void THistogramma_Form::Zoom_inClick() { Histogramma->SetZoom(static_cast<int>(std::lround(Histogramma->Zoom() * 1.05))); }

void THistogramma_Form::Zoom_outClick() { Histogramma->SetZoom(static_cast<int>(std::lround(Histogramma->Zoom() * 0.95))); }

}  // namespace lumora
