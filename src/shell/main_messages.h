// The message texts of the main window (box captions, run and device warnings, questions),
// each a member named after its language key, with the built-in Russian texts.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace lumora {

struct MainFormMessages {
    // Keys of MainForm_msg.
    std::string Storage_str, Pause_str, WarmingUp_str, Melting_str, Running_str, DeviceON_str, DeviceOFF_str,
        ViewArchive_str, DeviceConnect_str, ProtocolAbsent_str, FluorAbsent_str, ProgramDifferent_str,
        ContinueStart_str, CoverOpen_str, DeviceNotAnswer_str, VolumePump_str, TempLevel_0_str, RewriteProtocol_str,
        AutoFillProtocol_str, DublicateIdentificator_str, ProtocolChange_str, NewProtocol_str, NewRunProtocol_str,
        EditTest_str, EditTestStep_str, LimitTEST_str, ValidLoadPreference_str, FilePreference_str, SavePreferences_str,
        WarningAbsentMeasure_str, WarningOpenBlock_str, StartProgramError_str, FullSpeed_str, CreateFileResult_str,
        NewFileResult_str, OnlyNewFile_str, Error_WriteSD_str, WarningSystemDir_str, FactoryPreference_str,
        Error_TypeBlockGradient_str, Warning_TypeBlockGradient_str, Attention_BarCode_str_2, Attention_BarCode_str_3,
        Attention_BarCode_str_4, LostCharacters_str, NoCopyResult_str, ResultFileExists_str, NotRunFile_str,
        ResultWriteFailed_str, ResultCut_str, NoWholeCopy_str;
    // Keys of Common_msg.
    std::string Attention_str, Error_str, FormRun_caption, FormArchive_caption, WarningBlock_1, Variant_1_str,
        Variant_2_str, AttentionRun1_str, AttentionRunChannels_str, AttentionRunChannels1_str,
        AttentionRunChannels2_str, Test_Exist0_str, Test_Exist1_str, Test_Exist2_str, Test_Limit_str,
        Error_ReadParameters_str, Error_ReadExpo_str, Error_ReadGeometry_str, Error_ReadOffsetGeometry_str,
        Error_ReadProtocol_str, Error_WriteProtocol_str, Invalid_FormatOptical_str, Invalid_FormatSpectral_str,
        Invalid_FormatUnequal_str, IncorrectCrossTalkCoef_str, Error_ReadFluorDeviceMask_str;
};

// One text of the record: its key, whether it lives in "Common_msg" (else "MainForm_msg"),
// the member and the built-in text (nullptr: none).
struct MainMessageKey {
    const char* key;
    bool common;
    std::string MainFormMessages::*member;
    const char* builtIn;
};
const std::vector<MainMessageKey>& MainMessageKeys();

// The built-in texts; members without one empty.
MainFormMessages BuiltInMainMessages();

// The built-in texts, then, when the language file exists, every text from it (a missing key
// gives an empty text).
MainFormMessages LocalizeMainMessages(const std::filesystem::path& languageFile);

}  // namespace lumora
