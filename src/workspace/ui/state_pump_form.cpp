/*
 * Shows the plate as a grid of tubes in which the user hides, shows and recolours tubes by
 * clicking or dragging. Bind points tables_ at the arrays of either the loaded analysis or the
 * next run, so edits go straight into those arrays. ToggleTube and SetTubeColor change one tube
 * and its chart series; the mouse handlers and buttons combine them and then call the follow-up
 * steps that recalculate, rescale and repaint. Hand_Button and Brush_Button choose between showing
 * or hiding and colouring. Bind must run before the grid is sized or a tube is touched.
 */
#include "workspace/ui/state_pump_form.h"

#include <QButtonGroup>
#include <QColorDialog>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>

#include "protocol/run_arrays.h"
#include "shell/array_index.h"
#include "shell/channel_masks.h"
#include "shell/main_state.h"
#include "shell/preferences.h"
#include "shell/ui/localize_form.h"
#include "workspace/grid_paint_parts.h"
#include "workspace/secondary_grid_paint.h"
#include "workspace/ui/analysis_pcr.h"
#include "workspace/ui/gmi_form.h"
#include "workspace/ui/result_grid_view.h"
#include "workspace/ui/result_plate_form.h"
#include "workspace/ui/standart_curve_form.h"
#include "workspace/ui/well_grid_view.h"

namespace lumora {

namespace {

// A ColorRef holds red in its lowest byte: 0x0000FF is pure red and 0xFF0000 pure blue.
QColor Qc(ColorRef c) { return QColor(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF), static_cast<int>((c >> 16) & 0xFF)); }

// The inverse of Qc. The alpha value of the QColor is dropped.
ColorRef RefOf(const QColor& c) {
    return static_cast<ColorRef>(c.red()) | (static_cast<ColorRef>(c.green()) << 8) | (static_cast<ColorRef>(c.blue()) << 16);
}

// The channel selector's all-channels item.

// A shape of the window: a filled ellipse or square that reports presses.
class ShapeWidget : public QWidget {
public:
    // The colours are passed as functions and asked for at each paint, so after a colour change
    // the owner only has to call update().
    ShapeWidget(QWidget* parent, const char* name, bool ellipse, std::function<ColorRef()> brush, std::function<ColorRef()> pen)
        : QWidget(parent), ellipse_(ellipse), brush_(std::move(brush)), pen_(std::move(pen)) {
        setObjectName(name);
    }
    std::function<void(Qt::MouseButton)> Pressed;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(Qc(pen_()), 2));
        p.setBrush(Qc(brush_()));
        // The rectangle is pulled in to leave room for the pen of width 2. A 16 x 16 widget draws
        // its shape from pixel 1, 13 pixels wide and high.
        const QRect r = rect().adjusted(1, 1, -2, -2);
        if (ellipse_) p.drawEllipse(r);
        else p.drawRect(r);
    }
    void mousePressEvent(QMouseEvent* event) override {
        if (Pressed) Pressed(event->button());
    }

private:
    bool ellipse_;
    std::function<ColorRef()> brush_;
    std::function<ColorRef()> pen_;
};

// The palette: 8 x 2 cells of 15 pixels, in their colours in colouring mode.
class PaletteWidget : public QWidget {
public:
    static constexpr int kCell = 15;
    // Keeps a reference to the caller's colours instead of a copy, so an entry changed later shows
    // at the next repaint. The array must therefore live as long as the widget is painted.
    PaletteWidget(QWidget* parent, const std::array<ColorRef, 16>& colors, std::function<bool()> coloured)
        : QWidget(parent), colors_(colors), coloured_(std::move(coloured)) {
        setObjectName("Color_Grid");
        // Each cell takes 16 pixels with its line, plus one closing line, which gives 129 x 33
        // pixels.
        setFixedSize(8 * (kCell + 1) + 1, 2 * (kCell + 1) + 1);
    }
    std::function<void(int entry, Qt::MouseButton)> Pressed;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        // The grey background stays visible between the cells and forms the grid lines.
        p.fillRect(rect(), QColor(128, 128, 128));
        for (int e = 0; e < 16; ++e) {
            // Entries run along the rows: entry 10 is column 2 of row 1, and its cell starts at x
            // 33, y 17.
            const QRect cell(1 + (e % 8) * (kCell + 1), 1 + (e / 8) * (kCell + 1), kCell, kCell);
            p.fillRect(cell, coloured_() ? Qc(colors_[Index(e)]) : Qc(grid_paint::kButtonFace));
        }
    }
    void mousePressEvent(QMouseEvent* event) override {
        const QPoint pos = event->position().toPoint();
        // Reverses the cell arithmetic of the painting: a press at x 33, y 17 gives column 2, row
        // 1 and so entry 10. The clamp keeps the result within 0 to 15, also for a press on an
        // outer line.
        const int col = std::clamp((pos.x() - 1) / (kCell + 1), 0, 7);
        const int row = std::clamp((pos.y() - 1) / (kCell + 1), 0, 1);
        if (Pressed) Pressed(row * 8 + col, event->button());
    }

private:
    const std::array<ColorRef, 16>& colors_;
    std::function<bool()> coloured_;
};

QToolButton* Button(QWidget* parent, const char* name, const char* caption, const char* hint, bool checkable) {
    auto* b = new QToolButton(parent);
    b->setObjectName(name);
    b->setText(QString::fromUtf8(caption));
    if (*hint) b->setToolTip(QString::fromUtf8(hint));
    b->setCheckable(checkable);
    // Without a focus policy the buttons leave the keyboard focus where it is, which is normally
    // the plate grid.
    b->setFocusPolicy(Qt::NoFocus);
    b->setAutoRaise(false);
    return b;
}

// The fill cursor of colouring mode: a small paint pot with a drop.
QCursor FillCursor() {
    QPixmap pm(20, 20);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(Qt::white);
    QPolygon pot;
    pot << QPoint(4, 8) << QPoint(10, 2) << QPoint(17, 9) << QPoint(11, 15);
    p.drawPolygon(pot);
    p.setBrush(Qt::black);
    p.drawEllipse(QRect(1, 12, 4, 6));
    // The painter has to let go of the pixmap before the cursor takes it.
    p.end();
    // The hot spot at 3, 17 lies at the lower end of the drop, so the drop points at the tube to
    // be coloured.
    return QCursor(pm, 3, 17);
}

// The glyph of show/hide mode: an eye.
QPixmap EyeGlyph() {
    QPixmap pm(20, 20);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::black, 1.5));
    p.setBrush(Qt::white);
    p.drawEllipse(QRectF(1.5, 5.5, 17, 9));
    p.setBrush(Qt::black);
    p.drawEllipse(QRectF(7, 7, 6, 6));
    return pm;
}

constexpr int kDetailWidth = 80;
constexpr int kButtonHeight = 22;
// Serves as the margin on both sides of the window, for the grid, the panel and the button row.
constexpr int kGridLeft = 4;
constexpr int kPanelHeight = 100;

}  // namespace

// Creates the controls and connects them, then binds the tables and arranges the grid. Most
// positions set here are provisional, since ArrangePlateGrid places the grid, the panel and the
// button row.
TStatePump_Form::TStatePump_Form(TAnalysisPCR& frame, QWidget* parent) : SatelliteWindow(frame, "StatePump_Form", parent) {
    setWindowTitle(QString::fromUtf8("Расположение и цветовая гамма пробирок"));
    setMinimumSize(340, 210);
    resize(367, 326);

    Grid_Plate = new ui::WellGridView(this);
    Grid_Plate->setObjectName("Grid_Plate");
    Grid_Plate->setFocusPolicy(Qt::StrongFocus);
    Grid_Plate->Background = Qc(grid_paint::kButtonFace);
    Grid_Plate->FixedColor = Qc(grid_paint::kSilver);
    Grid_Plate->SetCellPainter([this](int col, int row, const CellRect& rect) { return Grid_PlateDrawCell(col, row, rect); });
    // Draws the dotted frame of a cell drag. normalized() is needed because the user may drag up
    // or to the left of the press point.
    Grid_Plate->SetOverlay([this](QPainter& p) {
        if (!Drag_Cells) return;
        p.setPen(QPen(Qt::black, 1, Qt::DotLine));
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRect(QPoint(Down_X, Down_Y), dragTo_).normalized());
    });
    connect(Grid_Plate, &ui::WellGridView::MousePressed, this, [this](QMouseEvent* e) { Grid_PlateMouseDown(e); });
    connect(Grid_Plate, &ui::WellGridView::MouseMoved, this, [this](QMouseEvent* e) { Grid_PlateMouseMove(e); });
    connect(Grid_Plate, &ui::WellGridView::MouseReleased, this, [this](QMouseEvent* e) { Grid_PlateMouseUp(e); });

    Detail_Button = Button(this, "Detail_Button", "", "", false);
    Detail_Button->resize(kDetailWidth, kButtonHeight);
    Numeration_Button = Button(this, "Numeration_Button", "N", "Показывать нумерацию пробирок", true);
    TypePump_Button = Button(this, "TypePump_Button", "T", "Показывать тип пробирок", true);
    for (QToolButton* b : {Numeration_Button, TypePump_Button}) b->resize(kButtonHeight, kButtonHeight);
    // The border takes the opposite of the text colour, black around white and white otherwise, so
    // the square stays visible.
    auto* shapeText = new ShapeWidget(this, "Shape_ColorText", false, [this] { return TextColor; },
                                      [this] { return TextColor == 0xFFFFFF ? ColorRef{0} : ColorRef{0xFFFFFF}; });
    shapeText->setToolTip(QString::fromUtf8("Цвет текста"));
    shapeText->resize(16, 16);
    shapeText->Pressed = [this](Qt::MouseButton) { Shape_ColorTextMouseDown(); };
    Shape_ColorText = shapeText;
    Clear_Button = Button(this, "Clear_Button", "", "Очистить всё поле матрицы", false);
    Clear_Button->setIcon(style()->standardIcon(QStyle::SP_DialogResetButton));
    Clear_Button->resize(kButtonHeight, kButtonHeight);

    Panel1 = new QWidget(this);
    Panel1->setObjectName("Panel1");
    Panel1->resize(359, kPanelHeight);
    auto* panelLayout = new QVBoxLayout(Panel1);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    panelLayout->setSpacing(2);
    auto* plateButtons = new QHBoxLayout;
    Default_Button = Button(Panel1, "Default_Button", "Исходное состояние",
                            "Привести распоожение пробирок к исходному состоянию", false);
    Random_Button = Button(Panel1, "Random_Button", "Стандартная раскраска", "", false);
    for (QToolButton* b : {Default_Button, Random_Button}) {
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        plateButtons->addWidget(b);
    }
    panelLayout->addLayout(plateButtons);
    GroupBox1 = new QGroupBox(Panel1);
    GroupBox1->setObjectName("GroupBox1");
    auto* box = new QVBoxLayout(GroupBox1);
    box->setContentsMargins(4, 3, 4, 2);
    box->setSpacing(2);
    auto* tools = new QHBoxLayout;
    tools->setSpacing(3);
    Hand_Button = Button(GroupBox1, "Hand_Button", "", "Изменить расположение пробирок", true);
    Hand_Button->setIcon(QIcon(EyeGlyph()));
    Brush_Button = Button(GroupBox1, "Brush_Button", "", "Изменить цветовую гамму пробирок", true);
    Brush_Button->setIcon(QIcon(FillCursor().pixmap()));
    // The exclusive group keeps one of the two modes down, which is why ColouringMode needs to
    // look at Brush_Button alone.
    auto* modes = new QButtonGroup(this);
    modes->setExclusive(true);
    modes->addButton(Hand_Button);
    modes->addButton(Brush_Button);
    // The toggled signal is not connected yet, so this sets only the button; the explicit
    // Hand_ButtonClick further down brings the cursor and the indicator in line.
    Hand_Button->setChecked(true);
    auto* indicator = new ShapeWidget(GroupBox1, "Color_Shape", true, [this] { return Brush_Color; }, [] { return ColorRef{0}; });
    indicator->setFixedSize(22, 22);
    indicator->Pressed = [this](Qt::MouseButton b) { Color_ShapeMouseDown(b); };
    Color_Shape = indicator;
    Undo_Color = Button(GroupBox1, "Undo_Color", "", "Отменить предыдущее изменение цвета", false);
    Undo_Color->setIcon(style()->standardIcon(QStyle::SP_ArrowBack));
    Undo_Color->setEnabled(false);
    // The palette shares Palette_Colors with this form and asks for the mode at each paint, so
    // both need only an update() after a change.
    auto* palette = new PaletteWidget(GroupBox1, Palette_Colors, [this] { return ColouringMode(); });
    palette->Pressed = [this](int entry, Qt::MouseButton b) { Color_GridMouseDown(entry, b); };
    Color_Grid = palette;
    // The indicator keeps its place while it is hidden in show/hide mode.
    auto* indicatorPlace = new QWidget(GroupBox1);
    indicatorPlace->setFixedSize(22, 22);
    indicator->setParent(indicatorPlace);
    for (QWidget* w : std::initializer_list<QWidget*>{Hand_Button, Brush_Button, indicatorPlace, Undo_Color}) tools->addWidget(w);
    tools->addSpacing(6);
    tools->addWidget(Color_Grid);
    tools->addStretch();
    box->addLayout(tools);
    Color_CopyPump = new QCheckBox(QString::fromUtf8("одинаковый цвет дублей"), GroupBox1);
    Color_CopyPump->setObjectName("Color_CopyPump");
    box->addWidget(Color_CopyPump);
    panelLayout->addWidget(GroupBox1);

    connect(Detail_Button, &QToolButton::clicked, this, [this] { Detail_ButtonClick(); });
    // N and T: at most one of them down.
    for (QToolButton* b : {Numeration_Button, TypePump_Button})
        connect(b, &QToolButton::clicked, this, [this, b] {
            // An exclusive button group would not let both buttons be up, so the other one is
            // released by hand. setChecked emits no clicked signal, so this handler is not entered
            // again.
            QToolButton* other = b == Numeration_Button ? TypePump_Button : Numeration_Button;
            if (b->isChecked()) other->setChecked(false);
            Numeration_ButtonClick();
        });
    connect(Clear_Button, &QToolButton::clicked, this, [this] { Clear_ButtonClick(); });
    connect(Default_Button, &QToolButton::clicked, this, [this] { Default_ButtonClick(); });
    connect(Random_Button, &QToolButton::clicked, this, [this] { Random_ButtonClick(); });
    // toggled also fires when code changes the button, so setChecked(true) elsewhere switches the
    // whole mode. It does not fire if the button was down already.
    connect(Hand_Button, &QToolButton::toggled, this, [this](bool down) {
        if (down) Hand_ButtonClick();
    });
    connect(Brush_Button, &QToolButton::toggled, this, [this](bool down) {
        if (down) Brush_ButtonClick();
    });
    connect(Undo_Color, &QToolButton::clicked, this, [this] { Undo_ColorClick(); });
    connect(Color_CopyPump, &QCheckBox::clicked, this, [this] { Color_CopyPumpClick(); });

    // Returns an empty optional when the user cancels, which callers take as leaving the colours
    // alone.
    ChooseColor = [this](ColorRef initial) -> std::optional<ColorRef> {
        QColorDialog dialog(Qc(initial), this);
        // Qt keeps the custom colours for the whole application, not for one dialog, so they are
        // filled in again before each opening.
        for (int i = 0; i < 16; ++i) QColorDialog::setCustomColor(i, Qc(kLayoutCustomColors[Index(i)]));
        if (dialog.exec() != QDialog::Accepted) return std::nullopt;
        return RefOf(dialog.currentColor());
    };
    Hand_ButtonClick();
    Bind();
    // The design's detailed layout, then the brief one the window starts in.
    ArrangePlateGrid();
    // The button has no caption yet and so differs from DetailText. The click therefore takes the
    // branch that hides the panel and shrinks the window.
    Detail_ButtonClick();
}

bool TStatePump_Form::ColouringMode() const { return Brush_Button->isChecked(); }

// Starts from the built-in texts each time, so they return when ID_Lang goes back to 0 and also
// cover keys without a translation.
void TStatePump_Form::LoadTexts() {
    DetailText = "Подробнее";
    BriefText = "Кратко";
    QString caption = QString::fromUtf8("Расположение и цветовая гамма пробирок");
    if (ID_Lang != 0) {
        // A text the language file lacks stays the built-in one.
        const std::filesystem::path& file = MainForm().LanguageFile;
        const auto take = [&](const char* key, std::string& text) {
            const QString found = ui::GetMessageText(this, key, file);
            if (!found.isEmpty()) text = found.toStdString();
        };
        take("briefly_str", BriefText);
        take("in_Detail_str", DetailText);
        if (const QString found = ui::GetMessageText(this, "Form_Caption", file); !found.isEmpty()) caption = found;
    }
    setWindowTitle(caption);
}

void TStatePump_Form::showEvent(QShowEvent* event) {
    SatelliteWindow::showEvent(event);
    FormShow();
}

// The main controls are in no layout, so each change of the window's size has to place them again.
void TStatePump_Form::resizeEvent(QResizeEvent* event) {
    SatelliteWindow::resizeEvent(event);
    ArrangePlateGrid();
}

void TStatePump_Form::closeEvent(QCloseEvent* event) {
    // Closed by the user or by a page change, the window is in show/hide mode again.
    Hand_Button->setChecked(true);
    // Only a window bound to the next run asks for a redraw, and the callback may be unset.
    if (nextRun_ && NextRun.Redraw) NextRun.Redraw();
    SatelliteWindow::closeEvent(event);
}

// Chooses the arrays the window works on. Page 3, also assumed when ActivePage is unset, means the
// loaded analysis; page 1 leaves the present binding as it is; other pages mean the next run. The
// spans own nothing, so a write through tables_ changes the arrays themselves, and Bind has to run
// again if one of them is reallocated.
void TStatePump_Form::Bind() {
    const int page = ActivePage ? ActivePage() : 3;
    if (page == 1) return;
    nextRun_ = page != 3;
    if (nextRun_) {
        tables_.Shown = std::span<std::uint8_t>(Run_PumpEnable.data(), Run_PumpEnable.size());
        tables_.Colors = std::span<std::int32_t>(Run_ColorPump.data(), Run_ColorPump.size());
        tables_.CopyCodes = std::span<const int>(Run_PumpCopy.data(), Run_PumpCopy.size());
        tables_.Numbers = std::span<const int>(Run_NumPump.data(), Run_NumPump.size());
        tables_.Types = std::span<const int>(Run_TypePump.data(), Run_TypePump.size());
        // The next run goes on the main window's instrument.
        plate_ = PlateGeometry{MainForm().TubeCount, MainForm().PlateRows, MainForm().PlateColumns};
        return;
    }
    AnalysisFrameData& d = Frame.Data;
    tables_.Shown = std::span<std::uint8_t>(d.Tube_Selected.data(), d.Tube_Selected.size());
    // The colours come from a global array, while the other tables are the frame's own data.
    tables_.Colors = std::span<std::int32_t>(Ana_ColorPump.data(), Ana_ColorPump.size());
    tables_.CopyCodes = std::span<const int>(d.TubeCopyCode.data(), d.TubeCopyCode.size());
    tables_.Numbers = std::span<const int>(d.TubeNumber.data(), d.TubeNumber.size());
    tables_.Types = std::span<const int>(d.TubeUsed.data(), d.TubeUsed.size());
    // The plate of the loaded run, whatever instrument the main window serves now.
    plate_ = PlateOfTubeCount(d.TubeCount);
}

// Refreshes everything that may have changed while the window was hidden: language, page, plate
// size and replicates. Bind has to come before the grid size and the replicate groups, which both
// depend on plate_ and tables_.
void TStatePump_Form::FormShow() {
    ui::LocalizeForm(this, MainForm().LanguageFile);
    LoadTexts();
    // Detail_ButtonClick goes by this caption, so it must match the panel's state again after the
    // texts were reloaded.
    Detail_Button->setText(QString::fromStdString(Panel1->isVisible() ? BriefText : DetailText));
    Bind();
    // One extra column and row hold the headers; tubes therefore start at cell 1, 1.
    Grid_Plate->SetGridSize(plate_.PlateColumns + 1, plate_.PlateRows + 1);
    Drag_Cells = Drag_Rows = Drag_Columns = false;
    Panel1->setFont(QFont(QString::fromStdString(Font_Name)));
    Replicate_Group = NumberReplicateGroups(tables_.CopyCodes, plate_.TubeCount);
    // The snapshot is taken before the replicates are given equal colours, so it holds the colours
    // as they were found.
    SaveUndoColors();
    SyncReplicateColors(-1);
    ArrangePlateGrid();
}

// The caption names what a click will do: with DetailText on the button the panel opens, otherwise
// it closes.
void TStatePump_Form::Detail_ButtonClick() {
    if (BriefText.empty() || DetailText.empty()) LoadTexts();
    // The button's top edge is the fixed point of the change. For a top of 200 the open window is
    // 200 + 22 + 4 + 100 + 2 = 328 high and the closed one 200 + 22 + 3 = 225, and
    // ArrangePlateGrid computes 200 again in both cases, so the plate does not move or change
    // size.
    const int buttonTop = Detail_Button->y();
    if (Detail_Button->text().toStdString() == DetailText) {
        Detail_Button->setText(QString::fromStdString(BriefText));
        Panel1->move(Panel1->x(), buttonTop + Detail_Button->height() + 4);
        resize(width(), Panel1->y() + Panel1->height() + 2);
        Panel1->show();
    } else {
        Panel1->hide();
        Detail_Button->setText(QString::fromStdString(DetailText));
        resize(width(), buttonTop + Detail_Button->height() + 3);
        // The mode buttons vanish with the panel, so the window returns to show/hide mode. The
        // direct call covers the case where Hand_Button was down already and sends no toggled
        // signal.
        Hand_Button->setChecked(true);
        Hand_ButtonClick();
    }
    ArrangePlateGrid();
}

// Lays the window out from the bottom up: the panel if it is open, the button row above it, and
// the plate in the space that remains.
void TStatePump_Form::ArrangePlateGrid() {
    const int clientWidth = width();
    const int clientHeight = height();
    int top = 0;
    // isVisibleTo also answers before the window itself is on screen, when isVisible would be
    // false for every child. The constructor relies on that.
    if (Panel1->isVisibleTo(this)) {
        Panel1->setGeometry(kGridLeft, clientHeight - Panel1->height() - 2, clientWidth - 2 * kGridLeft, Panel1->height());
        top = Panel1->y() - 4 - Detail_Button->height();
    } else {
        top = clientHeight - 3 - Detail_Button->height();
    }
    int x = kGridLeft;
    Detail_Button->move(x, top);
    x += Detail_Button->width() + 6;
    for (QWidget* w : std::initializer_list<QWidget*>{Numeration_Button, TypePump_Button}) {
        w->move(x, top);
        x += w->width() + 2;
    }
    Shape_ColorText->move(x + 4, top + 3);
    Clear_Button->move(clientWidth - kGridLeft - Clear_Button->width(), top);
    // The grid starts at y 4, so taking off 9 leaves 5 pixels above the button row. The lower
    // limit of 10 keeps the sizes positive in a very small window.
    const int gridHeight = std::max(top - 9, 10);
    const int gridWidth = std::max(clientWidth - 2 * kGridLeft, 10);
    Grid_Plate->setGeometry(kGridLeft, 4, gridWidth, gridHeight);
    // The lumora:: prefix picks the free function that computes the sizes; without it the name
    // would mean this method.
    const PlateGridSizes sizes =
        lumora::ArrangePlateGrid(gridWidth, gridHeight, plate_.PlateColumns, plate_.PlateRows, ui::WellGridView::kLineWidth);
    Grid_Plate->SetColumnWidths(sizes.ColumnWidths);
    Grid_Plate->SetRowHeights(sizes.RowHeights);
    Grid_Plate->update();
}

// Turns a grid cell into a tube index counted along the rows. With 12 columns, cell 3 of row 2 is
// tube 1 * 12 + 2 = 14. Headers, cells outside the plate and indexes beyond the tables give -1,
// which callers must test before using the result.
int TStatePump_Form::TubeOfCell(int col, int row) const {
    if (col < 1 || row < 1 || col > plate_.PlateColumns || row > plate_.PlateRows) return -1;
    const int tube = (row - 1) * plate_.PlateColumns + (col - 1);
    return tube < kLayoutTubes ? tube : -1;
}

// Returns drawing steps instead of painting, and reads all state at the time of the call. A change
// of a flag, a colour or a button therefore needs only a repaint of the cell.
std::vector<CellPaintStep> TStatePump_Form::Grid_PlateDrawCell(int col, int row, const CellRect& rect) const {
    const bool small = plate_.TubeCount == 384 || plate_.TubeCount == 192;
    if (row == 0 || col == 0) {
        bool lit = false;
        // While headers are dragged, those between the press and the pointer are lit. The minimum
        // and maximum make this work in both directions.
        if (row == 0 && col > 0 && Drag_Columns) lit = col >= std::min(Down_Col, hoverCol_) && col <= std::max(Down_Col, hoverCol_);
        if (col == 0 && row > 0 && Drag_Rows) lit = row >= std::min(Down_Row, hoverRow_) && row <= std::max(Down_Row, hoverRow_);
        return TubeLayoutHeaderCell(col, row, rect, lit, small);
    }
    const int tube = TubeOfCell(col, row);
    if (tube < 0 || !tables_.Valid()) return {};
    TubeLayoutCellState s;
    s.Shown = tables_.Shown[Index(tube)] != 0;
    s.Color = static_cast<ColorRef>(tables_.Colors[Index(tube)]);
    s.Type = tables_.Types[Index(tube)];
    s.Number = tables_.Numbers[Index(tube)];
    s.TypeMarks = TypePump_Button->isChecked();
    s.Numbers = Numeration_Button->isChecked();
    s.TextColor = TextColor;
    s.SmallText = small;
    return TubeLayoutTubeCell(s, rect);
}

// Finds the column by x alone, using the header row, so the pointer may be above or below the grid
// during a drag. The line to the right of a cell counts as part of it; a position beyond all
// columns gives -1.
int TStatePump_Form::ColumnAt(int x) const {
    for (int c = 0; c < Grid_Plate->ColCount(); ++c) {
        const QRect r = Grid_Plate->CellRect(c, 0);
        if (x >= r.left() && x <= r.right() + ui::WellGridView::kLineWidth) return c;
    }
    return -1;
}

// The same search by y alone along the header column.
int TStatePump_Form::RowAt(int y) const {
    for (int r = 0; r < Grid_Plate->RowCount(); ++r) {
        const QRect cell = Grid_Plate->CellRect(0, r);
        if (y >= cell.top() && y <= cell.bottom() + ui::WellGridView::kLineWidth) return r;
    }
    return -1;
}

// Reverses TubeOfCell: with 12 columns, tube 14 gives column 14 % 12 + 1 = 3 and row 14 / 12 + 1 =
// 2.
void TStatePump_Form::MarkCell(int tube) {
    Grid_Plate->RepaintCell(tube % plate_.PlateColumns + 1, tube / plate_.PlateColumns + 1);
}

// Flips one tube and makes its chart series follow. It neither recalculates nor repaints the
// chart, so callers can flip many tubes and run the follow-up once.
void TStatePump_Form::ToggleTube(int tube) {
    if (tube < 0 || tube >= kLayoutTubes || !tables_.Valid()) return;
    std::uint8_t& shown = tables_.Shown[Index(tube)];
    shown = shown ? 0 : 1;
    // The next run has its own chart, reached through an optional callback; nothing of the
    // analysis frame may be touched for it.
    if (nextRun_) {
        if (NextRun.ShowSeries) NextRun.ShowSeries(tube, shown != 0);
        return;
    }
    FluorChart& chart = Frame.Chart;
    const int n = Frame.Data.TubeCount;
    const bool allChannels = Frame.Fluor_Type->currentIndex() == kAllChannelsItem;
    // In the all-channels view a channel the user switched off stays hidden.
    const auto channelShown = [&](int c) { return !allChannels || (Frame.Data.ChannelShowMask & (1 << c)) != 0; };
    const auto follow = [&](int index, int c) {
        // The index is checked because the chart may hold fewer series than the plate has tubes.
        // shown is a reference and already has the flipped value here.
        if (index >= 0 && Index(index) < chart.Series.size()) chart.Series[Index(index)].Active = shown && channelShown(c);
    };
    // Series lie channel after channel. With 96 tubes, tube 14 of channel 2 is at SeriesBase + 2 *
    // 96 + 14 = SeriesBase + 206; a single-channel view uses just the first block.
    follow(FluorChart::SeriesBase + tube, 0);
    if (allChannels)
        for (int c = 1; c < kChannelCount; ++c) follow(FluorChart::SeriesBase + c * n + tube, c);
    const int row = tube / plate_.PlateColumns;
    const int column = tube % plate_.PlateColumns;
    // The result plates show the same tubes, so their cell is repainted too, but only where such a
    // plate is on screen. The added 1 skips the header.
    if (Frame.Panel_ResultPlate && Frame.Panel_ResultPlate->isVisible()) Frame.Plate_Result->RepaintCell(column + 1, row + 1);
    if (Frame.Form_ResultPlate && Frame.Form_ResultPlate->Showing())
        Frame.Form_ResultPlate->Plate_Result->RepaintCell(column + 1, row + 1);
}

void TStatePump_Form::ToggleRow(int row) {
    // The list of tubes is obtained once, before the first flip, so the flips in the loop do not
    // affect which tubes are chosen.
    for (int tube : ToggledTubesOfRow(tables_, plate_, row)) {
        ToggleTube(tube);
        MarkCell(tube);
    }
    // Applied once for the whole row, not for each tube.
    ApplyTubeSelection();
}

void TStatePump_Form::ToggleColumn(int column) {
    for (int tube : ToggledTubesOfColumn(tables_, plate_, column)) {
        ToggleTube(tube);
        MarkCell(tube);
    }
    ApplyTubeSelection();
}

// Stores the colour in the bound table and passes it to the chart's series. Repainting is left to
// the caller.
void TStatePump_Form::SetTubeColor(int tube, ColorRef color) {
    if (tube < 0 || tube >= kLayoutTubes || !tables_.Valid()) return;
    tables_.Colors[Index(tube)] = static_cast<std::int32_t>(color);
    if (nextRun_) {
        if (NextRun.ColorSeries) NextRun.ColorSeries(tube, color);
        return;
    }
    FluorChart& chart = Frame.Chart;
    const std::size_t index = Index(FluorChart::SeriesBase + tube);
    if (index < chart.Series.size()) chart.Series[index].Color = color;
}

// Colours one row tube by tube and skips cells that have no tube.
void TStatePump_Form::PaintRow(int row, ColorRef color) {
    for (int c = 1; c <= plate_.PlateColumns; ++c) {
        const int tube = TubeOfCell(c, row);
        if (tube < 0) continue;
        SetTubeColor(tube, color);
        MarkCell(tube);
        // Returns at once while Color_CopyPump is off; otherwise the replicates of this tube take
        // its colour.
        SyncReplicateColors(tube);
    }
}

void TStatePump_Form::PaintColumn(int column, ColorRef color) {
    for (int r = 1; r <= plate_.PlateRows; ++r) {
        const int tube = TubeOfCell(column, r);
        if (tube < 0) continue;
        SetTubeColor(tube, color);
        MarkCell(tube);
        SyncReplicateColors(tube);
    }
}

// The free function of the same name works on the colour table and returns tubes, whose table
// colours are then passed on to the chart. Callers give -1 when no single tube was painted.
void TStatePump_Form::SyncReplicateColors(int tube) {
    if (!Color_CopyPump->isChecked() || !tables_.Valid()) return;
    for (int t : lumora::SyncReplicateColors(tables_.Colors, Replicate_Group, tube, plate_.TubeCount))
        SetTubeColor(t, static_cast<ColorRef>(tables_.Colors[Index(t)]));
    Grid_Plate->update();
}

// The analysis chart is rescaled only while Auto_Button is down, so bounds set by hand survive a
// change of tubes.
void TStatePump_Form::RescaleChart() {
    if (nextRun_) {
        if (NextRun.Rescale) NextRun.Rescale();
    } else if (Frame.Auto_Button->isChecked()) {
        Frame.AutoScaleAxes(15);
    }
}

void TStatePump_Form::ApplyTubeSelection() {
    if (!nextRun_) Frame.OnlySelectPumpClick();
}

// There is one level of undo: each save overwrites the one before. The full table length is
// copied, whatever the size of the plate.
void TStatePump_Form::SaveUndoColors() {
    if (tables_.Valid()) std::copy_n(tables_.Colors.begin(), kLayoutTubes, Undo_Colors.begin());
}

void TStatePump_Form::RestoreUndoColors() {
    if (tables_.Valid()) std::copy_n(Undo_Colors.begin(), kLayoutTubes, tables_.Colors.begin());
}

// Repaints everything that shows tube colours or visibility for the bound source. It recalculates
// nothing, so it also suits a change of colour alone.
void TStatePump_Form::RepaintBoundChart() {
    if (nextRun_) {
        if (NextRun.Repaint) NextRun.Repaint();
        if (NextRun.RefreshHistogram) NextRun.RefreshHistogram();
        return;
    }
    Frame.RepaintChart();
    Frame.Grid_Result->RepaintCells();
    Frame.RepaintPlates();
}

// Runs after an edit is complete. For the analysis the replicate figures are recalculated first,
// because the windows and grids refreshed afterwards are meant to show the new state. For the next
// run only the chart and histogram follow.
void TStatePump_Form::ChangeFollowUp(bool reportUpdate) {
    if (nextRun_) {
        RescaleChart();
        RepaintBoundChart();
        return;
    }
    Frame.CalculateInfoCopy();
    RescaleChart();
    // A closed curve window needs no refresh here, since it rebuilds itself when it is shown.
    if (Frame.StandartCurve_Form && Frame.StandartCurve_Form->Showing()) Frame.StandartCurve_Form->RefreshCurve();
    if (Frame.GMI_Form && Frame.GMI_Form->Showing()) Frame.GMI_Form->ShowGmiCurve();
    ApplyTubeSelection();
    RepaintBoundChart();
    if (reportUpdate) Frame.UpdateReportTubeStatus();
}

// Opens the dialog at the colour chosen last and remembers a new choice; cancelling changes
// nothing.
std::optional<ColorRef> TStatePump_Form::AskColor() {
    const auto chosen = ChooseColor ? ChooseColor(dialogColor_) : std::nullopt;
    if (chosen) dialogColor_ = *chosen;
    return chosen;
}

// Handles a press by its place: a tube is changed at once, a row or column header only begins a
// drag that is carried out on release, and the corner cell acts on the whole plate.
void TStatePump_Form::Grid_PlateMouseDown(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    int col = -1;
    int row = -1;
    pressedInside_ = Grid_Plate->CellAt(pos, col, row);
    if (!pressedInside_) return;
    Down_Col = col;
    Down_Row = row;
    // The drag starts with its end at the press cell, so before any movement just that header is
    // lit.
    hoverCol_ = col;
    hoverRow_ = row;
    const int tube = TubeOfCell(col, row);
    const bool showHide = event->button() == Qt::LeftButton && !ColouringMode();
    // The right button colours in both modes; the left button does so only in colouring mode.
    const bool colouring = event->button() == Qt::RightButton || (event->button() == Qt::LeftButton && ColouringMode());
    if (showHide) {
        if (row > 0 && col > 0) {
            if (tube >= 0) {
                // Remembered as the fixed corner of the dotted frame, in case the press turns into
                // a drag.
                Down_X = pos.x();
                Down_Y = pos.y();
                ToggleTube(tube);
                MarkCell(tube);
            }
        } else if (col == 0 && row > 0) {
            Drag_Rows = true;
        } else if (row == 0 && col > 0) {
            Drag_Columns = true;
        } else {
            // The corner goes row by row, so which tubes are flipped is decided for each row
            // separately.
            for (int r = 1; r <= plate_.PlateRows; ++r)
                for (int tube : ToggledTubesOfRow(tables_, plate_, r)) {
                    ToggleTube(tube);
                    MarkCell(tube);
                }
        }
    } else if (colouring) {
        // The snapshot must be taken before the first colour is written, or undo would bring back
        // the new colours.
        SaveUndoColors();
        Undo_Color->setEnabled(true);
        // The right button asks for a colour, and cancelling leaves chosen empty so that this
        // press paints nothing. The left button uses the brush colour without asking.
        const std::optional<ColorRef> chosen = event->button() == Qt::RightButton ? AskColor() : std::optional{Brush_Color};
        if (row > 0 && col > 0) {
            if (tube >= 0) {
                Down_X = pos.x();
                Down_Y = pos.y();
                if (chosen) {
                    SetTubeColor(tube, *chosen);
                    MarkCell(tube);
                    SyncReplicateColors(tube);
                }
            }
        } else if (col == 0 && row > 0) {
            Drag_Rows = true;
        } else if (row == 0 && col > 0) {
            Drag_Columns = true;
        } else if (chosen) {
            for (int t = 0; t < plate_.TubeCount; ++t) {
                SetTubeColor(t, *chosen);
                MarkCell(t);
            }
        }
    }
    ApplyTubeSelection();
    RepaintBoundChart();
}

// Only follows a drag and changes no tube. Movement counts when the left button is held and the
// press was inside the grid.
void TStatePump_Form::Grid_PlateMouseMove(QMouseEvent* event) {
    if (!(event->buttons() & Qt::LeftButton) || !pressedInside_) return;
    const QPoint pos = event->position().toPoint();
    hoverCol_ = std::max(ColumnAt(pos.x()), 0);
    hoverRow_ = std::max(RowAt(pos.y()), 0);
    // The press cell decides what kind of drag this is, so a drag begun on a tube stays a cell
    // drag even if the pointer runs over a header.
    if (Down_Row != 0 && Down_Col != 0) {
        Drag_Cells = true;
        dragTo_ = pos;
        Grid_Plate->update();
    } else if (Down_Col == 0 && Down_Row != 0) {
        Drag_Rows = true;
        Grid_Plate->update();
    } else if (Down_Row == 0 && Down_Col != 0) {
        Drag_Columns = true;
        Grid_Plate->update();
    }
}

// Carries out the drag over the whole range between press and release, then runs the follow-up
// once. It also ends a plain click, so a click on a tube gets its recalculation here.
void TStatePump_Form::Grid_PlateMouseUp(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    int upCol = ColumnAt(pos.x());
    int upRow = RowAt(pos.y());
    if (upCol < 0) upCol = 1;
    if (upRow < 0) upRow = 1;
    const bool showHide = !ColouringMode();
    if (Drag_Cells) {
        // Sorted and clamped, so direction does not matter and headers are left out: a press in
        // column 5 released in column 2 covers 2 to 5, and released over the header column it
        // covers 1 to 5.
        const int c0 = std::clamp(std::min(Down_Col, upCol), 1, plate_.PlateColumns);
        const int c1 = std::clamp(std::max(Down_Col, upCol), 1, plate_.PlateColumns);
        const int r0 = std::clamp(std::min(Down_Row, upRow), 1, plate_.PlateRows);
        const int r1 = std::clamp(std::max(Down_Row, upRow), 1, plate_.PlateRows);
        for (int r = r0; r <= r1; ++r)
            for (int c = c0; c <= c1; ++c) {
                // The press already handled this cell; toggling it again would cancel the click.
                if (c == Down_Col && r == Down_Row) continue;
                const int tube = TubeOfCell(c, r);
                if (tube < 0) continue;
                if (showHide) ToggleTube(tube);
                else SetTubeColor(tube, Brush_Color);
                MarkCell(tube);
            }
        Drag_Cells = false;
    }
    // A click on a header without movement arrives here too, with the range covering just that
    // row.
    if (Drag_Rows) {
        const int r0 = std::clamp(std::min(Down_Row, upRow), 1, plate_.PlateRows);
        const int r1 = std::clamp(std::max(Down_Row, upRow), 1, plate_.PlateRows);
        for (int r = r0; r <= r1; ++r) {
            if (showHide) ToggleRow(r);
            else PaintRow(r, Brush_Color);
        }
        Drag_Rows = false;
    }
    if (Drag_Columns) {
        const int c0 = std::clamp(std::min(Down_Col, upCol), 1, plate_.PlateColumns);
        const int c1 = std::clamp(std::max(Down_Col, upCol), 1, plate_.PlateColumns);
        // Each column is treated by itself, so which tubes are flipped is decided column by
        // column.
        for (int c = c0; c <= c1; ++c) {
            if (showHide) ToggleColumn(c);
            else PaintColumn(c, Brush_Color);
        }
        Drag_Columns = false;
    }
    Grid_Plate->update();
    ChangeFollowUp(true);
}

// Brings cursor, indicator and palette into show/hide mode. It does not press the button itself;
// callers do that.
void TStatePump_Form::Hand_ButtonClick() {
    Grid_Plate->setCursor(Qt::PointingHandCursor);
    Color_CopyPump->setEnabled(true);
    Color_Shape->hide();
    Grid_Plate->update();
    // The palette shows its colours only in colouring mode, so it has to be painted again when the
    // mode changes.
    Color_Grid->update();
}

void TStatePump_Form::Brush_ButtonClick() {
    Grid_Plate->setCursor(FillCursor());
    // Colouring mode works on single tubes, so equal replicate colours are switched off and cannot
    // be turned on until show/hide mode returns.
    Color_CopyPump->setChecked(false);
    Color_CopyPump->setEnabled(false);
    Color_Shape->show();
    Grid_Plate->update();
    Color_Grid->update();
}

// In colouring mode the left button picks an entry as the brush, and the right button replaces the
// entry with a chosen colour that becomes the brush too. In show/hide mode a press changes no
// colour.
void TStatePump_Form::Color_GridMouseDown(int entry, Qt::MouseButton button) {
    if (entry < 0 || entry >= 16) return;
    if (ColouringMode()) {
        if (button == Qt::LeftButton) {
            Brush_Color = Palette_Colors[Index(entry)];
        } else if (button == Qt::RightButton) {
            if (const auto chosen = AskColor()) Palette_Colors[Index(entry)] = Brush_Color = *chosen;
        }
    }
    Color_Shape->update();
    Color_Grid->update();
    // Gives the keyboard back to the plate after a press on the palette.
    Grid_Plate->setFocus();
}

void TStatePump_Form::Color_ShapeMouseDown(Qt::MouseButton button) {
    if (button != Qt::LeftButton) return;
    if (const auto chosen = AskColor()) Brush_Color = *chosen;
    Color_Shape->update();
}

void TStatePump_Form::Shape_ColorTextMouseDown() {
    // Switches between white and black; a text colour other than white becomes white.
    TextColor = TextColor == 0xFFFFFF ? 0x000000 : 0xFFFFFF;
    Shape_ColorText->update();
    Grid_Plate->update();
}

// A repaint is enough, because the cell painter reads the state of both buttons itself.
void TStatePump_Form::Numeration_ButtonClick() { Grid_Plate->update(); }

void TStatePump_Form::Color_CopyPumpClick() {
    // Switching the option on gives the replicates equal colours at once. Switching it off leaves
    // the colours as they are, since the earlier ones are not kept for it.
    if (Color_CopyPump->isChecked()) {
        SyncReplicateColors(-1);
        RepaintBoundChart();
    }
    Grid_Plate->setFocus();
}

void TStatePump_Form::Default_ButtonClick() {
    // Override cursors are stacked, so this needs its matching restoreOverrideCursor at the end; a
    // return in between would leave the wait cursor on.
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    Hand_Button->setChecked(true);
    const int n = plate_.TubeCount;
    if (tables_.Valid()) {
        // The analysis goes back to the file's tubes and colours; the next run's tables keep
        // theirs, which the chart takes again.
        for (int t = 0; t < n && !nextRun_; ++t) {
            // A tube with type 0 starts hidden, and one with another type starts shown.
            tables_.Shown[Index(t)] = tables_.Types[Index(t)] != 0 ? 1 : 0;
            tables_.Colors[Index(t)] = Frame.Data.FileTubeColors[Index(t)];
        }
        for (int t = 0; t < n; ++t) {
            // ToggleTube flips the flag back and brings the chart, grids and plate maps in line.
            tables_.Shown[Index(t)] = tables_.Shown[Index(t)] ? 0 : 1;
            ToggleTube(t);
            // The table already holds this colour; the call is there to pass it on to the chart's
            // series.
            SetTubeColor(t, static_cast<ColorRef>(tables_.Colors[Index(t)]));
        }
    }
    Grid_Plate->update();
    if (!nextRun_) Frame.Grid_Result->RepaintCells();
    ChangeFollowUp(true);
    QGuiApplication::restoreOverrideCursor();
}

void TStatePump_Form::Clear_ButtonClick() {
    Hand_Button->setChecked(true);
    if (tables_.Valid())
        for (int t = 0; t < plate_.TubeCount; ++t) {
            // Set to 1 first so that ToggleTube turns it into 0. In this way a tube hidden before
            // also ends up hidden, and the chart follows for each one.
            tables_.Shown[Index(t)] = 1;
            ToggleTube(t);
        }
    Grid_Plate->update();
    ChangeFollowUp(false);
}

void TStatePump_Form::Random_ButtonClick() {
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    // The standard colours differ from tube to tube by position, not by replicate, so the option
    // for equal colours is taken back first.
    Color_CopyPump->setChecked(false);
    if (tables_.Valid()) {
        const auto colors = StandardTubeColors();
        std::copy(colors.begin(), colors.end(), tables_.Colors.begin());
        // The copy above fills the table; this loop passes the colours of the plate's own tubes on
        // to the chart.
        for (int t = 0; t < plate_.TubeCount; ++t) SetTubeColor(t, static_cast<ColorRef>(colors[Index(t)]));
    }
    Grid_Plate->update();
    RepaintBoundChart();
    QGuiApplication::restoreOverrideCursor();
}

void TStatePump_Form::Undo_ColorClick() {
    RestoreUndoColors();
    Grid_Plate->update();
    // The snapshot is used up, and the button stays disabled until the next colouring press takes
    // a new one.
    Undo_Color->setEnabled(false);
}

}  // namespace lumora
