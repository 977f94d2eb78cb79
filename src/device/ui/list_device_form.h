// The instrument list as far as the main window needs it today: shown (not modal) in instrument
// mode, it lists the instruments the device server reports. The device server and the choice of
// an instrument are not built yet, so the list stays empty and says so.
#pragma once

#include <QDialog>
#include <QLabel>
#include <QListWidget>

#include <string>

namespace lumora {

class TListDevice_Form : public QDialog {
    Q_OBJECT
public:
    explicit TListDevice_Form(QWidget* parent = nullptr);

    QListWidget* List_Device;
    QLabel* Label_State;

    // Lines of the device server's report (WM_COPYDATA text): one instrument a line.
    void ShowServerReport(const std::string& text);

signals:
    void Hidden();

protected:
    void hideEvent(QHideEvent* event) override;
};

inline constexpr const char* kNoInstrumentText = "No instrument found: the device server is not part of this build yet.";

}  // namespace lumora
