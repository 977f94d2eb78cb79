// The HLA settings dialog: per tube of the package the three genotype names and the expected
// melting temperatures in two columns, the melting-curve steps, and the settings of the "hla2"
// report form through the outside report library.
#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>

#include <memory>

#include "testsettings/hla_settings.h"

namespace lumora {

class ReportLibrary;

class TForm_AddHlaPreference : public QDialog {
    Q_OBJECT
public:
    // The report library is loaded with the dialog; `library` given instead serves tests and
    // openers that hold one (nullptr with `loadLibrary` false: none).
    explicit TForm_AddHlaPreference(QWidget* parent = nullptr, bool loadLibrary = true,
                                    const ReportLibrary* library = nullptr);
    ~TForm_AddHlaPreference() override;

    // What the opener gives: tag 1 the test editor's record, tag 2 the held copies.
    int Tag = 0;
    int TestIndex = -1;
    FamilyTarget Target;
    HlaInput Input;
    bool Applied = false;
    // The report settings after the dialog (base64); empty: keep the stored ones.
    std::string ReportSettingsText;

    QTabWidget* MeltingCurve_Page;
    QWidget *Temperature_Tab, *Coefficient_Tab, *QZReport_Tab;
    QComboBox* Box_tube;
    QTableWidget* Polimorfizm_Grid;
    QCheckBox *Use_Difference, *Use_Abs;
    QLineEdit *Edit_dt, *Edit_diffdt, *Edit_df;
    QLabel *Label43, *Label1;
    QPushButton *Preference, *Apply_Button, *Cancel_Button;

    const HlaLists& Lists() const { return lists_; }
    // The report page alone (kind 0x400).
    void ShowReportPageOnly();
    void Box_tubeCloseUp();
    void PreferenceClick();
    void Apply_ButtonClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void CellEdited(QTableWidgetItem* item);
    void UseClick(QCheckBox* box);
    HlaLists lists_;
    std::unique_ptr<ReportLibrary> ownLibrary_;
    const ReportLibrary* library_ = nullptr;
    bool filling_ = false;
};

}  // namespace lumora
