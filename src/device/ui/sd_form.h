// The memory-card block viewer (TForm_SD): "FDB" with the three numbers typed in the edit box
// (measurement, channel, part) to the optics controller, and the 512-byte block it sends
// listed raw as 32 lines of eight 16-bit numbers, in decimal or, with the box checked, in
// hexadecimal. The main menu makes it for each use and shows it modally.
#pragma once

#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include <filesystem>
#include <functional>

namespace lumora {

class InstrumentLink;

class TForm_SD : public QDialog {
    Q_OBJECT
public:
    TForm_SD(InstrumentLink* link, const std::filesystem::path& languageFile, QWidget* parent = nullptr);

    QPushButton* Send;
    QLabel* Label1;
    QLineEdit* Edit1;
    QCheckBox* CheckBox1;
    QListWidget* ListBox1;
    // The refusal's message box; tests answer it.
    std::function<void(const QString& text)> ShowMessage;

    void SendClick();
    void CheckBox1Click();

private:
    InstrumentLink* link_;
};

}  // namespace lumora
