// The test group dialog TTable_Test: several tests ticked and a number of samples; OK appends
// one tube per test and sample to the protocol frame's ordinary grid, by tests or by samples.
#pragma once

#include <QCheckBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>

#include <functional>

#include "protocol/protocol_state.h"
#include "shell/ui/radio_group.h"

namespace lumora {

class TTable_Test : public QDialog {
    Q_OBJECT
public:
    // Works on the frame's protocol; the list holds every test of the table, item i test i.
    TTable_Test(ProtocolState& state, QWidget* parent = nullptr);

    QListWidget* Box_TypeTest;
    ui::RadioGroup* Locate_tubes;
    QGroupBox* Count_Tubes;
    QLineEdit* Edit_Sample;
    QSpinBox* UpDown_Sample;
    QLabel* Sum_tubes;
    QPushButton *Ok_Button, *Cancel_Button;

    // The sum of tubes now shown (ticked tests x samples).
    int Sum() const;
    void Box_TypeTestClick();
    void Edit_SampleChange();
    void Ok_ButtonClick();
    // The overflow box; tests replace it.
    std::function<void(const QString& text)> ShowOverflow;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CalculateSum();
    std::vector<int> TickedTests() const;
    ProtocolState& state_;
};

}  // namespace lumora
