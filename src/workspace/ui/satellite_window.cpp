#include "workspace/ui/satellite_window.h"

#include <QScreen>

namespace lumora {

SatelliteWindow::SatelliteWindow(TAnalysisPCR& frame, const char* name, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::WindowCloseButtonHint | Qt::WindowTitleHint),
      Frame(frame) {
    setObjectName(name);
    setAttribute(Qt::WA_DeleteOnClose, false);
    // Closing a window of the workspace never ends the program.
    setAttribute(Qt::WA_QuitOnClose, false);
}

void SatelliteWindow::ShowOver(QWidget* owner) {
    if (!placed_ && owner) {
        const QWidget* top = owner->window();
        const QPoint centre = top->mapToGlobal(top->rect().center());
        move(centre - QPoint(width() / 2, height() / 2));
        placed_ = true;
    }
    show();
    raise();
}

}  // namespace lumora
