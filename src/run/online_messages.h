// The message texts of the on-line frame TOn_Line (run end, pause, cycle changes, device
// errors), each a member named after its language key, with the built-in Russian texts.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace lumora {

// Component name of the on-line frame: its own texts live in "On_Line1_msg".
inline constexpr const char* kOnLineFrameName = "On_Line1";

struct OnLineMessages {
    // Keys of On_Line1_msg. The text of "BottomAxis_str" is the title of the bottom axis of
    // the frame's fluorescence chart.
    std::string BottomAxisTitle, Pause_str, Storage_str, WarmingUp_str, PauseRun_str, ContinueRun_str, Continue_str,
        StopMsg_0_str, StopMsg_1_str, StopMsg_2_str, StopMsg_3_str, RemainedCycles_str, OkRemain_str, AddCycles_0_str,
        AddCycles_1_str, CurrentTemperature_str, RejimeOffDevice_str, WarningRUN_str, StopMsg_Error_str,
        EmergencyMsg_Error_str, InValid_Data_str;
    // The grey hint of the empty comments box.
    std::string Comments_str;
    // Key of Common_msg.
    std::string Attention_str;
};

// One text: its key, whether it lives in "Common_msg" (else "On_Line1_msg"), the member and
// the built-in text (nullptr: none).
struct OnLineMessageKey {
    const char* key;
    bool common;
    std::string OnLineMessages::*member;
    const char* builtIn;
};
const std::vector<OnLineMessageKey>& OnLineMessageKeys();

// The texts the on-line page's windows (histogram, run information, camera frame) read from
// their own "<Form>_msg" sections, with the built-in Russian texts.
struct OnLineWindowMessageKey {
    const char* Form;
    const char* Key;
    const char* BuiltIn;
};
const std::vector<OnLineWindowMessageKey>& OnLineWindowMessageKeys();

// The built-in texts, then, when the language file exists, every text from it (a missing key
// gives an empty text).
void LocalizeOnLineMessages(OnLineMessages& texts, const std::filesystem::path& languageFile);

}  // namespace lumora
