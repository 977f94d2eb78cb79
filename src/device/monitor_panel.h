// The core model of the main window's monitoring panel: the last 200 exchange lines with
// their time and warning mark, the pause button, and where the floating window goes. The
// panel form mirrors it through MonitorObserver.
#pragma once

#include <cstddef>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

namespace lumora {

class MonitorObserver {
public:
    virtual ~MonitorObserver() = default;
    // A line was added after `removedFromFront` old lines were dropped. Called on the thread
    // that added the line (a worker thread too), under the panel's lock: the form hands the
    // line to the GUI thread and must not call back into the panel from here.
    virtual void OnMonitorLineAdded(const std::string& line, std::size_t removedFromFront) = 0;
};

// True when a monitoring text deserves the warning mark (see the .cpp for the rules).
bool MonitorTextWarns(const std::string& text);

// "h:nn:ss" of the current local time.
std::string ClockTimeText();

class MonitorPanel {
public:
    static constexpr std::size_t kMaxLines = 200;
    static constexpr const char* kWarningMark = "   *** WARNING ***";

    // Appends "h:nn:ss text" (with the warning mark when it applies); nothing while the panel
    // is hidden or paused. Thread-safe.
    void AddMonitorLine(const std::string& text);

    bool Visible() const;
    void SetVisible(bool visible);
    bool Paused() const;
    void SetPaused(bool paused);
    std::vector<std::string> Lines() const;
    // Sets the observer (nullptr: none) and returns the lines held at that moment, so that a
    // form starts from them and then sees every later line exactly once. Once it returns, the
    // previous observer is not called any more.
    std::vector<std::string> SetObserver(MonitorObserver* observer);

    // The menu item "Мониторинг": a hidden panel has its pause released; the panel shows.
    void Monitoring_submenuClick();

private:
    mutable std::mutex mutex_;
    bool visible_ = false;
    bool paused_ = false;
    std::deque<std::string> lines_;
    MonitorObserver* observer_ = nullptr;
};

struct ScreenRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

// Where the panel floats on a screen of the given size: 0.7 W, 0.05 H, 0.95 W, 0.3 H.
ScreenRect FloatingMonitorRect(int screenWidth, int screenHeight);
// Position of the floating window once shown: 50 pixels from the right edge and the top.
ScreenRect FloatingMonitorPlacement(int screenWidth, int panelWidth, int panelHeight);

}  // namespace lumora
