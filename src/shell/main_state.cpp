/*
 * Keeps the one window state of the process and fills parts of a state from outside data.
 * MainForm() hands out a reference to the shared object, while ReadFirstShowTexts and
 * SetPlateGeometry write to whichever state they are given. The message table and the geometry
 * table drive those two.
 */
#include "shell/main_state.h"

#include "shell/language_file.h"

namespace lumora {

std::atomic<bool> ErrorBoxClosed{false};

TMainFormState& MainForm() {
    static TMainFormState state;
    return state;
}

void ResetMainForm() {
    // Copied from a named fresh state: GCC 12 at -O2 and above reports the moved-from
    // temporary's strings as maybe used uninitialised.
    const TMainFormState fresh;
    // Assigns in place, so references taken from MainForm() earlier stay valid and now show the
    // defaults. ErrorBoxClosed lies outside the state and keeps its value.
    MainForm() = fresh;
}

const std::vector<FirstShowText>& FirstShowTexts() {
    using S = TMainFormState;
    static const std::vector<FirstShowText> texts = {
        {"Guest_str", &S::Guest_str},
        {"Imm_valid_str", &S::Imm_valid_str},
        {"Imm_low_str", &S::Imm_low_str},
        {"Imm_0_str", &S::Imm_0_str},
        {"Imm_1_str", &S::Imm_1_str},
        {"Imm_2_str", &S::Imm_2_str},
        {"Imm_3_str", &S::Imm_3_str},
        {"Imm_Conclusion_0_str", &S::Imm_Conclusion_0_str},
        {"Imm_Conclusion_1_str", &S::Imm_Conclusion_1_str},
        {"Imm_Conclusion_2_str", &S::Imm_Conclusion_2_str},
        {"Imm_Result_0_str", &S::Imm_Result_0_str},
        {"Imm_Result_1_str", &S::Imm_Result_1_str},
        {"Imm_Result_2_str", &S::Imm_Result_2_str},
    };
    return texts;
}

void ReadFirstShowTexts(TMainFormState& state, const std::filesystem::path& languageFile) {
    state.Messages.FormRun_caption = GetMessageText(std::nullopt, "FormRun_caption", languageFile);
    state.Messages.FormArchive_caption = GetMessageText(std::nullopt, "FormArchive_caption", languageFile);
    // The table holds pointers to members, so a new text needs only its member and a table row to
    // be read here.
    for (const auto& text : FirstShowTexts()) state.*text.member = GetMessageText(std::nullopt, text.key, languageFile);
}

PlateGeometry PlateGeometryOfDeviceType(int deviceType) {
    static constexpr PlateGeometry kGeometry[] = {{96, 8, 12}, {384, 16, 24}, {32, 4, 8}, {48, 6, 8}, {192, 12, 16}};
    // The device type is the row index, so the order of the rows matters: 1 picks {384, 16, 24},
    // and 7 falls back to row 0.
    return deviceType >= 0 && deviceType <= 4 ? kGeometry[deviceType] : kGeometry[0];
}

bool SetPlateGeometry(TMainFormState& state, int deviceType) {
    // Checked before the lookup, which would quietly answer 96 wells for a bad type; returning
    // here keeps type, count, rows and columns in step.
    if (deviceType < 0 || deviceType > 4) return false;
    const PlateGeometry plate = PlateGeometryOfDeviceType(deviceType);
    state.DeviceType = deviceType;
    state.TubeCount = plate.TubeCount;
    state.PlateRows = plate.PlateRows;
    state.PlateColumns = plate.PlateColumns;
    return true;
}

}  // namespace lumora
