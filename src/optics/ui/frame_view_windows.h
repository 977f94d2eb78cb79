// The small windows the frame view fills: the statistics of the last optical measurement
// (TForm_StatisticMeasure) and the enlarged surroundings of one well (TForm_ZoomVideo).
#pragma once

#include <QDialog>
#include <QLabel>

#include <functional>

namespace lumora {

class TForm_StatisticMeasure : public QDialog {
    Q_OBJECT
public:
    explicit TForm_StatisticMeasure(QWidget* parent = nullptr);
    QLabel *Label1, *Label2, *Time_interval, *Mean_level;

protected:
    void showEvent(QShowEvent* event) override;
};

class TForm_ZoomVideo : public QDialog {
    Q_OBJECT
public:
    explicit TForm_ZoomVideo(QWidget* parent = nullptr);
    QLabel* Video;
    // Run when the window shows: the frame view forgets its zoomed well.
    std::function<void()> Shown;

protected:
    void showEvent(QShowEvent* event) override;
};

}  // namespace lumora
