/*
 * Shows the device server's state in a small fixed-size grid window and keeps the server running
 * while that window is out of sight. The constructor builds grid, menu, message window and server
 * in that order, then scans and tries for a tray icon. USB notices are queued to the GUI thread,
 * where WndProc passes them to the server; the server's ListChanged callback then refreshes either
 * the whole grid or just the owner column. Closing goes through closeEvent, which puts the window
 * away unless RealClose is set, and otherwise takes the server down before the message window.
 */
#include "server/ui/server_form.h"

#include <QApplication>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

namespace lumora {

namespace {

// Windows sends a "device nodes changed" message right after every arrival; the arrival's
// rescan runs on it. The USB backend sends the arrival alone, so the follow-up is made here.
constexpr int kArrivalFollowUpMs = 100;

// The program's icon: a plate with a lit well.
QIcon MainIcon() {
    // Wells are centred at x 8.5, 13.5, 18.5 and 23.5 and at y 12.5 and 19.5; the green one is the
    // second of the upper row.
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor(40, 70, 140));
    painter.setPen(Qt::NoPen);
    painter.drawRoundedRect(2, 6, 28, 20, 4, 4);
    for (int r = 0; r < 2; ++r) {
        for (int c = 0; c < 4; ++c) {
            painter.setBrush(r == 0 && c == 1 ? QColor(80, 255, 120) : QColor(200, 210, 230));
            painter.drawEllipse(QPointF(8.5 + 5 * c, 12.5 + 7 * r), 2.2, 2.2);
        }
    }
    return QIcon(pixmap);
}

}  // namespace

// Shared by all forms, so a replacement has to be in place before a form is constructed: the
// constructor already asks for the icon.
std::function<bool()> TServerForm::TrayAvailable = [] { return QSystemTrayIcon::isSystemTrayAvailable(); };

TServerForm::TServerForm(platform::UsbDriver& driver, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint) {
    setObjectName("ServerForm");
    setWindowTitle(QString::fromUtf8(kServerWindowCaption));
    setFont(QFont("Tahoma", 8));
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, QColor(192, 192, 192));
    setPalette(palette);
    setFixedSize(350, 137);
    setWindowIcon(MainIcon());

    Grid_FX2 = new QTableWidget(kServerGridRows, kServerGridColumns, this);
    Grid_FX2->setObjectName("Grid_FX2");
    Grid_FX2->horizontalHeader()->hide();
    Grid_FX2->verticalHeader()->hide();
    Grid_FX2->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Grid_FX2->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Grid_FX2->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grid_FX2->setSelectionBehavior(QAbstractItemView::SelectRows);
    Grid_FX2->setSelectionMode(QAbstractItemView::SingleSelection);
    static constexpr int kWidths[kServerGridColumns] = {20, 97, 44, 47, 43, 89};
    for (int c = 0; c < kServerGridColumns; ++c) Grid_FX2->setColumnWidth(c, kWidths[c]);
    for (int r = 0; r < kServerGridRows; ++r) Grid_FX2->setRowHeight(r, 18);
    // Each cell gets its item here because FillGrid and OwnerTexts use item(r, c) without a null
    // check.
    for (int r = 0; r < kServerGridRows; ++r) {
        for (int c = 0; c < kServerGridColumns; ++c) {
            auto* item = new QTableWidgetItem;
            // The fixed row and column.
            if (r == 0 || c == 0) {
                item->setBackground(QColor(212, 208, 200));
                // Enabled without the selectable flag, so a click on a heading cell selects
                // nothing.
                item->setFlags(Qt::ItemIsEnabled);
            }
            Grid_FX2->setItem(r, c, item);
        }
    }
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Grid_FX2);

    PopupMenu = new QMenu(this);
    PopupMenu->setObjectName("PopupMenu");
    ShowTable_menu = PopupMenu->addAction("Show List_Device");
    ShowTable_menu->setObjectName("ShowTable_menu");
    ShowTable_menu->setCheckable(true);
    PopupMenu->addSeparator();
    Exit_menu = PopupMenu->addAction("Close Varnoket");
    Exit_menu->setObjectName("Exit_menu");
    connect(ShowTable_menu, &QAction::triggered, this, [this] { ShowTable_menuClick(); });
    connect(Exit_menu, &QAction::triggered, this, [this] { Exit_menuClick(); });

    // Created before the server, which needs its handle. Messages that arrive while there is no
    // server are answered with 0.
    window_ = std::make_unique<platform::GuiMessageWindow>(
        kServerWindowClass, kServerWindowCaption,
        [this](const platform::WindowMessage& m) { return server_ ? server_->Dispatch(m) : std::int64_t{0}; }, this);
    // Notices come on the driver's thread; the window procedure runs on this one. The server is
    // destroyed first in the destructor, which waits for a notice in progress, so no notice
    // reaches this object once it is going.
    auto notices = [this](const platform::UsbNotice& notice) {
        const auto event = notice.kind == platform::UsbNoticeKind::Arrival ? DeviceChangeEvent::Arrival
                                                                            : DeviceChangeEvent::RemoveComplete;
        // The event is captured by value because the notice is only a reference. With this object
        // as context, Qt drops a call still queued when the form is destroyed.
        QMetaObject::invokeMethod(this, [this, event] { WndProc(event); }, Qt::QueuedConnection);
    };
    server_ = std::make_unique<DeviceServer>(notices, driver);
    server_->SetWindow(window_->Handle());
    // Set before the first scan so that a change reported during it can reach the grid.
    server_->ListChanged = [this](bool afterScan) {
        if (afterScan) FillGrid();
        else OwnerTexts();
    };
    server_->Scan();
    // With an icon the window simply stays unshown; without one it is minimised so that the
    // operator can still reach it.
    if (!SetTrayIcon(true)) PutAway();
}

TServerForm::~TServerForm() {
    // The server holds the message window's handle, so it goes first. After a real close both
    // pointers are already null and these resets do nothing.
    server_.reset();
    window_.reset();
}

// Rewrites every cell, clearing rows whose record is gone, and puts the selection back on the
// first record's row.
void TServerForm::FillGrid() {
    const auto rows = ServerGridTexts(server_->DeviceList());
    for (int r = 0; r < kServerGridRows; ++r)
        for (int c = 0; c < kServerGridColumns; ++c) Grid_FX2->item(r, c)->setText(QString::fromStdString(rows[r][c]));
    Grid_FX2->setCurrentCell(1, 1);
}

// Touches column 5 alone, so the operator's selected row survives a change of owner.
void TServerForm::OwnerTexts() {
    const auto rows = ServerGridTexts(server_->DeviceList());
    for (int r = 1; r < kServerGridRows; ++r) Grid_FX2->item(r, 5)->setText(QString::fromStdString(rows[r][5]));
}

// The icon is made once and afterwards only shown or hidden. Switching off returns whether an icon
// had been made, and switching on returns whether it is now visible. An empty TrayAvailable counts
// as no notification area.
bool TServerForm::SetTrayIcon(bool on) {
    if (!on) {
        if (tray_) tray_->hide();
        return tray_ != nullptr;
    }
    // A desktop without a notification area: the server runs without an icon.
    if (!TrayAvailable || !TrayAvailable()) return false;
    if (!tray_) {
        tray_ = new QSystemTrayIcon(windowIcon(), this);
        tray_->setObjectName("TrayIcon");
        tray_->setToolTip("Varnoket Device");
        tray_->setContextMenu(PopupMenu);
    }
    tray_->show();
    return tray_->isVisible();
}

// Qt toggles a checkable action before it emits triggered, so isChecked() is already the state the
// operator asked for.
void TServerForm::ShowTable_menuClick() {
    if (ShowTable_menu->isChecked()) {
        showNormal();
        raise();
    } else {
        PutAway();
    }
}

void TServerForm::PutAway() {
    // Keeps the check mark in step when the close box, not the menu, put the window away.
    // setChecked does not emit triggered, so ShowTable_menuClick is not entered again.
    ShowTable_menu->setChecked(false);
    if (TrayIconShown())
        hide();
    else
        showMinimized();
}

void TServerForm::Exit_menuClick() {
    // Must be set before close(), since closeEvent reads it to tell this close from the close box.
    RealClose = true;
    close();
}

void TServerForm::WndProc(DeviceChangeEvent event) {
    // A queued notice or the follow-up timer can still fire after closeEvent has released the
    // server.
    if (!server_) return;
    server_->DeviceChange(event);
    // The follow-up carries NodesChanged, not Arrival, so it starts no further timer.
    if (event == DeviceChangeEvent::Arrival)
        QTimer::singleShot(kArrivalFollowUpMs, this, [this] { WndProc(DeviceChangeEvent::NodesChanged); });
}

void TServerForm::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    FormShow();
}

void TServerForm::FormShow() {
    if (const QScreen* screen = this->screen()) {
        const QRect area = screen->geometry();
        // Top right corner with a 4 pixel margin, set again at each show: on a 1920 pixel wide
        // screen at x 0, a 356 pixel wide frame goes to x 1560, y 4.
        move(area.x() + area.width() - frameGeometry().width() - 4, area.y() + 4);
    }
}

void TServerForm::closeEvent(QCloseEvent* event) {
    if (!RealClose) {
        // The close box only puts the window away; the program ends from its menu.
        event->ignore();
        PutAway();
        return;
    }
    event->accept();
    // The device is closed while the server that gives access to it still exists; the server's
    // release then precedes that of the window whose handle it holds.
    server_->Device().Close();
    server_.reset();
    SetTrayIcon(false);
    window_.reset();
    QCoreApplication::quit();
}

// The tray icon's menu also opens on a right click in the window, which keeps it within reach when
// there is no icon.
void TServerForm::contextMenuEvent(QContextMenuEvent* event) { PopupMenu->popup(event->globalPos()); }

}  // namespace lumora
