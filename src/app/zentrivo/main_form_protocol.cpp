// The main window's side of the run protocol: what the protocol frame asks of the window
// (message boxes, the connected instrument's plate, the analysis grids) and the pending
// "/Import" job that the device list and the status timer start.
#include <QApplication>

#include "app/zentrivo/main_form.h"
#include "device/instrument_state.h"
#include "protocol/ui/create_protocol.h"
#include "shell/main_state.h"
#include "workspace/ui/analysis_pcr.h"

namespace lumora {

void TMainForm::ConnectProtocolFrame() {
    Create_Protocol1->ShowMessage = [this](QMessageBox::Icon icon, const QString& caption, const QString& text) {
        TellMessage(icon, caption, text);
    };
    Create_Protocol1->InstrumentPlateKind = [] { return Instrument().DeviceConnected ? MainForm().DeviceType : -1; };
    Create_Protocol1->OnPlateTypeChanged = [this] { AnalysisPCR1->SetResultGridSizes(); };
    Create_Protocol1->OnShowWorkStep = [this] {
        const int step = MainForm().WorkStep;
        PageControl1->setCurrentIndex(step >= 1 && step <= 3 ? step : 0);
        PageControl1Change();
    };
    ConnectProtocolButtons();
}

bool TMainForm::ImportPending() const { return MainForm().Params.Import; }

void TMainForm::RunPendingImport() {
    PARAM_STR& params = MainForm().Params;
    if (!params.Import) return;
    params.Import = false;
    PageControl1->setCurrentIndex(0);
    // The refusal has gone to the error output; an unattended start ends with it.
    if (!Create_Protocol1->Import_ProtocolClick(params.ImportFile) && params.NoMessages)
        FailJob(QString::fromStdString("The plate file " + params.ImportFile + " was not imported."), kJobFailedExitCode);
}

}  // namespace lumora
