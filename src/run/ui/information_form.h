// The run information window (TForm_Information): the run's result file, instrument and
// plate barcode, and the amplification program drawn block by block, for the run followed on
// line or the run open for analysis, whichever page is shown.
#pragma once

#include <QDialog>
#include <QLabel>
#include <QScrollArea>
#include <QTabWidget>

#include <functional>
#include <string>

#include "programs/program_text.h"
#include "run/run_information.h"

namespace lumora {

class TForm_Information : public QDialog {
    Q_OBJECT
public:
    explicit TForm_Information(QWidget* parent = nullptr);

    // What the window asks of the main window: the page shown (2 on-line, 3 analysis) and the
    // open analysis' file, instrument and plate bar code.
    std::function<int()> CurrentPage;
    std::function<std::string()> AnalysisResultPath;
    std::function<std::string()> AnalysisDeviceSerial;
    std::function<std::string()> AnalysisBarcode;

    QTabWidget* Page_Info;
    QWidget *Sheet_1, *Sheet_0;
    QLabel* Program_Name;
    QScrollArea* ScrollBox1;
    QLabel* Image_Program;
    QLabel *Label_FileName, *Label_Device, *Label_BarCode;

    // The form's own copy of the program summary it draws.
    InfoProgram InformationProgramInfo;

    void ShowRunHeader();
    void DrawProgram();
    // The texts of the picture for the interface language.
    InformationTexts Texts() const;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The file name (kept whole in the label's hint) shortened in its middle to the label's width.
    void ElideFileName();
};

}  // namespace lumora
