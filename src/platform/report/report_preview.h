// The report preview: prepared pages one below the other (side by side in the many-pages mode)
// on a grey desk, with the zoom modes whole page, page width and many pages, a plain zoom, the
// wheel scrolling vertically, the current page, the hand cursor over click targets and the
// click on an object handed to the host with the object it hit.
#pragma once

#include <QAbstractScrollArea>
#include <QImage>

#include <map>
#include <memory>

#include "platform/report/prepared_report.h"

namespace lumora::report {

class ReportPreview : public QAbstractScrollArea {
    Q_OBJECT
public:
    enum class ZoomMode { Normal, WholePage, PageWidth, ManyPages };

    explicit ReportPreview(QWidget* parent = nullptr);

    // Shows the pages (the current page is kept when the new report has it).
    void SetReport(std::shared_ptr<const PreparedReport> report);
    // Shows no pages.
    void Clear();
    const PreparedReport* Report() const { return report_.get(); }
    std::shared_ptr<const PreparedReport> SharedReport() const { return report_; }

    void SetZoomMode(ZoomMode mode);
    ZoomMode Mode() const { return mode_; }
    // A plain zoom (1.0 shows a report unit as a screen pixel); it leaves the zoom modes unless
    // `keepMode` (the many-pages mode keeps its side-by-side layout at the zoom given).
    void SetZoom(double zoom, bool keepMode = false);
    // The zoom the mode chose, or the plain one.
    double Zoom() const { return zoom_; }

    int PageCount() const;
    // 1-based; 0 without pages.
    int CurrentPage() const;
    void SetCurrentPage(int page);
    // Width of the first page in report units (0 without pages).
    double FirstPageWidth() const;
    // Width of the area the pages are shown in, in pixels.
    int WorkspaceWidth() const;
    // Scrolls the pages by a wheel delta (120 a notch), vertically only.
    void ScrollByWheel(int delta);

    // The object at a point of the viewport, if any (the topmost).
    const PreparedObject* ObjectAt(const QPoint& viewportPoint, int* page = nullptr) const;
    // Where the page's top-left corner lies in the viewport.
    QPoint PageOrigin(int pageIndex) const;

signals:
    // A click with the left or right button on an object, with the global mouse position.
    void ObjectClicked(const lumora::report::PreparedObject& object, Qt::MouseButton button, const QPoint& globalPos);
    // Any click into the preview.
    void Clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void Relayout();
    void ApplyMode();
    QRect PageRect(int index) const;  // in content coordinates
    const QImage& PageImage(int index) const;

    std::shared_ptr<const PreparedReport> report_;
    ZoomMode mode_ = ZoomMode::Normal;
    double zoom_ = 1.0;
    std::vector<QRect> rects_;
    QSize contentSize_;
    int current_ = 0;
    mutable std::map<int, QImage> images_;
};

}  // namespace lumora::report

Q_DECLARE_METATYPE(lumora::report::PreparedObject)
