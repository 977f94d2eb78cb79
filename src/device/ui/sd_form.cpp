/*
 * Lays out a fixed-size dialog that reads one block from the memory card and lists it as text
 * lines. SendClick does the whole job: it passes the typed numbers to ReadCardBlock and formats
 * the returned block with CardBlockLines. The block is not kept between clicks, so a change of
 * number base goes through a new read.
 */
#include "device/ui/sd_form.h"

#include <QApplication>
#include <QFontDatabase>
#include <QMessageBox>
#include <QScreen>
#include <QScrollBar>

#include "device/card_block_view.h"
#include "shell/ui/localize_form.h"
#include "shell/ui/named_controls.h"

namespace lumora {

TForm_SD::TForm_SD(InstrumentLink* link, const std::filesystem::path& languageFile, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      link_(link) {
    setObjectName("Form_SD");
    setWindowTitle("Reading the card of memories");
    setFixedSize(426, 286);
    Send = ui::NamedButton(this, "Send", "SD");
    QFont bold = Send->font();
    bold.setBold(true);
    Send->setFont(bold);
    Send->setStyleSheet("color: red;");
    Send->setGeometry(8, 8, 50, 25);
    Label1 = ui::NamedLabel(this, "Label1", "FDB");
    Label1->setGeometry(68, 8, 30, 25);
    Edit1 = ui::Named(new QLineEdit("0 0 0", this), "Edit1");
    // "FDB " and the numbers make one command line.
    Edit1->setMaxLength(static_cast<int>(kCardBlockNumbersLength));
    Edit1->setGeometry(100, 8, 150, 25);
    CheckBox1 = ui::NamedCheckBox(this, "CheckBox1", "0x.... (hex)");
    CheckBox1->setGeometry(268, 8, 150, 25);
    ListBox1 = ui::Named(new QListWidget(this), "ListBox1");
    ListBox1->setGeometry(8, 40, 410, 238);
    ListBox1->setStyleSheet("QListWidget { background: rgb(255, 255, 225); }");
    // A fixed font keeps the columns; its size lets a whole line of eight numbers fit.
    QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    // The last line of a zero-filled block in decimal serves as the width sample. The list's width
    // must already be set, as the room is taken from it: 410 less the scroll bar and 8 pixels.
    const QString widest = QString::fromStdString(CardBlockLines(DeviceBlock{}, false).back());
    const int room = ListBox1->width() - ListBox1->verticalScrollBar()->sizeHint().width() - 8;
    // Tries 13 pixels down to 7 and stops at the first size that fits. If none fits, 7 stays.
    for (int pixels = 13; pixels > 6; --pixels) {
        fixed.setPixelSize(pixels);
        if (QFontMetrics(fixed).horizontalAdvance(widest) <= room) break;
    }
    ListBox1->setFont(fixed);
    ShowMessage = [this](const QString& text) { QMessageBox::information(this, QString(), text); };
    connect(Send, &QPushButton::clicked, this, &TForm_SD::SendClick);
    connect(CheckBox1, &QCheckBox::clicked, this, &TForm_SD::CheckBox1Click);
    ui::LocalizeForm(this, languageFile);
    if (const QScreen* shown = screen()) move(shown->availableGeometry().center() - rect().center());
}

// The list is emptied first, so after a failed read no old block is left on show. Without a link
// that is all that happens.
void TForm_SD::SendClick() {
    ListBox1->clear();
    if (!link_) return;
    DeviceBlock block{};
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const CardBlockRead read = ReadCardBlock(*link_, Edit1->text().toStdString(), block);
    // The wait cursor is removed before the box can open. Only a refusal is reported; other
    // failures just leave the list empty.
    QApplication::restoreOverrideCursor();
    if (read == CardBlockRead::Refused) {
        ShowMessage("Error!");
        return;
    }
    if (read != CardBlockRead::Ok) return;
    for (const std::string& line : CardBlockLines(block, CheckBox1->isChecked())) ListBox1->addItem(QString::fromStdString(line));
}

void TForm_SD::CheckBox1Click() { SendClick(); }

}  // namespace lumora
