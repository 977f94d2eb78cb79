// The main window's monitoring panel Panel_Monitoring: the exchange lines of the instrument
// link's MonitorPanel in the memo Diagnostics_List, the pause button and the display
// controller's button D_uC; shown as a floating window by the Monitoring menu item.
#pragma once

#include <QDockWidget>
#include <QPlainTextEdit>
#include <QRect>
#include <QToolButton>

#include <cstddef>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "device/monitor_panel.h"

namespace lumora {

class InstrumentLink;

class MonitorPanelDock : public QDockWidget, private MonitorObserver {
    Q_OBJECT
public:
    explicit MonitorPanelDock(QWidget* parent = nullptr);
    ~MonitorPanelDock() override;

    // Mirrors the link's panel model from now on (the lines it holds first) and shows its
    // D_uC state. Detach before the link goes.
    void Attach(InstrumentLink& link);
    void Detach();

    // The panel's section of the language file (its own texts, its hints and its caption).
    void Localize(const std::filesystem::path& languageFile);

    // The menu item "Мониторинг": a hidden panel has its pause released; the panel floats in
    // the upper right part of a screen of this size.
    void Monitoring_submenuClick(const QSize& screen);

    QToolButton* Pausa_Monitoring;
    QToolButton* D_uC;
    QPlainTextEdit* Diagnostics_List;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    // Worker threads land here: the line waits in pending_ and one queued call per batch
    // brings the batch to the memo on the GUI thread.
    void OnMonitorLineAdded(const std::string& line, std::size_t removedFromFront) override;
    void FlushPendingLines();
    void ShowLines(const std::vector<std::string>& lines, std::size_t removedFromFront);

    InstrumentLink* link_ = nullptr;
    std::size_t memoLines_ = 0;  // GUI thread
    std::mutex pendingMutex_;
    std::vector<std::string> pending_;
    std::size_t pendingRemoved_ = 0;
    bool pendingReplacesAll_ = false;
};

}  // namespace lumora
