// The service engineer's form (TForm_Motor): the tube block driven by hand through the drive
// thread, the initialisation wait dialog, and the instrument's three compensation tables
// (spectral, optical, unequal) moved between the instrument, the editable memo and the
// coefficient files (".cor", ".crs", ".une"). The tables' text forms and checks are the optics
// code's; this form only carries the text.
#pragma once

#include <QDialog>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

#include <filesystem>
#include <functional>
#include <string>

#include "device/instrument_link.h"
#include "device/compensation_tables.h"
#include "device/motor_thread.h"

namespace lumora {

namespace ui {
class FileDialogComponent;
}

class TForm_Motor : public QDialog {
    Q_OBJECT
public:
    // `frames`: the animation of the initialisation wait dialog (the program folder's Timer.bmp).
    TForm_Motor(InstrumentLink& link, TMotor_InOut& motor, const std::filesystem::path& languageFile,
                std::filesystem::path frames, QWidget* owner = nullptr);

    QTabWidget* Page_Service;
    QWidget* Sheet_Motor;
    QPushButton *Open_Button, *Close_Button;
    QPushButton *OUT_Button, *IN_Button, *UP_Button, *DOWN_Button, *Init_Motor;
    QWidget* FluorCompensation_Sheet;
    QRadioButton *Spectral_Button, *Optical_Button, *Unequal_Button;
    QPushButton *Read_Button, *Write_Button, *Clear_Button, *OpenDoc_Button, *SaveDoc_Button;
    QLabel *Label_Read, *Label_Write;
    QPlainTextEdit* Memo;
    ui::FileDialogComponent *OpenDialog, *SaveDialog;

    // The file dialogs (empty: cancelled), the boxes of the table code and the modal run of
    // the initialisation dialog; tests answer them.
    std::function<QString(const ui::FileDialogComponent& dialog)> ChooseOpenFile, ChooseSaveFile;
    std::function<void(const QString& caption, const QString& text)> ShowTableMessage;
    std::function<int(QDialog& dialog)> RunInitDialog;
    // The compensation tables' reads and writes (the main window gives the optics' own).
    CompensationTableTransfers Tables;

    void FormShow();
    void Open_ButtonClick();
    void Close_ButtonClick();
    void OUT_ButtonClick();
    void IN_ButtonClick();
    void UP_ButtonClick();
    void DOWN_ButtonClick();
    void Init_MotorClick();
    void Clear_ButtonClick();
    void Spectral_ButtonClick();
    void Read_ButtonClick();
    void Write_ButtonClick();
    void OpenDoc_ButtonClick();
    void SaveDoc_ButtonClick();

    // The memo as the instrument and the files take it: every line ended by CR LF, code page 1251.
    std::string MemoText() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    using Table = CompensationTable;
    Table Chosen() const;
    const char* Extension() const;
    void Drive(int code);
    void ShowResult(QLabel* label, bool ok);

    InstrumentLink& link_;
    TMotor_InOut& motor_;
    std::filesystem::path languageFile_;
    std::filesystem::path frames_;
};

}  // namespace lumora
