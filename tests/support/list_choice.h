// Widget-test helpers for what a user does with a drop-down list and what a widget paints: an
// item chosen in the open list with the mouse or with the arrows and Enter, and the texts a
// widget draws.
#pragma once

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QList>
#include <QRectF>
#include <QStringList>
#include <QTransform>
#include <QTest>

namespace lumora::test {

// Whether the combo's list closed, after the event loop ran until it did (or the deadline).
inline bool ListCloses(QComboBox* combo) {
    return QTest::qWaitFor([combo] { return !combo->view()->isVisible(); }, 10000);
}

// Whether the combo's list is open, after the event loop ran until it is (or the deadline).
inline bool ListOpens(QComboBox* combo) {
    return QTest::qWaitFor([combo] { return combo->view() && combo->view()->isVisible(); }, 10000) &&
           QTest::qWaitForWindowExposed(combo->view()->window(), 10000);
}

// The list opened from the keyboard, as Alt+Down on the focused box does.
inline bool OpenListByKeys(QComboBox* combo) {
    combo->setFocus();
    QTest::keyClick(combo, Qt::Key_Down, Qt::AltModifier);
    return ListOpens(combo);
}

// The list opened by a click on the closed box's arrow. (A release in the list near the press
// that opened it counts as part of that click, so an item is then clicked away from it.)
inline bool OpenListByClick(QComboBox* combo) {
    QTest::mouseClick(combo, Qt::LeftButton, Qt::NoModifier, QPoint(combo->width() - 6, combo->height() / 2));
    return ListOpens(combo);
}

// Clicks the item's row in the combo's open list (opened by a click on the box when closed);
// whether the list closed on it.
inline bool ClickListItem(QComboBox* combo, int item) {
    if (!(combo->view() && combo->view()->isVisible()) && !OpenListByClick(combo)) return false;
    QAbstractItemView* view = combo->view();
    const QModelIndex index = view->model()->index(item, combo->modelColumn());
    view->scrollTo(index);
    const QRect row = view->visualRect(index);
    if (!row.isValid() || row.height() == 0) return false;
    // The pointer comes onto the row as a hand moves it (two steps, so that the last one always
    // moves it, whatever position an earlier test left it at), then clicks.
    QTest::mouseMove(view->viewport(), row.center() + QPoint(row.width() / 4, 0));
    QTest::mouseMove(view->viewport(), row.center());
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, row.center());
    return ListCloses(combo);
}

// Moves the open list's highlight with the arrow keys until it stands on the item (a step count
// bounded by the list's length); false when the arrows never reach it.
inline bool ArrowToListItem(QComboBox* combo, int item) {
    QAbstractItemView* view = combo->view();
    const int from = view->currentIndex().isValid() ? view->currentIndex().row() : -1;
    const Qt::Key key = item < from ? Qt::Key_Up : Qt::Key_Down;
    for (int steps = 0; steps <= combo->count() && view->currentIndex().row() != item; ++steps)
        QTest::keyClick(view, key);
    return view->currentIndex().row() == item;
}

// Opens the list from the keyboard, arrows to the item and presses Enter; whether the list closed.
inline bool EnterListItem(QComboBox* combo, int item) {
    if (!OpenListByKeys(combo) || !ArrowToListItem(combo, item)) return false;
    QTest::keyClick(combo->view(), Qt::Key_Return);
    return ListCloses(combo);
}

// A text drawn on a TextRecorder and the box it takes, in the device's coordinates: the whole
// text, also where the painter's clip cuts it on screen.
struct DrawnText {
    QString Text;
    QRectF Box;
};

// A paint device that keeps the texts drawn on it: what a widget rendered onto it shows.
class TextRecorder : public QPaintDevice {
public:
    QStringList Texts() const { return engine_.texts; }
    const QList<DrawnText>& Drawn() const { return engine_.drawn; }
    QPaintEngine* paintEngine() const override { return &engine_; }

protected:
    int metric(PaintDeviceMetric m) const override {
        switch (m) {
            case PdmWidth: case PdmHeight: return 400;
            case PdmWidthMM: case PdmHeightMM: return 106;
            case PdmNumColors: return 0x7fffffff;
            case PdmDepth: return 32;
            case PdmDevicePixelRatio: return 1;
            case PdmDevicePixelRatioScaled: return static_cast<int>(devicePixelRatioFScale());
            default: return 96;  // the resolutions
        }
    }

private:
    class Engine : public QPaintEngine {
    public:
        Engine() : QPaintEngine(AllFeatures) {}
        bool begin(QPaintDevice*) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState& state) override {
            if (state.state() & DirtyTransform) transform = state.transform();
        }
        void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
        void drawPath(const QPainterPath&) override {}
        // The base class draws each kind of polygon as the other: one must be drawn here.
        using QPaintEngine::drawPolygon;
        void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
        void drawTextItem(const QPointF& p, const QTextItem& item) override {
            texts << item.text();
            const QRectF box(p.x(), p.y() - item.ascent(), item.width(), item.ascent() + item.descent());
            drawn << DrawnText{item.text(), transform.mapRect(box)};
        }
        Type type() const override { return User; }
        QStringList texts;
        QList<DrawnText> drawn;
        QTransform transform;
    };
    mutable Engine engine_;
};

// The texts the widget paints, each trimmed, the empty ones left out.
inline QStringList PaintedTexts(QWidget* widget) {
    TextRecorder device;
    widget->render(&device);
    QStringList texts;
    for (const QString& text : device.Texts())
        if (!text.trimmed().isEmpty()) texts << text.trimmed();
    return texts;
}

}  // namespace lumora::test
