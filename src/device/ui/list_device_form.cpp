/*
 * Shows the instruments reported by a server window and connects this instance's link to the
 * chosen one. Each showing empties the grid, posts a query and starts a 1.5 second timer;
 * FillDeviceList enters the reported lines, and the timer hides the window if the first device row
 * is still blank. CheckDeviceSelection judges each choice and its result sets the two action
 * buttons, while acceptedRow_ remembers where to return after a refusal. Every hide passes through
 * hideEvent, which stops the timer, lets the host request the list again and then emits Hidden.
 */
#include "device/ui/list_device_form.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QScreen>
#include <QVBoxLayout>

#include "platform/ui/qt_text.h"
#include "platform/winmsg.h"
#include "shell/language_file.h"
#include "shell/preferences.h"
#include "shell/text_lines.h"
#include "shell/ui/localize_form.h"

namespace lumora {

namespace {

// Waits by handling events instead of sleeping, so the window keeps painting. User input and other
// handlers also run during the wait, and a slow one can make it last longer than ms.
void KeepAliveFor(int ms) {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms) QApplication::processEvents(QEventLoop::AllEvents, 20);
}

// A window lookup that fails with WindowError counts as no such window, so callers need no
// handling of their own.
bool TopLevelCaptionExists(const std::string& caption) {
    try {
        return platform::FindWindow("", caption) != 0;
    } catch (const platform::WindowError&) {
        return false;
    }
}

}  // namespace

TListDevice_Form::TListDevice_Form(QWidget* parent) : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint) {
    setObjectName("ListDevice_Form");
    setWindowTitle(U("Список приборов"));
    setWindowOpacity(230.0 / 255.0);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    Grid_Device = new QTableWidget(kDeviceGridRows, kDeviceGridColumns, this);
    Grid_Device->setObjectName("Grid_Device");
    Grid_Device->horizontalHeader()->hide();
    Grid_Device->verticalHeader()->hide();
    Grid_Device->setFocusPolicy(Qt::NoFocus);
    Grid_Device->setSelectionBehavior(QAbstractItemView::SelectRows);
    Grid_Device->setSelectionMode(QAbstractItemView::SingleSelection);
    Grid_Device->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grid_Device->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Grid_Device->setStyleSheet("QTableWidget { background: rgb(255, 255, 225); }");
    for (int r = 0; r < kDeviceGridRows; ++r) {
        Grid_Device->setRowHeight(r, 20);
        // Every cell gets its item here, because ShowCells and Grid_DeviceDrawCell use item(r, c)
        // without a null check and Qt returns null for a cell never set.
        for (int c = 0; c < kDeviceGridColumns; ++c) Grid_Device->setItem(r, c, new QTableWidgetItem);
    }
    layout->addWidget(Grid_Device, 1);
    auto* buttons = new QHBoxLayout;
    BitBtn_ok = new QPushButton(U("Подключить"), this);
    BitBtn_ok->setObjectName("BitBtn_ok");
    BitBtn_disconnect = new QPushButton(U("Отключить"), this);
    BitBtn_disconnect->setObjectName("BitBtn_disconnect");
    Button_Cancel = new QPushButton(U("Отмена"), this);
    Button_Cancel->setObjectName("Button_Cancel");
    for (QPushButton* b : {BitBtn_ok, BitBtn_disconnect, Button_Cancel}) {
        // Without this, Enter in the dialog could press one of the buttons by itself.
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    BitBtn_ok->setEnabled(false);
    BitBtn_disconnect->setEnabled(false);
    layout->addLayout(buttons);
    Timer_ListDevice = new QTimer(this);
    Timer_ListDevice->setObjectName("Timer_ListDevice");
    Timer_ListDevice->setInterval(1500);
    Timer_ListDevice->setSingleShot(true);
    connect(Timer_ListDevice, &QTimer::timeout, this, [this] { Timer_ListDeviceTimer(); });
    connect(BitBtn_ok, &QPushButton::clicked, this, [this] { Button_okClick(); });
    connect(BitBtn_disconnect, &QPushButton::clicked, this, [this] { Button_disconnectClick(); });
    connect(Button_Cancel, &QPushButton::clicked, this, [this] { Button_CancelClick(); });
    connect(Grid_Device, &QTableWidget::currentCellChanged, this, [this](int row, int column, int, int) {
        // The signal also fires when the code moves the current cell. The flag stops such moves
        // from being checked again, or from recursing while a refused row is being undone.
        if (selecting_) return;
        if (!Grid_DeviceSelectCell(column, row)) {
            // A refused row is not chosen: the previous choice stays.
            selecting_ = true;
            // Row 0 holds the headings, so only rows above 0 can be returned to. If row 2 was
            // accepted and row 3 is refused, the cell goes back to row 2; with nothing accepted
            // the selection is cleared.
            if (acceptedRow_ > 0) Grid_Device->setCurrentCell(acceptedRow_, 1);
            else Grid_Device->setCurrentCell(-1, -1);
            selecting_ = false;
        } else {
            acceptedRow_ = row;
        }
        Grid_DeviceDrawCell();
    });
    serialHeading_ = "SerialNumber";
    statusHeading_ = "Status";
    setFixedSize(400, 171 + 36);
    const int widths[kDeviceGridColumns] = {20, 120, 40, 50, 50, 0};
    int used = 0;
    for (int c = 0; c < 5; ++c) {
        Grid_Device->setColumnWidth(c, widths[c]);
        used += widths[c] + 1;
    }
    // The last column takes what is left: the first five use 280 plus 5 for grid lines, so 400 - 8
    // - 285 - 6 gives 101. The minimum of 40 would apply only with wider columns.
    Grid_Device->setColumnWidth(5, std::max(40, 400 - 8 - used - 6));
    ShowCells();
}

void TListDevice_Form::Localize(const std::string& languageFile) {
    // The path is kept because FormShow reads the texts again at each showing.
    languageFile_ = languageFile;
    ui::LocalizeForm(this, languageFile);
}

void TListDevice_Form::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    FormShow();
}

void TListDevice_Form::FormShow() {
    if (!languageFile_.empty()) {
        ui::LocalizeForm(this, languageFile_);
        const auto text = [&](const char* key) {
            return QString::fromStdString(GetMessageText(std::string_view("ListDevice_Form"), key, languageFile_));
        };
        // An empty text leaves the current title or heading in place, so an entry missing from the
        // file does not blank it.
        if (!text("Form_Caption").isEmpty()) setWindowTitle(text("Form_Caption"));
        if (!text("SerialNumber_str").isEmpty()) serialHeading_ = text("SerialNumber_str");
        if (!text("Status_str").isEmpty()) statusHeading_ = text("Status_str");
    }
    // The old list, the accepted row and the buttons are reset before the query goes out, so
    // nothing from an earlier showing can be connected while the answer is awaited.
    grid_.Clear();
    acceptedRow_ = -1;
    BitBtn_ok->setEnabled(false);
    BitBtn_disconnect->setEnabled(false);
    ShowCells();
    serverAsked_ = QueryServer();
    if (!Font_Name.empty()) {
        QFont f = font();
        f.setFamily(QString::fromStdString(Font_Name));
        setFont(f);
    }
    if (const QScreen* screen = this->screen()) move(screen->geometry().center() - rect().center());
    activateWindow();
    // Starting the timer gives the full 1.5 seconds from this showing.
    Timer_ListDevice->start();
}

bool TListDevice_Form::QueryServer() {
    try {
        // True means only that the query was posted. PostMessage does not wait for an answer, and
        // Self() is 0 when the host supplies no window handle.
        const auto server = platform::FindWindow(kServerWindowClass, kServerWindowCaption);
        return server != 0 &&
               platform::PostMessage(server, platform::MSG_DEVICE_QUERY, Self(), 0) == platform::SendStatus::Ok;
    } catch (const platform::WindowError&) {
        // No registration folder: there is no server to ask.
        return false;
    }
}

void TListDevice_Form::FillDeviceList(const std::string& text) {
    // Without a link there is no own serial, and an empty one is passed on.
    const std::string own = Hosting.Link ? ThisInstanceSerial(*Hosting.Link) : std::string();
    const int row = FillDeviceRows(grid_, ParseDeviceLines(text), own);
    ShowCells();
    // A host without WorkStep is treated as being at step 1, here and in Grid_DeviceSelectCell.
    const DeviceSelection s = CheckDeviceSelection(grid_, row, Self(), Hosting.WorkStep ? Hosting.WorkStep() : 1,
                                                   TopLevelCaptionExists);
    BitBtn_ok->setEnabled(s.OkEnabled);
    BitBtn_disconnect->setEnabled(s.DisconnectEnabled);
    // The row has just been checked and the buttons set, so the change handler is kept out and
    // acceptedRow_ is set by hand below.
    selecting_ = true;
    Grid_Device->setCurrentCell(row, 1);
    selecting_ = false;
    // A row that is not allowed is still made current but not remembered, so a later refused click
    // clears the selection instead of returning to it.
    acceptedRow_ = s.Allowed ? row : -1;
    Grid_DeviceDrawCell();
}

bool TListDevice_Form::Grid_DeviceSelectCell(int, int row) {
    const DeviceSelection s = CheckDeviceSelection(grid_, row, Self(), Hosting.WorkStep ? Hosting.WorkStep() : 1,
                                                   TopLevelCaptionExists);
    // A refused row leaves the buttons of the row that stays chosen.
    if (!s.Allowed) return false;
    BitBtn_ok->setEnabled(s.OkEnabled);
    BitBtn_disconnect->setEnabled(s.DisconnectEnabled);
    return true;
}

void TListDevice_Form::ShowCells() {
    // The headings are written into the model on each call, so texts changed by FormShow reach the
    // table with the next copy.
    grid_.Cells[0] = {"\xE2\x84\x96", serialHeading_.toStdString(), statusHeading_.toStdString(), "PID", "VID",
                      "HandleWin"};
    for (int r = 0; r < kDeviceGridRows; ++r)
        for (int c = 0; c < kDeviceGridColumns; ++c)
            Grid_Device->item(r, c)->setText(QString::fromStdString(grid_.Cells[r][c]));
    Grid_DeviceDrawCell();
}

void TListDevice_Form::Grid_DeviceDrawCell() {
    const std::int64_t self = Self();
    // Colours depend on the current row and on the owners, so this has to run after either
    // changes.
    const int current = Grid_Device->currentRow();
    for (int r = 0; r < kDeviceGridRows; ++r) {
        const std::int64_t owner = RowOwner(grid_, r);
        for (int c = 0; c < kDeviceGridColumns; ++c) {
            QTableWidgetItem* item = Grid_Device->item(r, c);
            item->setTextAlignment(Qt::AlignCenter);
            QFont f = font();
            if (r == 0) {
                item->setBackground(palette().button());
                item->setForeground(Qt::black);
                item->setFont(f);
                continue;
            }
            if (c == 0) {
                item->setBackground(palette().button());
                // A font set in pixels reports a point size of -1, and Qt rejects sizes of zero or
                // less; the lower bound of 1 covers both.
                f.setPointSize(std::max(1, f.pointSize() - 1));
                item->setFont(f);
                item->setForeground(Qt::black);
                continue;
            }
            // Owner 0 means that no instance holds the row. With self = 500, owner 700 gives grey
            // text and no highlight even on the current row, owner 500 a red serial and owner 0 a
            // blue one.
            const bool ownedElsewhere = owner != 0 && owner != self;
            const bool selected = r == current;
            item->setBackground(selected && !ownedElsewhere ? QColor(0xFF, 0xFF, 0xB0) : QColor(255, 255, 225));
            f.setFamily("Times New Roman");
            f.setBold(c == 1 || c == 2);
            item->setFont(f);
            // The test for self != 0 below matters when the host gives no handle: owner and self
            // would both be 0, and every free row would turn red.
            QColor color = Qt::black;
            if (ownedElsewhere) color = QColor(192, 192, 192);
            else if (c == 1) color = owner == self && self != 0 ? Qt::red : Qt::blue;
            item->setForeground(color);
        }
    }
}

void TListDevice_Form::Button_okClick() {
    if (!Hosting.Link) return;
    const int row = CurrentRow();
    // The plan is made before the pause below, during which events are handled and the grid may be
    // refilled. A negative index means there is nothing to connect, and the window stays open.
    const ConnectPlan plan = PlanConnect(grid_, row);
    if (plan.Index < 0) return;
    if (TopLevelCaptionExists(kDeviceManagerCaption)) {
        // The device manager is told to drop this serial first, and the pause gives it time before
        // the link connects.
        SendToDeviceManager("Kill " + TrimText(plan.Serial));
        if (Hosting.Wait) Hosting.Wait(1500);
        else KeepAliveFor(1500);
    }
    InstrumentLink& link = *Hosting.Link;
    // The connection is the first operand, so it is attempted even when the host has no
    // SetCaption; swapping the two would skip it.
    if (ConnectPlannedDevice(link, plan) && Hosting.SetCaption)
        Hosting.SetCaption(link.MainFormState().Messages.FormRun_caption + "_" + link.State().DeviceSerial);
    if (link.MainFormState().DeviceType != plan.Kind && Hosting.SetTypeProtocol) Hosting.SetTypeProtocol(plan.Kind);
    if (Hosting.PrepareDeviceParameters) Hosting.PrepareDeviceParameters(link.State().DeviceSerial);
    // The window closes whether or not the connection succeeded.
    hide();
}

void TListDevice_Form::Button_disconnectClick() {
    if (!Hosting.Link) return;
    InstrumentLink& link = *Hosting.Link;
    // As in Button_okClick, the action stands first so that it does not depend on the caption
    // callback.
    if (DisconnectRowDevice(link, grid_, CurrentRow(), Self()) && Hosting.SetCaption)
        Hosting.SetCaption(link.MainFormState().Messages.FormRun_caption);
    // The manager is asked to check even if nothing was disconnected.
    SendToDeviceManager("Check all Devices");
    hide();
}

void TListDevice_Form::Timer_ListDeviceTimer() {
    Timer_ListDevice->stop();
    std::string row1;
    // Row 1 is the first device row. Joining its cells means that one non-blank cell is enough to
    // keep the window open.
    for (const auto& cell : grid_.Cells[1]) row1 += cell;
    if (TrimText(row1).empty()) hide();
}

void TListDevice_Form::hideEvent(QHideEvent* event) {
    QDialog::hideEvent(event);
    FormHide();
    // Receivers of Hidden run after FormHide has made its requests to the host.
    emit Hidden();
}

void TListDevice_Form::FormHide() {
    Timer_ListDevice->stop();
    if (Hosting.RequestDeviceList) Hosting.RequestDeviceList();
    const bool deviceOpen = Hosting.Link && Hosting.Link->Device.IsOpen();
    // A pending import runs only while no device is open; a missing link counts as not open. The
    // callbacks are tested before use because a host may leave them unset.
    if (!deviceOpen && Hosting.ImportPending && Hosting.ImportPending() && Hosting.RunImport) Hosting.RunImport();
}

}  // namespace lumora
