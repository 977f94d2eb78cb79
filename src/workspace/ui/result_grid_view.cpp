/*
 * Shows a ResultGrid as a Qt table in which cells, headers and corner are painted from lists of
 * CellPaintStep. CellSteps asks the painter callback for the steps of one cell, and PaintCellSteps
 * carries them out for the delegate, the headers and the corner alike. The grid counts its fixed
 * row and column as 0 while Qt starts at the first data cell, so indexes shift by one wherever the
 * two meet. The model reads the grid directly and is not told of changes: SyncRows takes over new
 * texts and row heights, RepaintCells just paints again. The width methods measure the same steps
 * that are painted, so a change in how text is drawn must be made in both.
 */
#include "workspace/ui/result_grid_view.h"

#include <QAbstractButton>
#include <QEvent>
#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <QScrollBar>
#include <QStyledItemDelegate>

#include <algorithm>
#include <map>

#include "shell/ui/qt_colour.h"

namespace lumora::ui {

namespace {

// CellRect's right and bottom lie one past the last pixel, QRect's are the last pixel itself: {0,
// 0, 10, 5} becomes the corners (0, 0) and (9, 4), still 10 wide and 5 high. FromRect adds the one
// back, so a round trip changes nothing.
QRect ToRect(const CellRect& r) { return QRect(QPoint(r.Left, r.Top), QPoint(r.Right - 1, r.Bottom - 1)); }
CellRect FromRect(const QRect& r) { return {r.left(), r.top(), r.right() + 1, r.bottom() + 1}; }

// The font of one step: the grid's font with the step's family, weight and size change. Painting
// and measuring both go through here, which keeps their widths equal.
QFont StepFont(const QFont& base, const CellPaintStep& step) {
    QFont font = base;
    if (!step.Font.empty()) font.setFamily(QString::fromStdString(step.Font));
    font.setBold(step.Bold);
    if (step.FontDelta != 0) {
        // A font set in points has no pixel size, so the change applies in the unit the base font
        // uses, with 4 as the floor: 11 pixels and -2 give 9, 11 and -9 give 4.
        if (base.pixelSize() > 0) font.setPixelSize(std::max(base.pixelSize() + step.FontDelta, 4));
        else font.setPointSizeF(std::max(base.pointSizeF() + step.FontDelta, 4.0));
    }
    return font;
}

int TextFlags(CellTextFormat format) {
    switch (format) {
        case CellTextFormat::CentredOneLine: return Qt::AlignCenter | Qt::TextSingleLine;
        // No single-line flag here, because it would turn the line breaks into spaces.
        case CellTextFormat::CentredMultiLine: return Qt::AlignHCenter | Qt::AlignTop;
        case CellTextFormat::LeftOneLine: return Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine;
        case CellTextFormat::RightOneLine: return Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine;
        case CellTextFormat::RightTop: return Qt::AlignRight | Qt::AlignTop | Qt::TextSingleLine;
        case CellTextFormat::RightBottom: return Qt::AlignRight | Qt::AlignBottom | Qt::TextSingleLine;
    }
    return Qt::AlignCenter;
}

QString DisplayText(const std::string& text, CellTextFormat format) {
    QString s = QString::fromStdString(text);
    if (format == CellTextFormat::CentredMultiLine) {
        // The pairs must go before the lone return: "A\r\nB" becomes two lines, whereas replacing
        // the return first would leave an empty line between them.
        s.replace("\r\n", "\n");
        s.replace("\n\r", "\n");
        s.replace('\r', '\n');
    }
    return s;
}

// The questionable-curve pictures: an amber mark, red for the very bad curve.
void PaintMarker(QPainter& p, const CellRect& r, int kind) {
    // The mark is at most 14 pixels and shrinks with the cell: a cell of 40 by 10 gives 10, and
    // the box inside it is 8 wide.
    const int size = std::min(r.Width(), std::min(r.Height(), 14));
    const QRectF box(r.Left + 1, r.Top + 1, size - 2, size - 2);
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(kind == 2 ? QColor(220, 30, 30) : QColor(255, 170, 0));
    QPainterPath path;
    path.moveTo(box.center().x(), box.top());
    path.lineTo(box.right(), box.bottom());
    path.lineTo(box.left(), box.bottom());
    path.closeSubpath();
    p.drawPath(path);
    p.setPen(Qt::black);
    QFont f = p.font();
    f.setBold(true);
    f.setPixelSize(std::max(size - 5, 6));
    p.setFont(f);
    p.drawText(box.adjusted(0, 2, 0, 0), Qt::AlignCenter, "!");
    p.restore();
}

// The pictures of the image list: the bars of the biocenosis header (0) and the channel icons
// (5 Fam, 6 Hex, 13 Rox, 12 Cy5, 7 Cy5.5), each a small square in the channel's colour.
void PaintImage(QPainter& p, const CellRect& r, int image) {
    p.save();
    p.setPen(Qt::black);
    if (image == 0) {
        const QColor bars[3] = {QColor(255, 96, 96), QColor(96, 160, 255), QColor(96, 200, 96)};
        for (int i = 0; i < 3; ++i) {
            // The bars are 8, 16 and 24 pixels high. Subtracting the height from Top + 28 puts
            // them on one base line.
            const int h = 8 + 8 * i;
            p.setBrush(bars[i]);
            p.drawRect(r.Left + 4 + 9 * i, r.Top + 28 - h, 7, h);
        }
    } else {
        static const std::map<int, ColorRef> icons{{5, ChannelColor[0]}, {6, ChannelColor[1]}, {13, ChannelColor[2]},
                                                   {12, ChannelColor[3]}, {7, ChannelColor[4]}};
        const auto it = icons.find(image);
        // A number without an icon is drawn as a gray square.
        p.setBrush(ToQColor(it != icons.end() ? it->second : kColorGray));
        p.drawRect(r.Left + 1, r.Top + 1, 9, 9);
    }
    p.restore();
}

// Paints the data cells from the grid's steps in place of Qt's own item drawing.
class CellDelegate : public QStyledItemDelegate {
public:
    explicit CellDelegate(ResultGridView* view) : QStyledItemDelegate(view), view_(view) {}
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const bool selected = option.state & QStyle::State_Selected;
        const auto steps = view_->CellSteps(index.column() + 1, index.row() + 1, option.rect, selected);
        painter->save();
        // The white ground replaces Qt's selection colour; a selected row looks different just as
        // far as the steps, which are told of the selection, make it so.
        painter->fillRect(option.rect, Qt::white);
        // An empty list, as CellSteps gives without a painter callback, falls back to the model's
        // plain text.
        if (steps.empty())
            painter->drawText(option.rect, Qt::AlignCenter | Qt::TextSingleLine, index.data().toString());
        else
            PaintCellSteps(*painter, steps, view_->font());
        painter->restore();
    }

private:
    ResultGridView* view_;
};

// A one-line caption of words wider than its header cell is drawn on two lines, broken at the
// space that leaves the longer line shortest, as the designed two-line captions are: the header
// row holds two lines, and the results side may not be widened enough for the one line (it
// leaves the chart side its strips' width). A caption whose lines would not fit either stays.
void BreakWideCaptions(std::vector<CellPaintStep>& steps, const QFont& font) {
    for (CellPaintStep& s : steps) {
        if (s.kind != CellPaintStep::Kind::Text || s.Format != CellTextFormat::CentredOneLine || s.Text.empty()) continue;
        const QFontMetrics metrics(StepFont(font, s));
        // The same margin of 2 pixels on each side that PaintCellSteps leaves around a text.
        const int room = ToRect(s.Rect).adjusted(2, 0, -2, 0).width();
        const QString caption = QString::fromStdString(s.Text).trimmed();
        if (metrics.horizontalAdvance(caption) <= room) continue;
        QString lines;
        // Starting one above the room accepts a break only if both lines fit. With room 50, words
        // of 20, 30 and 15 and a space of 3, the first break gives max(20, 48) = 48 and is taken;
        // the second gives 53 and is not. Of equal breaks the first wins.
        int longest = room + 1;
        for (qsizetype at = caption.indexOf(' '); at >= 0; at = caption.indexOf(' ', at + 1)) {
            const QString first = caption.left(at).trimmed();
            const QString second = caption.mid(at + 1).trimmed();
            const int width = std::max(metrics.horizontalAdvance(first), metrics.horizontalAdvance(second));
            if (width < longest) {
                longest = width;
                lines = first + '\n' + second;
            }
        }
        if (lines.isEmpty()) continue;
        s.Text = lines.toStdString();
        s.Format = CellTextFormat::CentredMultiLine;
        // The two-line format is aligned to the top of the cell, so the text is moved down a
        // little from the edge.
        s.Rect.Top += 2;
    }
}

// The fixed row and column: the grid's own face, then the steps of the header or label cell.
class FixedHeader : public QHeaderView {
public:
    FixedHeader(Qt::Orientation orientation, ResultGridView* view) : QHeaderView(orientation, view), view_(view) {}

protected:
    // Draws the whole section without the base class. Section 0 of the horizontal header is grid
    // cell (1, 0), section 0 of the vertical one is (0, 1).
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override {
        if (!rect.isValid()) return;
        const int col = orientation() == Qt::Horizontal ? logicalIndex + 1 : 0;
        const int row = orientation() == Qt::Horizontal ? 0 : logicalIndex + 1;
        painter->save();
        painter->fillRect(rect, palette().button());
        painter->setPen(palette().mid().color());
        painter->drawLine(rect.topRight(), rect.bottomRight());
        painter->drawLine(rect.bottomLeft(), rect.bottomRight());
        // The last pixel column and row belong to the separator lines just drawn, so the steps get
        // a rectangle one smaller each way.
        std::vector<CellPaintStep> steps = view_->CellSteps(col, row, rect.adjusted(0, 0, -1, -1), false);
        if (orientation() == Qt::Horizontal) BreakWideCaptions(steps, view_->font());
        PaintCellSteps(*painter, steps, view_->font());
        painter->restore();
    }

private:
    ResultGridView* view_;
};

}  // namespace

// Gives the bare text width. The margins that PaintCellSteps leaves, 2 pixels on each side, are
// not in it, so a column sized from it has to add them.
int QtCellTextMeter::Width(const std::string& text, bool bold, int fontDelta) const {
    CellPaintStep step;
    step.Bold = bold;
    step.FontDelta = fontDelta;
    return QFontMetrics(StepFont(grid_->font(), step)).horizontalAdvance(QString::fromStdString(text));
}

// Steps are carried out in list order, so a later one covers an earlier one: a fill has to come
// before the text on it. The pen and font are set by the steps that need them, and the caller
// saves and restores the painter where that matters.
void PaintCellSteps(QPainter& p, const std::vector<CellPaintStep>& steps, const QFont& font) {
    for (const CellPaintStep& s : steps) {
        switch (s.kind) {
            case CellPaintStep::Kind::Fill: p.fillRect(ToRect(s.Rect), ToQColor(s.Color)); break;
            case CellPaintStep::Kind::Text:
                p.setFont(StepFont(font, s));
                p.setPen(ToQColor(s.Color));
                p.drawText(ToRect(s.Rect).adjusted(2, 0, -2, 0), TextFlags(s.Format), DisplayText(s.Text, s.Format));
                break;
            case CellPaintStep::Kind::Bar:
                p.setPen(Qt::black);
                p.setBrush(ToQColor(s.Color));
                p.drawRect(ToRect(s.Rect));
                p.setBrush(Qt::NoBrush);
                break;
            case CellPaintStep::Kind::Line:
                p.setPen(ToQColor(s.Color));
                // For a line the rectangle holds two end points, so Right and Bottom are used as
                // they are and not as exclusive edges.
                p.drawLine(s.Rect.Left, s.Rect.Top, s.Rect.Right, s.Rect.Bottom);
                break;
            case CellPaintStep::Kind::Marker: PaintMarker(p, s.Rect, s.Marker); break;
            case CellPaintStep::Kind::Image: PaintImage(p, s.Rect, s.Marker); break;
            case CellPaintStep::Kind::Ellipse:
                p.save();
                p.setRenderHint(QPainter::Antialiasing, true);
                p.setPen(Qt::black);
                p.setBrush(ToQColor(s.Color));
                p.drawEllipse(ToRect(s.Rect));
                p.restore();
                break;
            case CellPaintStep::Kind::FocusFrame:
                p.save();
                p.setPen(QPen(Qt::black, 1, Qt::DotLine));
                p.setBrush(Qt::NoBrush);
                // A one-pixel outline extends a pixel beyond the rectangle's width and height, so
                // it is made smaller to stay inside the cell.
                p.drawRect(ToRect(s.Rect).adjusted(0, 0, -1, -1));
                p.restore();
                break;
        }
    }
}

// The fixed row is a header to Qt and is not counted: a grid of 97 rows gives 96, and a grid of
// none gives 0 rather than -1. A valid parent gives 0, as a table has no child rows.
int ResultGridModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : std::max(grid_->RowCount() - 1, 0); }

int ResultGridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : std::max(grid_->ColCount() - 1, 0);
}

QVariant ResultGridModel::data(const QModelIndex& index, int role) const {
    if (role != Qt::DisplayRole || !index.isValid()) return {};
    return QString::fromStdString(grid_->Cell(index.column() + 1, index.row() + 1));
}

QVariant ResultGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole) return {};
    return orientation == Qt::Horizontal ? QString::fromStdString(grid_->Cell(section + 1, 0))
                                         : QString::fromStdString(grid_->Cell(0, section + 1));
}

// The grid holds the data and has already changed, so there is nothing to do between the two
// calls. Views drop their selection and current cell at a reset.
void ResultGridModel::Reset() {
    beginResetModel();
    endResetModel();
}

// Announces new texts for the same shape, which leaves the selection and the scroll position
// alone. An empty table has no valid corner indexes, hence the check.
void ResultGridModel::TextsChanged() {
    if (rowCount() > 0 && columnCount() > 0) emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
    emit headerDataChanged(Qt::Horizontal, 0, std::max(columnCount() - 1, 0));
}

ResultGridView::ResultGridView(const ResultGrid* grid, QWidget* parent)
    : QTableView(parent), grid_(grid), model_(new ResultGridModel(grid, this)) {
    setObjectName("Grid_Result");
    setHorizontalHeader(new FixedHeader(Qt::Horizontal, this));
    setVerticalHeader(new FixedHeader(Qt::Vertical, this));
    setModel(model_);
    setItemDelegate(new CellDelegate(this));
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setShowGrid(true);
    setWordWrap(false);
    QFont f("Times New Roman");
    f.setPixelSize(11);
    setFont(f);
    horizontalHeader()->setFixedHeight(kResultHeaderHeight);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setHighlightSections(false);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(kResultRowHeight);
    // The style's own minimum could otherwise keep rows from being made very low.
    verticalHeader()->setMinimumSectionSize(1);
    verticalHeader()->setFixedWidth(40);
    verticalHeader()->setHighlightSections(false);
    // QTableView makes the corner button itself and offers no access to it, so it is found among
    // the children and painted in eventFilter.
    for (auto* corner : findChildren<QAbstractButton*>()) corner->installEventFilter(this);
    // Without a scroll bar the grid stays at its left edge, also when the current cell moves on
    // to a column that only carries texts.
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        // Setting 0 brings this handler back once more with value 0, where it stops.
        if (value != 0 && horizontalScrollBarPolicy() == Qt::ScrollBarAlwaysOff) horizontalScrollBar()->setValue(0);
    });
    // Must follow setModel, which creates the selection model connected here.
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                // The loss of the current cell is not reported, so listeners get rows from 1 up.
                if (current.isValid()) emit CurrentRowChanged(current.row() + 1);
            });
}

std::vector<CellPaintStep> ResultGridView::CellSteps(int col, int row, const QRect& rect, bool selected) const {
    if (!painter_) return {};
    return painter_(col, row, FromRect(rect), selected);
}

// Paints the corner in the manner of FixedHeader. Returning true keeps the button from drawing
// itself over it; other events go on to the base class.
bool ResultGridView::eventFilter(QObject* watched, QEvent* event) {
    // The corner of the fixed row and column is the caption "N" of column 0.
    if (event->type() == QEvent::Paint) {
        if (auto* corner = qobject_cast<QAbstractButton*>(watched)) {
            QPainter p(corner);
            p.fillRect(corner->rect(), palette().button());
            p.setPen(palette().mid().color());
            p.drawLine(corner->rect().topRight(), corner->rect().bottomRight());
            p.drawLine(corner->rect().bottomLeft(), corner->rect().bottomRight());
            PaintCellSteps(p, CellSteps(0, 0, corner->rect().adjusted(0, 0, -1, -1), false), font());
            return true;
        }
    }
    return QTableView::eventFilter(watched, event);
}

// Brings the view up to date with the grid and should be called after its texts or row heights
// change. Row heights are compared before they are set, so unchanged rows cost no new layout.
void ResultGridView::SyncRows() {
    const int rows = grid_->RowCount() - 1;
    const int cols = grid_->ColCount() - 1;
    // The model's counts come straight from the grid, while the header's count is that of the
    // columns the view last laid out. A reset loses the selection, so equal shapes just announce
    // new texts.
    if (model_->rowCount() != rows || model_->columnCount() != cols || horizontalHeader()->count() != cols) model_->Reset();
    else model_->TextsChanged();
    for (int r = 0; r < rows; ++r) {
        const int height = grid_->RowHeight(r + 1);
        // A height of 1 or less in the grid stands for a hidden row.
        const bool hidden = height <= 1;
        if (isRowHidden(r) != hidden) setRowHidden(r, hidden);
        if (!hidden && rowHeight(r) != height) setRowHeight(r, height);
    }
    viewport()->update();
    horizontalHeader()->viewport()->update();
    verticalHeader()->viewport()->update();
}

// Enough when the painter would give other steps for the same texts and heights, for example other
// colours.
void ResultGridView::RepaintCells() {
    viewport()->update();
    horizontalHeader()->viewport()->update();
    verticalHeader()->viewport()->update();
}

// Entry 0 is the fixed column and entry j the grid column j. {40, 60, -1, 0} makes the fixed
// column 40 wide and column 1 60, hides column 2 and gives column 3 one pixel. Entries beyond the
// model's columns are ignored, and columns without an entry stay as they are.
void ResultGridView::SetColumnWidths(const std::vector<int>& widths) {
    if (!widths.empty()) verticalHeader()->setFixedWidth(std::max(widths[0], 1));
    for (int j = 1; j < static_cast<int>(widths.size()) && j - 1 < model_->columnCount(); ++j) {
        const bool hidden = widths[static_cast<std::size_t>(j)] < 0;
        setColumnHidden(j - 1, hidden);
        if (!hidden) setColumnWidth(j - 1, std::max(widths[static_cast<std::size_t>(j)], 1));
    }
}

// Finds the last visible column whose header cell has a text or an image, as a grid column number,
// or 0 if there is none. It asks the painter for the header steps, so without a painter callback
// the answer is 0.
int ResultGridView::LastCaptionedColumn() const {
    int last = 0;
    for (int col = 1; col <= model_->columnCount(); ++col) {
        if (isColumnHidden(col - 1)) continue;
        const QRect rect(0, 0, std::max(columnWidth(col - 1), 1), kResultHeaderHeight);
        for (const CellPaintStep& s : CellSteps(col, 0, rect, false))
            if ((s.kind == CellPaintStep::Kind::Text && !s.Text.empty()) || s.kind == CellPaintStep::Kind::Image) last = col;
    }
    return last;
}

// Needs the column widths in place. Columns after the last captioned one may run past the edge
// without a scroll bar: a fixed column of 40 with 60 and 80 ends at 180 and fits a client width of
// 200, whatever follows.
void ResultGridView::FitHorizontalScrollBar() {
    const int last = LastCaptionedColumn();
    int right = verticalHeader()->width();
    for (int col = 1; col <= last; ++col)
        if (!isColumnHidden(col - 1)) right += columnWidth(col - 1);
    const bool fits = right <= ClientWidth();
    setHorizontalScrollBarPolicy(fits ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
    if (fits) horizontalScrollBar()->setValue(0);
}

// Tries a set of widths, in the order SetColumnWidths takes them, without applying it. It asks for
// steps in rectangles of the proposed sizes and measures their texts, stopping at the first that
// is too wide.
bool ResultGridView::TextsFit(const std::vector<int>& widths) const {
    if (widths.empty()) return true;
    const int last = std::min(LastCaptionedColumn(), static_cast<int>(widths.size()) - 1);
    auto fits = [this](const std::vector<CellPaintStep>& steps) {
        for (const CellPaintStep& s : steps) {
            // Left-aligned one-line texts may be cut off, so they do not count.
            if (s.kind != CellPaintStep::Kind::Text || s.Text.empty() || s.Format == CellTextFormat::LeftOneLine) continue;
            const QFontMetrics metrics(StepFont(font(), s));
            const int room = ToRect(s.Rect).adjusted(2, 0, -2, 0).width();
            for (const QString& line : DisplayText(s.Text, s.Format).split('\n'))
                if (metrics.horizontalAdvance(line) > room) return false;
        }
        return true;
    };
    int x = widths[0];
    for (int col = 1; col <= last; ++col) {
        const int w = widths[static_cast<std::size_t>(col)];
        // A negative width is a hidden column, which takes no room and is not measured.
        if (w < 0) continue;
        // Captions are measured as the painter gives them, before BreakWideCaptions, so one that
        // would be broken for display counts as too wide here.
        if (!fits(CellSteps(col, 0, QRect(x, 0, w, kResultHeaderHeight).adjusted(0, 0, -1, -1), false))) return false;
        // The data cells of column 1 are not measured, just its caption.
        if (col >= 2)
            for (int row = 1; row < grid_->RowCount(); ++row) {
                const int height = grid_->RowHeight(row);
                if (height <= 1) continue;
                if (!fits(CellSteps(col, row, QRect(x, 0, w - 1, height - 1), false))) return false;
            }
        x += w;
    }
    return true;
}

// Finds the smallest client width between from and to at which the texts fit. If from already fits
// it is returned, but not below 0; if even to is too narrow, to is returned. The layout function
// turns a client width into column widths, and each try measures the cells again.
int ResultGridView::FittingClientWidth(const std::function<std::vector<int>(int)>& layout, int from, int to) const {
    if (to <= from || TextsFit(layout(from))) return std::max(from, 0);
    if (!TextsFit(layout(to))) return to;
    // The column widths grow with the client width: the first width that fits is found by halving.
    while (to - from > 1) {
        const int mid = from + (to - from) / 2;
        (TextsFit(layout(mid)) ? to : from) = mid;
    }
    return to;
}

// The reverse of SetColumnWidths: -1 marks a hidden column, so the list can be handed back to it.
std::vector<int> ResultGridView::ColumnWidths() const {
    std::vector<int> widths{verticalHeader()->width()};
    for (int j = 0; j < model_->columnCount(); ++j) widths.push_back(isColumnHidden(j) ? -1 : columnWidth(j));
    return widths;
}

// Gives the first and last pixel of a grid column, counted from the viewport's left edge: a column
// at 60 that is 80 wide gives {60, 139}. The fixed column lies outside the viewport, so its edges
// are negative.
std::pair<int, int> ResultGridView::ColumnEdges(int col) const {
    if (col <= 0) return {-verticalHeader()->width(), -1};
    const int x = columnViewportPosition(col - 1);
    if (x < 0 && isColumnHidden(col - 1)) return {0, 0};
    return {x, x + columnWidth(col - 1) - 1};
}

// The width of the fixed column and the data cells together, without a vertical scroll bar or the
// frame.
int ResultGridView::ClientWidth() const {
    return viewport()->width() + (verticalHeader()->isHidden() ? 0 : verticalHeader()->width());
}

void ResultGridView::resizeEvent(QResizeEvent* event) {
    QTableView::resizeEvent(event);
    const int width = ClientWidth();
    // Signals real changes of the client width alone. A resize in height, or one that merely
    // shifts pixels between the fixed column and the viewport, leaves the sum equal and stays
    // silent, so a handler that sets column widths does not set itself off again.
    if (width == clientWidth_) return;
    clientWidth_ = width;
    emit ClientWidthChanged();
}

// rowAt gives -1 when no row lies at the top, which makes the answer 0.
int ResultGridView::TopRow() const { return rowAt(0) + 1; }

// Rows count from 1; a number outside the table is ignored.
void ResultGridView::SetTopRow(int row) {
    if (row >= 1 && row <= model_->rowCount()) scrollTo(model_->index(row - 1, 0), QAbstractItemView::PositionAtTop);
}

// 0 means that there is no current row.
int ResultGridView::CurrentRow() const { return currentIndex().isValid() ? currentIndex().row() + 1 : 0; }

// Moving to another row also emits CurrentRowChanged, just as a click does, so a handler of that
// signal must be ready for calls made from code.
void ResultGridView::SetCurrentRow(int row) {
    if (row >= 1 && row <= model_->rowCount()) setCurrentIndex(model_->index(row - 1, 0));
}

}  // namespace lumora::ui
