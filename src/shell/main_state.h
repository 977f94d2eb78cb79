// Fields of the main window that the core code of every subsystem reads: the plate geometry
// of the current instrument type, the path of the language file, the mode and caption of this
// instance, the command-line options, the message texts and the files the window keeps. The
// main window (ui) owns the values and sets them; core code reads them through MainForm().
#pragma once

#include <atomic>
#include <filesystem>
#include <string>
#include <vector>

#include "shell/command_line.h"
#include "shell/main_messages.h"
#include "shell/medic_info.h"
#include "shell/well_names.h"

namespace lumora {

struct TMainFormState {
    // Device type 0..4: 96, 384, 32-position, 48 and 192-well instruments.
    int DeviceType = 0;
    int TubeCount = 96;
    int PlateRows = 8;
    int PlateColumns = 12;
    // Full path of the current language file (see TMainForm::SetLanguage).
    std::string LanguageFile;

    // This instance works with an instrument; false in archive mode. Set by the first show.
    bool InstrumentMode = true;
    // Caption of this instance's main window, chosen at start.
    std::string WindowCaption;
    // The program's own title (archive or instrument caption, with the open file or the
    // instrument's serial). Kept apart from the windows: a title handed to Qt as the
    // application's display name would be appended to every window's caption.
    std::string ApplicationTitle;
    // Page of the current work step: 1 program, 2 on-line run, 3 analysis.
    int WorkStep = 1;
    // Result folder of the current operator.
    std::string ResultDir;
    // Name of the test definitions file in the program folder.
    std::string TestInfoFile = "Test_INFO.ini";
    // Result file of the current run, and the one a command line or an instance hands over.
    std::string ResultFile;
    std::string CurrentRunFile;
    // The XML protocol's path and the base of temporary result files (in the process's temp
    // folder), and the temporary result files made while analysing (deleted at close).
    std::string XmlProtocolFileName;
    std::string TempFileBase;
    std::vector<std::string> TempResultFiles;
    // File name of the program without its folder.
    std::string ExeFileName;
    // Version number and file flags of the program file (flag 2: pre-release).
    double ProgramVersionNumber = 0;
    unsigned ProgramFileFlags = 0;
    // 1 on screens above 96 pixels per inch (subtracted from font sizes).
    int LargeFontsStep = 0;
    // The command-line options.
    PARAM_STR Params;
    // Message texts of the main window.
    MainFormMessages Messages = BuiltInMainMessages();
    // Guest operator name and the immunity result texts the first show reads.
    std::string Guest_str;
    std::string Imm_valid_str, Imm_low_str, Imm_0_str, Imm_1_str, Imm_2_str, Imm_3_str, Imm_Conclusion_0_str,
        Imm_Conclusion_1_str, Imm_Conclusion_2_str, Imm_Result_0_str, Imm_Result_1_str, Imm_Result_2_str;
    // Per-sample information of the open run.
    ::lumora::MedicInfoList MedicInfoList;
    // The report forms of the program's "Forms" folder, read once at construction: the file
    // list ("----------", then three blanks and a form name a line) and the form lines ("$",
    // name, "$:", caption and version), CR LF between lines.
    std::string ReportForms;
    std::string ReportFormNames;
    // The crosstalk-matrix (.crs) and spectral (.cor) files of the colour compensation, set by
    // Apply of the further preferences; the loads of result files read them when chosen there.
    std::string CrossTalkMatrixFileName;
    std::string SpectralFileName;
};

// The program-wide instance.
TMainFormState& MainForm();
// Puts the program-wide instance back to its state before the first window was made (a
// process that makes the main window more than once, as the widget tests do).
void ResetMainForm();

// The texts of the common message section the first show reads into the state, each in the
// member named after its key. None has a built-in text.
struct FirstShowText {
    const char* key;
    std::string TMainFormState::*member;
};
const std::vector<FirstShowText>& FirstShowTexts();
// The two mode captions (into Messages) and the texts above from the language file; a missing
// key gives an empty text.
void ReadFirstShowTexts(TMainFormState& state, const std::filesystem::path& languageFile);

// Set by the main window's Timer_CloseError when it closed an error box during an analysis,
// cleared when it found none; the fit in progress gives up when it finds it set.
extern std::atomic<bool> ErrorBoxClosed;

// Plate geometry by device type: 0 96 (8x12), 1 384 (16x24), 2 32 (4x8), 3 48 (6x8),
// 4 192 (12x16); any other value gives the 96-well plate.
PlateGeometry PlateGeometryOfDeviceType(int deviceType);
// The same into the state. Other values leave the state unchanged and return false.
bool SetPlateGeometry(TMainFormState& state, int deviceType);

}  // namespace lumora
