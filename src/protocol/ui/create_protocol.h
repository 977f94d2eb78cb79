// The run protocol frame as far as the main window needs it today: the operator box, the plate
// type, the grids and buttons the window reads and enables. The protocol editor itself (tests
// per well, import, apply) is not built yet; its actions report that they are not available.
#pragma once

#include <QComboBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QWidget>

#include <string>
#include <vector>

#include "testdefs/tests_file_context.h"
#include "testdefs/tests_file_reader.h"
#include "testdefs/tests_file_writer.h"

namespace lumora {

class TCreate_Protocol : public QWidget {
    Q_OBJECT
public:
    explicit TCreate_Protocol(QWidget* parent = nullptr);

    QComboBox* Box_NameOperator;
    QComboBox* TypeProtocol;
    QTableWidget* Grid_Plate;
    QTableWidget* Grid_Protocol;
    QPushButton* Apply_Button;
    QSpinBox* Edit_NumProtocol;  // with its up-down control UpDown_NumProtocol
    QComboBox* Test_Type;
    QComboBox* Pump_Type;
    QComboBox* Fluor_Type;

    // The well names of the plate (one text per well), written by SetDeviceType.
    void SetWellNames(const std::vector<std::string>& names);
    const std::vector<std::string>& WellNames() const { return wellNames_; }

    // The reader's and writer's state of the test definitions file (program folder, file name,
    // report forms, the stamp of the last read).
    TestsFileContext TestsFile;
    // Reads TestsFile's file into Test_Table; true only when the file does not exist (the
    // table is then empty). A damaged file is shown with file and line and changes nothing.
    bool ReadTestsFile();
    // Writes Test_Table to the file, creating it; a refusal or failure is shown.
    void WriteTestsFile();
    // Reads the file and, when it does not exist, creates it at once. A file that another
    // instance created in between is read instead of refused.
    void ReadOrCreateTestsFile();

    // The XML plate import; false with the reason while the protocol editor is not built.
    bool Import_ProtocolClick(const std::string& file, std::string& error);
    void FrameResize() {}

private:
    std::vector<std::string> wellNames_;
};

// Why the protocol actions are not available yet.
inline constexpr const char* kProtocolEditorMissingText = "The run protocol editor is not part of this build yet.";

}  // namespace lumora
