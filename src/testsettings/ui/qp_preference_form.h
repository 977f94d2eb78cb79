// The qualitative-package settings dialog: whether the lg parameters are used, and N_i, E_i
// and the minimum result of every named target of the package.
#pragma once

#include <QCheckBox>
#include <QDialog>
#include <QPushButton>
#include <QTableWidget>

#include "testsettings/package_settings.h"

namespace lumora {

class TForm_AddQpPreference : public QDialog {
    Q_OBJECT
public:
    explicit TForm_AddQpPreference(QWidget* parent = nullptr);

    // What the opener gives: tag 1 the test editor's record, tag 2 the held copies.
    int Tag = 0;
    int TestIndex = -1;
    FamilyTarget Target;
    PackageInput Input;  // TubeCount, PackageTubeNames and the three value texts
    bool ViewLog = false;

    QTableWidget* Grid;
    QCheckBox* View_Lg;
    QPushButton *Ok_Button, *Cancel_Button;

    void View_LgClick();
    void Ok_ButtonClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    PackageGrid grid_;
};

}  // namespace lumora
