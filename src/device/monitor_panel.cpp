#include "device/monitor_panel.h"

#include <cstdio>
#include <ctime>
#include <sstream>

namespace lumora {
namespace {

// Reads a word and then up to `count` integers the way "%s %d %d ..." does; integers that
// cannot be read keep their preset.
void ScanWordAndInts(const std::string& text, int* values, int count) {
    std::istringstream in(text);
    std::string word;
    if (!(in >> word)) return;
    for (int i = 0; i < count; ++i) {
        int v = 0;
        if (!(in >> v)) return;
        values[i] = v;
    }
}

}  // namespace

// A remaining time of 0 ("+TI"), a run state with fewer than four numbers ("+XGS"), or a
// line with "???" warns; the failure text of an exchange that got no answer clears the
// first two, because the failure is the news then.
bool MonitorTextWarns(const std::string& text) {
    bool warn = false;
    if (text.find("+TI") != std::string::npos) {
        int seconds = -1;
        ScanWordAndInts(text, &seconds, 1);
        if (seconds == 0) warn = true;
    }
    if (text.find("+XGS") != std::string::npos) {
        int values[4] = {0, 0, 0, -1};
        ScanWordAndInts(text, values, 4);
        if (values[3] == -1) warn = true;
    }
    if (text.find("прибор не отвечает на команду") != std::string::npos) warn = false;
    return warn || text.find("???") != std::string::npos;
}

std::string ClockTimeText() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[16];
    std::snprintf(text, sizeof text, "%d:%02d:%02d", local.tm_hour, local.tm_min, local.tm_sec);
    return text;
}

void MonitorPanel::AddMonitorLine(const std::string& text) {
    std::lock_guard lock(mutex_);
    if (!visible_ || paused_) return;
    std::size_t removed = 0;
    while (lines_.size() >= kMaxLines) {
        lines_.pop_front();
        ++removed;
    }
    std::string line = ClockTimeText() + " " + text;
    if (MonitorTextWarns(text)) line += kWarningMark;
    lines_.push_back(line);
    // Told under the lock, so that the form sees the lines in the order they were kept.
    if (observer_) observer_->OnMonitorLineAdded(line, removed);
}

bool MonitorPanel::Visible() const {
    std::lock_guard lock(mutex_);
    return visible_;
}

void MonitorPanel::SetVisible(bool visible) {
    std::lock_guard lock(mutex_);
    visible_ = visible;
}

bool MonitorPanel::Paused() const {
    std::lock_guard lock(mutex_);
    return paused_;
}

void MonitorPanel::SetPaused(bool paused) {
    std::lock_guard lock(mutex_);
    paused_ = paused;
}

std::vector<std::string> MonitorPanel::Lines() const {
    std::lock_guard lock(mutex_);
    return {lines_.begin(), lines_.end()};
}

std::vector<std::string> MonitorPanel::SetObserver(MonitorObserver* observer) {
    std::lock_guard lock(mutex_);
    observer_ = observer;
    return {lines_.begin(), lines_.end()};
}

void MonitorPanel::Monitoring_submenuClick() {
    std::lock_guard lock(mutex_);
    if (!visible_) paused_ = false;
    visible_ = true;
}

ScreenRect FloatingMonitorRect(int screenWidth, int screenHeight) {
    return {static_cast<int>(0.7 * screenWidth), static_cast<int>(0.05 * screenHeight),
            static_cast<int>(0.95 * screenWidth), static_cast<int>(0.3 * screenHeight)};
}

ScreenRect FloatingMonitorPlacement(int screenWidth, int panelWidth, int panelHeight) {
    const int x = screenWidth - panelWidth - 50;
    return {x, 50, x + panelWidth, 50 + panelHeight};
}

}  // namespace lumora
