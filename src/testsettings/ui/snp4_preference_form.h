// The SNP4 settings dialog: for every tube of the package the expected melting temperature of
// each genotype (I, II, I-II) in four channels, and the melting-curve steps with the
// internal-control value; stored in the test as one settings text.
#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>

#include <string>

#include "testsettings/family_target.h"
#include "testsettings/snp4_settings.h"

namespace lumora {

class TForm_AddSNP4Preference : public QDialog {
    Q_OBJECT
public:
    explicit TForm_AddSNP4Preference(QWidget* parent = nullptr);

    // What the opener gives: tag 1 the test editor's record, tag 2 the held copies.
    int Tag = 0;
    int TestIndex = -1;
    FamilyTarget Target;
    std::string PackageTubeNames;
    std::string Snp4SettingsText;
    bool Applied = false;

    QTabWidget* MeltingCurve_Page;
    QWidget *Temperature_Tab, *Coefficient_Tab;
    QComboBox* Box_tube;
    QTableWidget* Polimorfizm_Grid;
    QCheckBox *Use_Difference, *Use_Abs, *Use_IC;
    QLineEdit *Edit_dt, *Edit_diffdt, *Edit_df, *Edit_ic;
    QLabel *Label43, *Label1, *Label_df;
    QPushButton *Apply_Button, *Cancel_Button;

    const Snp4Property& Settings() const { return settings_; }
    void Box_tubeCloseUp();
    void Apply_ButtonClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void CellEdited(QTableWidgetItem* item);
    void UseClick(QCheckBox* box);
    Snp4Property settings_;
    bool filling_ = false;
};

}  // namespace lumora
