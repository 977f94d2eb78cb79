// The on-line frame as far as the main window needs it today: the controls it sets when a run
// starts and the close reads, the block temperature and the invalid-data warning the polling
// thread shows, and the frame's message texts. The charts and run commands are not built yet.
#pragma once

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

#include <filesystem>

#include "run/online_messages.h"

namespace lumora {

class TOn_Line : public QWidget, public OnLineMessages {
    Q_OBJECT
public:
    explicit TOn_Line(QWidget* parent = nullptr);

    QCheckBox* Off_Device;
    QPushButton* Video_Button;
    QPushButton* Base_Button;
    QLabel* Operator_Label;
    QLabel* Date_Label;
    QLabel* Label11;
    QGroupBox* Fluor_Panel;
    QGroupBox* Temperature_Panel;
    QLabel* Label_Temperature;
    QLabel* Attention_COAP;
    QTimer* Timer_AttentionCOAP;

    // "T = " and the temperature with one decimal and " °C".
    void ShowBlockTemperature(double temperature);
    // The polling thread's warning of an open lid, an unread block or repeated readings: the
    // blinking InValid_Data_str, or nothing.
    void ShowLidWarning(bool warning);
    void Timer_AttentionCOAPTimer();

    // The frame's message texts: built-in, then from the language file when it exists.
    void LocalizeMessages(const std::filesystem::path& languageFile) { LocalizeOnLineMessages(*this, languageFile); }

    // Shows and logs a device error code; nothing to report without the run control.
    void ReportDeviceError(unsigned) {}
};

inline constexpr const char* kRunControlMissingText = "The run control is not part of this build yet.";

}  // namespace lumora
