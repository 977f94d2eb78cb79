// The gender and RhD settings dialogs: the validity borders of the Cp values (and the dCp
// borders of RhD) on one page, the numbers of positive and negative control samples on the
// other. One pattern; the two forms differ in their borders.
#pragma once

#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>

#include <vector>

#include "testsettings/control_settings.h"

namespace lumora {

class ControlPreferenceForm : public QDialog {
    Q_OBJECT
public:
    // What the opener gives: tag 1 the test editor's record, tag 2 the held copies.
    int Tag = 0;
    int TestIndex = -1;
    FamilyTarget Target;
    ControlSettings Settings;

    QTabWidget* PageControl1;
    std::vector<QLineEdit*> BorderEdits;
    QSpinBox *Edit_Kplus, *Edit_Kminus;  // with UpDown_Kplus, UpDown_Kminus (0..100)
    QPushButton *Ok_Button, *Cancel_Button;

    void Ok_ButtonClick();

protected:
    ControlPreferenceForm(QWidget* parent, bool rhd);
    void showEvent(QShowEvent* event) override;

private:
    bool rhd_;
};

class TForm_AddGenderPreference : public ControlPreferenceForm {
    Q_OBJECT
public:
    explicit TForm_AddGenderPreference(QWidget* parent = nullptr);
    QLineEdit *Edit_Fam, *Edit_Hex;
};

class TForm_AddRhdPreference : public ControlPreferenceForm {
    Q_OBJECT
public:
    explicit TForm_AddRhdPreference(QWidget* parent = nullptr);
    QLineEdit *Edit_Fam, *Edit_Hex, *Edit_Rox, *Edit_H, *Edit_L;
};

}  // namespace lumora
