// TForm_MedicInfo: the patient and laboratory information dialog of the patient reports. The
// first page edits the patient fields and the conclusion of one sample at a time (Up and Down
// step through the samples), the second the laboratory text and logo of the report header.
// It works on a copy (MedicInfoDialogState) and writes back into the report that opened it only
// on OK; writing the lab-info file is the report's job.
#pragma once

#include <QCheckBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>

#include <array>
#include <functional>

#include "reports/medic_info_dialog.h"
#include "shell/ui/file_dialog_component.h"

namespace lumora {

class TForm_MedicInfo : public QDialog {
    Q_OBJECT
public:
    TForm_MedicInfo(PatientReport& caller, QWidget* parent = nullptr);

    int ReportKind() const { return State.ReportKind; }
    MedicInfoDialogState State;

    QTabWidget* Page_Info;
    QWidget *Info_Sample, *Info_Lab;
    QGroupBox* List_Info;
    QToolButton *Up, *Down;
    // Edit_Date, Edit_Tube, Edit_FIO, Edit_Sex, Edit_Age, Edit_Organization, Edit_Physician,
    // Edit_Note in the order of their Tags.
    std::array<QLineEdit*, 8> Edits{};
    QPlainTextEdit* Edit_Result;
    QLineEdit* Edit_NameResearch;
    QPlainTextEdit* About_Lab;
    QCheckBox* Logotype;
    QToolButton* Open_Logotype;
    QLabel* Edit_FnLogo;
    QLabel* Image1;
    ui::FileDialogComponent* OpenPictureDialog1;
    QPushButton *Ok, *Cancel;

    void FormShow();
    void UpDownClick(int tag);
    void ShowSample(int n);
    void Edit_Change(int tag);
    void Edit_ResultChange();
    void LogotypeClick();
    void Open_LogotypeClick();
    void OkClick();

    // The picture dialog; tests answer it (empty to cancel).
    std::function<QString(const ui::FileDialogComponent& dialog)> ChooseLogoFile;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ShowLogo(const QString& file);
    void ShowLogoPath();
    PatientReport& caller_;
    bool showing_ = false;
    bool shown_ = false;
};

}  // namespace lumora
