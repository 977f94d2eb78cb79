/*
 * Mirrors the monitoring lines of an attached link in a dockable memo. Attach copies the existing
 * lines and registers the dock as observer; later lines are queued by OnMonitorLineAdded and moved
 * into the memo by FlushPendingLines on the GUI thread. The pending_ fields are shared between
 * threads and guarded by pendingMutex_, while the widgets and memoLines_ belong to the GUI thread.
 * The link is held by plain pointer, so Detach must run before the link is destroyed.
 */
#include "device/ui/monitor_panel_dock.h"

#include <QHBoxLayout>
#include <QSignalBlocker>
#include <QTextBlock>
#include <QTextCursor>
#include <QVBoxLayout>

#include "device/instrument_link.h"
#include "platform/ui/qt_text.h"
#include "shell/language_file.h"
#include "shell/ui/localize_form.h"

namespace lumora {

MonitorPanelDock::MonitorPanelDock(QWidget* parent) : QDockWidget(parent) {
    setObjectName("Panel_Monitoring");
    setWindowTitle(U("Мониторинг ..."));
    ui::MarkAsFrame(this);
    setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable);

    auto* body = new QWidget(this);
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(2, 2, 2, 2);
    auto* buttons = new QHBoxLayout;
    Pausa_Monitoring = new QToolButton(body);
    Pausa_Monitoring->setObjectName("Pausa_Monitoring");
    Pausa_Monitoring->setText(U("Пауза"));
    Pausa_Monitoring->setCheckable(true);
    // D_uC shows what the link found out about the display controller; the user does not
    // switch it.
    D_uC = new QToolButton(body);
    D_uC->setObjectName("D_uC");
    D_uC->setText("D");
    D_uC->setToolTip(U("Дисплейный контроллер"));
    D_uC->setCheckable(true);
    D_uC->setFocusPolicy(Qt::NoFocus);
    buttons->addWidget(Pausa_Monitoring);
    buttons->addWidget(D_uC);
    buttons->addStretch();
    layout->addLayout(buttons);
    Diagnostics_List = new QPlainTextEdit(body);
    Diagnostics_List->setObjectName("Diagnostics_List");
    Diagnostics_List->setReadOnly(true);
    Diagnostics_List->setLineWrapMode(QPlainTextEdit::NoWrap);
    layout->addWidget(Diagnostics_List, 1);
    setWidget(body);

    // A click has already toggled the button, so the handler puts it back to the link's state, or
    // up when there is no link.
    connect(D_uC, &QToolButton::clicked, this, [this] { D_uC->setChecked(link_ && link_->DisplayButtonDown()); });
    // toggled also fires for setChecked in code. Places that only copy the link's pause state to
    // the button therefore block signals, so the state is not sent back to the link.
    connect(Pausa_Monitoring, &QToolButton::toggled, this, [this](bool down) {
        if (link_) link_->Monitoring.SetPaused(down);
    });
}

// Detaching here keeps the link from calling an observer that no longer exists.
MonitorPanelDock::~MonitorPanelDock() { Detach(); }

void MonitorPanelDock::Attach(InstrumentLink& link) {
    // Attaching again, even to the same link, first drops the old callbacks and any queued lines.
    Detach();
    link_ = &link;
    link.Monitoring.SetVisible(!isHidden());
    {
        const QSignalBlocker block(Pausa_Monitoring);
        Pausa_Monitoring->setChecked(link.Monitoring.Paused());
    }
    Diagnostics_List->clear();
    memoLines_ = 0;
    // SetObserver returns the lines already held, and the empty memo takes them all. Lines
    // arriving from now on wait in the queue until control returns to the event loop, so they land
    // behind these.
    ShowLines(link.Monitoring.SetObserver(this), 0);
    // The callback first, then the state: a button put down in between is seen either way.
    link.SetDisplayButtonCallback([this] {
        // The queued call changes the button on the dock's own thread, whichever thread the
        // callback runs on, and Qt drops it if the dock is destroyed first.
        QMetaObject::invokeMethod(this, [this] { D_uC->setChecked(true); }, Qt::QueuedConnection);
    });
    D_uC->setChecked(link.DisplayButtonDown());
}

void MonitorPanelDock::Detach() {
    if (!link_) return;
    link_->SetDisplayButtonCallback({});
    // The observer is removed before the queue is cleared, so that later lines do not refill it. A
    // flush already posted then finds nothing and leaves the memo as it is.
    link_->Monitoring.SetObserver(nullptr);
    link_ = nullptr;
    std::lock_guard lock(pendingMutex_);
    pending_.clear();
    pendingRemoved_ = 0;
    pendingReplacesAll_ = false;
}

void MonitorPanelDock::Localize(const std::filesystem::path& languageFile) {
    ui::LocalizeForm(this, languageFile);
    if (LanguageFileExists(languageFile)) setWindowTitle(ui::GetMessageText(this, "Form_Caption", languageFile));
}

void MonitorPanelDock::Monitoring_submenuClick(const QSize& screen) {
    // With a link, its Monitoring decides the pause state and the button follows. Without one, the
    // pause is released only if the panel was hidden.
    if (link_) {
        link_->Monitoring.Monitoring_submenuClick();
        const QSignalBlocker block(Pausa_Monitoring);
        Pausa_Monitoring->setChecked(link_->Monitoring.Paused());
    } else if (isHidden()) {
        Pausa_Monitoring->setChecked(false);
    }
    const ScreenRect r = FloatingMonitorRect(screen.width(), screen.height());
    setFloating(true);
    setGeometry(r.left, r.top, r.right - r.left, r.bottom - r.top);
    show();
    // The placement uses the size the panel really has once shown, which can differ from the one
    // requested above.
    const ScreenRect placed = FloatingMonitorPlacement(screen.width(), width(), height());
    move(placed.left, placed.top);
    raise();
    update();
}

void MonitorPanelDock::showEvent(QShowEvent* event) {
    QDockWidget::showEvent(event);
    if (link_) link_->Monitoring.SetVisible(true);
}

void MonitorPanelDock::hideEvent(QHideEvent* event) {
    QDockWidget::hideEvent(event);
    // Only a hide of the panel itself stops the lines; a minimised main window does not.
    if (link_) link_->Monitoring.SetVisible(!isHidden());
}

void MonitorPanelDock::OnMonitorLineAdded(const std::string& line, std::size_t removedFromFront) {
    bool post = false;
    {
        std::lock_guard lock(pendingMutex_);
        // Only the line that finds the queue untouched posts a flush. Three lines arriving before
        // the GUI thread gets to run share one event, and the next line after that flush posts a
        // new one.
        post = pending_.empty() && pendingRemoved_ == 0 && !pendingReplacesAll_;
        pending_.push_back(line);
        pendingRemoved_ += removedFromFront;
        // With more lines waiting than the panel keeps, the panel's lines are the last of
        // them: a GUI thread held up for long does not make the queue grow without bound.
        if (pending_.size() > MonitorPanel::kMaxLines) {
            pending_.erase(pending_.begin(), pending_.end() - MonitorPanel::kMaxLines);
            // The queue alone now makes up the whole content of the panel, so the flush must
            // discard the memo instead of counting removed lines.
            pendingReplacesAll_ = true;
        }
    }
    if (post) QMetaObject::invokeMethod(this, &MonitorPanelDock::FlushPendingLines, Qt::QueuedConnection);
}

void MonitorPanelDock::FlushPendingLines() {
    std::vector<std::string> lines;
    std::size_t removed = 0;
    bool replaceAll = false;
    {
        std::lock_guard lock(pendingMutex_);
        // Everything is taken over in one locked step, and the slow memo work happens after the
        // lock is released, so the adding thread is not held up by it.
        lines.swap(pending_);
        removed = pendingRemoved_;
        replaceAll = pendingReplacesAll_;
        pendingRemoved_ = 0;
        pendingReplacesAll_ = false;
    }
    if (replaceAll) {
        Diagnostics_List->clear();
        memoLines_ = 0;
        // The removals concern lines that are already gone from the queue or the memo; counting
        // them again would make ShowLines skip lines that must be shown.
        removed = 0;
    }
    ShowLines(lines, removed);
}

void MonitorPanelDock::ShowLines(const std::vector<std::string>& lines, std::size_t removedFromFront) {
    // The memo mirrors the model: the lines it dropped from the front go first (some of
    // them may be among the new lines when many came at once), then the new lines follow.
    std::size_t skip = 0;
    // With 10 lines in the memo, 13 removed and 5 new ones, the memo is emptied, the first 3 new
    // lines are skipped and 2 are appended.
    if (removedFromFront >= memoLines_) {
        skip = removedFromFront - memoLines_;
        Diagnostics_List->clear();
        memoLines_ = 0;
    } else if (removedFromFront > 0) {
        QTextCursor cursor(Diagnostics_List->document());
        cursor.movePosition(QTextCursor::Start);
        // Moving by blocks selects whole lines with their breaks. Fewer lines are removed than the
        // memo holds, so the target block exists: 10 lines less 4 leave 6.
        cursor.movePosition(QTextCursor::NextBlock, QTextCursor::KeepAnchor, static_cast<int>(removedFromFront));
        cursor.removeSelectedText();
        memoLines_ -= removedFromFront;
    }
    for (std::size_t i = skip; i < lines.size(); ++i) {
        Diagnostics_List->appendPlainText(QString::fromStdString(lines[i]));
        // The count must match the memo's lines exactly, since the next removal is measured
        // against it.
        ++memoLines_;
    }
}

}  // namespace lumora
