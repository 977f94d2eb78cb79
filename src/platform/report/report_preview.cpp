/*
 * Scrollable view that lays pages out in content pixels and paints them from cached pictures. A
 * new report, a new mode or a resize goes through ApplyMode, which chooses zoom_ and calls
 * Relayout to fill rects_ and set the scroll bars. Painting, hit testing and the tracking of the
 * current page then read rects_, moved by the scroll bar values. images_ is filled while painting
 * and must be emptied whenever the report or the zoom changes, because its key is the page index
 * alone.
 */
#include "platform/report/report_preview.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

#include "platform/report/report_painter.h"

namespace lumora::report {

namespace {
// Screen pixels around and between pages; the zoom does not scale it.
constexpr int kGap = 10;
}

// Mouse tracking makes move events arrive with no button held, which the hand cursor depends on.
ReportPreview::ReportPreview(QWidget* parent) : QAbstractScrollArea(parent) {
    setObjectName("frxPreview");
    viewport()->setMouseTracking(true);
    viewport()->setAutoFillBackground(true);
    QPalette p = viewport()->palette();
    p.setColor(QPalette::Window, QColor(0x80, 0x80, 0x80));
    viewport()->setPalette(p);
    setFocusPolicy(Qt::StrongFocus);
}

// A current page beyond the end of the new report falls back to the first. ApplyMode runs even
// with no pages, so that Relayout empties rects_ and the scroll ranges.
void ReportPreview::SetReport(std::shared_ptr<const PreparedReport> report) {
    report_ = std::move(report);
    images_.clear();
    if (current_ >= PageCount()) current_ = 0;
    ApplyMode();
}

void ReportPreview::Clear() { SetReport(nullptr); }

int ReportPreview::PageCount() const { return report_ ? static_cast<int>(report_->Pages.size()) : 0; }

int ReportPreview::CurrentPage() const { return PageCount() == 0 ? 0 : current_ + 1; }

// Takes a 1-based number and clamps it: page 9 of 4 gives current_ = 3.
void ReportPreview::SetCurrentPage(int page) {
    if (PageCount() == 0) return;
    current_ = std::clamp(page, 1, PageCount()) - 1;
    if (current_ < static_cast<int>(rects_.size())) {
        verticalScrollBar()->setValue(rects_[static_cast<std::size_t>(current_)].top() - kGap);
        horizontalScrollBar()->setValue(std::max(rects_[static_cast<std::size_t>(current_)].left() - kGap, 0));
    }
    viewport()->update();
}

double ReportPreview::FirstPageWidth() const { return PageCount() ? report_->Pages.front().Width : 0.0; }

int ReportPreview::WorkspaceWidth() const { return viewport()->width(); }

void ReportPreview::SetZoomMode(ZoomMode mode) {
    mode_ = mode;
    ApplyMode();
}

// Calls Relayout directly, since ApplyMode would replace the given zoom with the mode's own when
// the mode is kept.
void ReportPreview::SetZoom(double zoom, bool keepMode) {
    if (!keepMode) mode_ = ZoomMode::Normal;
    zoom_ = std::clamp(zoom, 0.05, 10.0);
    images_.clear();
    Relayout();
}

// Fits the zoom to the current page, and pages of other sizes share it. Normal mode matches no
// branch and keeps zoom_ as it is.
void ReportPreview::ApplyMode() {
    if (PageCount() > 0) {
        const PreparedPage& page = report_->Pages[static_cast<std::size_t>(std::min(current_, PageCount() - 1))];
        // The lower bounds here and below keep the divisions away from zero and the zoom above
        // zero, even in a viewport smaller than its margins.
        const double w = std::max(page.Width, 1.0);
        const double h = std::max(page.Height, 1.0);
        const double vw = std::max(viewport()->width() - 2 * kGap, 16);
        const double vh = std::max(viewport()->height() - 2 * kGap, 16);
        // With a viewport of 1020 x 820 and a page of 800 x 1000, vw is 1000 and vh is 800: the
        // whole page takes min(1.25, 0.8) = 0.8, the page width 1.25.
        if (mode_ == ZoomMode::WholePage) zoom_ = std::min(vw / w, vh / h);
        else if (mode_ == ZoomMode::PageWidth) zoom_ = vw / w;
        else if (mode_ == ZoomMode::ManyPages) zoom_ = std::min(vw / (2 * w + kGap / 1.0), vh / h);
    }
    images_.clear();
    Relayout();
}

// Rebuilds the page rectangles from zoom_ and mode_, with one entry per page at the same index as
// in the report. The rectangles do not depend on scrolling; users subtract the scroll values
// themselves.
void ReportPreview::Relayout() {
    rects_.clear();
    const int n = PageCount();
    int maxWidth = 0;
    if (n > 0) {
        const int available = std::max(viewport()->width() - 2 * kGap, 1);
        int x = kGap;
        int y = kGap;
        int rowHeight = 0;
        for (int i = 0; i < n; ++i) {
            const PreparedPage& page = report_->Pages[static_cast<std::size_t>(i)];
            const int w = std::max(1, static_cast<int>(std::lround(page.Width * zoom_)));
            const int h = std::max(1, static_cast<int>(std::lround(page.Height * zoom_)));
            // The test x > kGap keeps the first page of a row from wrapping, so a page wider than
            // the viewport still gets a row without an empty one above it.
            if (mode_ == ZoomMode::ManyPages && x > kGap && x + w > available + kGap) {
                x = kGap;
                y += rowHeight + kGap;
                rowHeight = 0;
            }
            rects_.emplace_back(x, y, w, h);
            maxWidth = std::max(maxWidth, x + w);
            rowHeight = std::max(rowHeight, h);
            if (mode_ == ZoomMode::ManyPages) x += w + kGap;
            else y += h + kGap;
        }
        // The last row has not been added to y yet, as that happens on a wrap.
        if (mode_ == ZoomMode::ManyPages) y += rowHeight + kGap;
        contentSize_ = QSize(maxWidth + kGap, y);
    } else {
        contentSize_ = QSize(0, 0);
    }
    // Pages narrower than the viewport are centred.
    const int shift = std::max((viewport()->width() - contentSize_.width()) / 2, 0);
    // A shift above zero means that the content is narrower than the viewport and the horizontal
    // range is 0, so contentSize_ can stay unshifted. Content of 820 in a viewport of 1000 moves
    // by 90.
    for (QRect& r : rects_) r.translate(shift, 0);
    horizontalScrollBar()->setRange(0, std::max(contentSize_.width() - viewport()->width(), 0));
    verticalScrollBar()->setRange(0, std::max(contentSize_.height() - viewport()->height(), 0));
    horizontalScrollBar()->setPageStep(viewport()->width());
    verticalScrollBar()->setPageStep(viewport()->height());
    verticalScrollBar()->setSingleStep(20);
    // Page tops move with the zoom, so the old scroll value would point at another place.
    if (current_ < static_cast<int>(rects_.size()))
        verticalScrollBar()->setValue(rects_[static_cast<std::size_t>(current_)].top() - kGap);
    viewport()->update();
}

QRect ReportPreview::PageRect(int index) const { return rects_[static_cast<std::size_t>(index)]; }

// Content position less the scroll values; the index must be that of a laid out page, as PageRect
// does not check it.
QPoint ReportPreview::PageOrigin(int index) const {
    return PageRect(index).topLeft() - QPoint(horizontalScrollBar()->value(), verticalScrollBar()->value());
}

// Renders a page on first need and keeps the picture. The reference holds until that entry is
// erased or images_ is cleared.
const QImage& ReportPreview::PageImage(int index) const {
    auto it = images_.find(index);
    if (it == images_.end()) {
        const QRect r = PageRect(index);
        // On a dense screen the picture gets more pixels while the painter still counts in widget
        // pixels: a 400 x 600 rectangle at ratio 2 makes an 800 x 1200 image.
        const qreal ratio = devicePixelRatioF();
        QImage image(static_cast<int>(r.width() * ratio), static_cast<int>(r.height() * ratio), QImage::Format_RGB32);
        image.setDevicePixelRatio(ratio);
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        const PreparedPage& page = report_->Pages[static_cast<std::size_t>(index)];
        // The scale comes from the rounded rectangle rather than from zoom_, so the page fills its
        // picture exactly.
        painter.scale(r.width() / page.Width, r.height() / page.Height);
        PaintPage(painter, page);
        it = images_.emplace(index, std::move(image)).first;
    }
    return it->second;
}

void ReportPreview::paintEvent(QPaintEvent*) {
    QPainter painter(viewport());
    painter.fillRect(viewport()->rect(), QColor(0x80, 0x80, 0x80));
    const QPoint offset(horizontalScrollBar()->value(), verticalScrollBar()->value());
    const QRect visible(offset, viewport()->size());
    for (int i = 0; i < static_cast<int>(rects_.size()); ++i) {
        const QRect r = rects_[static_cast<std::size_t>(i)];
        // Pictures of pages out of view are dropped, which bounds the memory of a long report;
        // they are rendered again when scrolled back.
        if (!r.intersects(visible)) {
            images_.erase(i);
            continue;
        }
        const QRect target = r.translated(-offset);
        // The shadow goes first, so the page covers all but a strip of 3 pixels at the right and
        // bottom.
        painter.fillRect(target.translated(3, 3), QColor(0x40, 0x40, 0x40));
        painter.drawImage(target.topLeft(), PageImage(i));
        painter.setPen(QColor(0x40, 0x40, 0x40));
        painter.drawRect(target.adjusted(0, 0, -1, -1));
    }
}

// The fitted zooms and the centring depend on the viewport size.
void ReportPreview::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    ApplyMode();
}

// Repaints the whole viewport instead of shifting its pixels, since paintEvent reads the scroll
// values itself. Setting a scroll bar from code lands here too, so current_ follows that as well.
void ReportPreview::scrollContentsBy(int, int) {
    // The current page is the one nearest the top of the view.
    const int top = verticalScrollBar()->value() + viewport()->height() / 3;
    for (int i = 0; i < static_cast<int>(rects_.size()); ++i)
        if (rects_[static_cast<std::size_t>(i)].top() <= top) current_ = i;
    viewport()->update();
}

// Sets pageOut as soon as the point lies on a page, even when no object is hit, and leaves it
// untouched otherwise. The pointer returned points into the report and lives no longer than it.
const PreparedObject* ReportPreview::ObjectAt(const QPoint& point, int* pageOut) const {
    const QPoint content = point + QPoint(horizontalScrollBar()->value(), verticalScrollBar()->value());
    for (int i = 0; i < static_cast<int>(rects_.size()); ++i) {
        const QRect r = rects_[static_cast<std::size_t>(i)];
        if (!r.contains(content)) continue;
        const PreparedPage& page = report_->Pages[static_cast<std::size_t>(i)];
        // Pixels back to report units: on a page of 800 units shown 400 pixels wide, 100 pixels
        // from the left edge is 100 / 0.5 = 200 units.
        const double x = (content.x() - r.left()) / (r.width() / page.Width);
        const double y = (content.y() - r.top()) / (r.height() / page.Height);
        if (pageOut) *pageOut = i;
        // Searched from the back, so the later object wins where boxes overlap.
        for (auto it = page.Objects.rbegin(); it != page.Objects.rend(); ++it) {
            Rect box = it->Box;
            // Lines are thin: they are hit within two units.
            if (it->Kind == PreparedKind::Line) box = {box.Left - 2, box.Top - 2, box.Width + 4, box.Height + 4};
            if (box.Contains(x, y)) return &*it;
        }
        return nullptr;
    }
    return nullptr;
}

// The page under the mouse becomes current before the signals go out, and Clicked comes before
// ObjectClicked. The -1 survives a click between pages, which leaves current_ alone.
void ReportPreview::mousePressEvent(QMouseEvent* event) {
    setFocus();
    int page = -1;
    const PreparedObject* object = ObjectAt(event->position().toPoint(), &page);
    if (page >= 0) current_ = page;
    emit Clicked();
    if (object && (event->button() == Qt::LeftButton || event->button() == Qt::RightButton))
        emit ObjectClicked(*object, event->button(), event->globalPosition().toPoint());
}

void ReportPreview::mouseMoveEvent(QMouseEvent* event) {
    const PreparedObject* object = ObjectAt(event->position().toPoint());
    viewport()->setCursor(object && object->HandCursor ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

// Turning the wheel up gives a positive delta and lowers the scroll value; the scroll bar clamps
// the result to its range.
void ReportPreview::ScrollByWheel(int delta) {
    verticalScrollBar()->setValue(verticalScrollBar()->value() - delta);
}

void ReportPreview::wheelEvent(QWheelEvent* event) {
    ScrollByWheel(event->angleDelta().y());
    event->accept();
}

}  // namespace lumora::report
