// What the analysis workspace's satellite windows share: one window each for the program's
// life, not modal, on top of the main window, opened centred over it; the frame refreshes one
// only while it is showing.
#pragma once

#include <QWidget>

namespace lumora {

class TAnalysisPCR;

class SatelliteWindow : public QWidget {
    Q_OBJECT
public:
    SatelliteWindow(TAnalysisPCR& frame, const char* name, QWidget* parent);
    bool Showing() const { return isVisible(); }
    // Shows the window (centred over the main window the first time) and raises it.
    void ShowOver(QWidget* owner);

protected:
    TAnalysisPCR& Frame;

private:
    bool placed_ = false;
};

}  // namespace lumora
