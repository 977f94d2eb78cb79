// The XML plate import of the protocol frame: the file chosen (or given by a pending job),
// read and placed on a copy of the protocol, and taken over with its plate kind, code and
// patient records only when every tube found its row.
#include <QDir>
#include <QFileDialog>

#include <filesystem>

#include "protocol/plate_import.h"
#include "platform/ui/qt_text.h"
#include "protocol/plate_placement.h"
#include "protocol/plate_type.h"
#include "protocol/ui/create_protocol.h"
#include "shell/main_state.h"
#include "shell/other_preferences_model.h"
#include "testdefs/test_info.h"

namespace lumora {

bool TCreate_Protocol::Import_ProtocolClick() {
    TMainFormState& main = MainForm();
    if (main.Params.Import) return Import_ProtocolClick(main.Params.ImportFile);
    std::error_code ec;
    const std::string importDir = OtherPreferences().Members.ImportDirPath;
    const QString folder = !importDir.empty() && std::filesystem::is_directory(importDir, ec) ? Q(importDir)
                                                                                              : Q(main.ResultDir);
    const QString title = Q(State.Texts.OpenImport_str);
    const QString file = AskImportFile ? AskImportFile(title, folder)
                                       : QFileDialog::getOpenFileName(this, title, folder, "XML (*.xml);;* (*)");
    // A cancelled choice leaves the protocol as it is.
    if (file.isEmpty()) return true;
    return Import_ProtocolClick(file.toStdString());
}

bool TCreate_Protocol::Import_ProtocolClick(const std::string& file) {
    TMainFormState& main = MainForm();
    const std::string& attention = main.Messages.Attention_str;
    std::error_code ec;
    const std::filesystem::path path(file);
    if (!std::filesystem::is_regular_file(path, ec)) {
        ShowMessage(QMessageBox::NoIcon, QString(), "File is absent!");
        return false;
    }

    PlateReadInput input;
    input.Tests = &Tests();
    input.TestCount = TestCount();
    input.Operator = Box_NameOperator->currentText().toStdString();
    input.Texts = State.Texts;
    const int instrument = InstrumentPlateKind ? InstrumentPlateKind() : -1;
    PlateImport import = ImportPlateFile(path, State, input, instrument);
    if (import.ProfileRefused) ShowMessage(QMessageBox::Critical, Q(attention), Q(State.Texts.Warning_OperatorProfile_str));
    if (!import.Read.MissingTests.empty())
        ShowMessage(QMessageBox::Warning, Q(attention), Q(State.Texts.AbsentTest_str + " " + import.Read.MissingTests));
    if (!import.Ok) {
        ShowMessage(QMessageBox::Critical, Q(attention), Q(import.Message));
        return false;
    }

    // The file's plate kind becomes the plate type, as a change of the plate-type box makes it.
    const int kind = import.Read.PlateForm ? import.Read.PlateKind : main.DeviceType;
    if (kind != main.DeviceType || import.State.Plate.TubeCount != State.Plate.TubeCount) {
        {
            const QSignalBlocker block(TypeProtocol);
            TypeProtocol->setCurrentIndex(kind);
        }
        TypeProtocolChange();
    }
    State = std::move(import.State);
    // The code is the file's: a list-form file names no plate.
    ImportedPlateCode = import.Read.PlateForm ? import.Read.PlateCode : std::string();
    // The patients are those of the protocol the plate becomes: the next run's (the plate's
    // own, none when it names none), or on the analysis step the open run's.
    if (main.WorkStep != 3) NextRunMedicInfo = std::move(import.Read.Patients);
    else if (import.Read.PatientsRead) main.MedicInfoList = std::move(import.Read.Patients);
    ToolConc[0]->setChecked(true);
    RefreshView();
    ShowWellNamesInGrids();
    AfterTestsAdded();
    // The names the protocol (and so the run's file) cannot hold are named before anything is
    // applied or written; under "/NoMessages" the warning goes to the error output.
    if (!import.Read.NamesNotHeld.empty()) {
        std::string names;
        for (const std::string& name : import.Read.NamesNotHeld) names += (names.empty() ? "" : ", ") + name;
        ShowMessage(QMessageBox::Warning, Q(attention), Q(State.Texts.NamesNotHeld_str + " " + names));
    }
    if (main.Params.ImportAutoApply) Apply_ButtonClick(false);
    return true;
}

}  // namespace lumora
