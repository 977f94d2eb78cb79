/*
 * Follows the instrument one timer tick at a time. Tick first settles the connection: it notes a
 * loss, identifies a device that is open but not yet marked connected, or tries to reopen the last
 * one. It then asks for the run state and hands a good answer to FollowState, which updates the
 * shared InstrumentState and calls the hooks. Identification has to come first, because it sets
 * the connected mark, serial and display flag that the following relies on. The hooks are tested
 * before they are called, so they may be left empty.
 */
#include "device/status_poll.h"

#include <array>
#include <cstdio>

#include "platform/codepage.h"
#include "shell/analysis_items.h"
#include "shell/text_lines.h"

namespace lumora {

namespace {

// The position in this array is the block type that BlockTypeOfAnswer returns, so the order
// matters.
constexpr std::array<const char*, 8> kBlockTypeCodes = {"TY01", "TY02", "TY03", "TY04",
                                                         "TY05", "TY06", "TY07", "TY08"};
constexpr std::array<const char*, 15> kBlockType1Serials = {"A5X112", "A5X206", "A5Y201", "A5Y809", "A5Z202",
                                                             "A5Z806", "A5Z910", "A5AN14", "A5AN15", "A5BN09",
                                                             "A5BD06", "A5C113", "A5C302", "A5CD11", "A5CD26"};
constexpr std::array<const char*, 11> kBlockType2Serials = {"A5X111", "A5X207", "A5X409", "A5Z008",
                                                             "A5A603", "A5AN09", "A5B730", "A5BN01",
                                                             "A5C510", "A5CD15", "A5CD16"};

// "%s %lf": a word and a real number; false when the number is missing.
bool ReadWordAndNumber(const std::string& text, std::string& word, double& number) {
    // The width 64 in the format leaves one byte for the ending zero. A part that is missing
    // leaves the caller's variable as it was, which lets callers preset a default.
    char w[65] = {};
    double v = 0;
    const int n = std::sscanf(text.c_str(), "%64s %lf", w, &v);
    if (n >= 1) word = w;
    if (n == 2) number = v;
    return n == 2;
}

// Lets a name and a version joined by an underscore be read as two words: "OPTICS_4.0" would
// otherwise be taken whole by "%s" and give no number.
std::string UnderscoresToBlanks(std::string text) {
    for (char& c : text)
        if (c == '_') c = ' ';
    return text;
}

// The four numbers of an "XGS" answer, each -1 when missing.
std::array<int, 4> StateNumbers(const std::string& answer) {
    std::array<int, 4> v = {-1, -1, -1, -1};
    std::sscanf(answer.c_str(), "%d %d %d %d", &v[0], &v[1], &v[2], &v[3]);
    return v;
}

bool IsPlateType(int type) { return type != kDeviceType32; }

}  // namespace

// Blocks that run once add nothing. With counts 1, 10, 40, n = 2 and cycle = 5 the result is 10 +
// 5 = 15. An n of -1 gives 0, and an n past the end gives the sum of the repeating blocks.
int CountCurrentCycle(const std::vector<int>& counts, int n, int cycle) {
    int total = 0;
    for (int b = 0; b < n && b < static_cast<int>(counts.size()); ++b)
        if (counts[static_cast<std::size_t>(b)] > 1) total += counts[static_cast<std::size_t>(b)];
    if (n >= 0 && n < static_cast<int>(counts.size()) && counts[static_cast<std::size_t>(n)] > 1) total += cycle;
    return total;
}

int DeviceTypeFromSerial(std::string_view serial) {
    const std::string trimmed = TrimText(serial);
    if (trimmed.size() < 2) return 0;
    switch (trimmed[1]) {
        case '6': return 1;
        case '7': return 3;
        case '8': return 4;
        default: return 0;
    }
}

std::uint8_t BlockTypeOfAnswer(std::string_view answer) {
    if (answer.find('?') != std::string_view::npos || answer.find("R:TY") == std::string_view::npos) return 255;
    char words[3][65] = {};
    const std::string text(answer);
    const int n = std::sscanf(text.c_str(), "%64s %64s %64s", words[0], words[1], words[2]);
    if (n < 2) return 255;
    // The code is the last of the two or three words read: "R:TY TY03" gives 2. One word alone or
    // an unknown code gives 255, on which ReadBlockType turns to the serial lists.
    const std::string code = TrimText(words[n - 1]);
    for (std::size_t i = 0; i < kBlockTypeCodes.size(); ++i)
        if (platform::CompareNoCase1251(code, kBlockTypeCodes[i]) == 0) return static_cast<std::uint8_t>(i);
    return 255;
}

std::uint8_t BlockTypeOfSerial(std::string_view serial) {
    for (const char* s : kBlockType1Serials)
        if (platform::CompareNoCase1251(serial, s) == 0) return 1;
    for (const char* s : kBlockType2Serials)
        if (platform::CompareNoCase1251(serial, s) == 0) return 2;
    return 255;
}

std::uint8_t ReadBlockType(InstrumentLink& link) {
    std::uint8_t type = 255;
    std::string answer;
    if (link.SendDeviceCommand("DLRS 9", answer, kTargetThermal)) type = BlockTypeOfAnswer(answer);
    if (type == 255) type = BlockTypeOfSerial(link.State().DeviceSerial);
    // Stored even when it is 255, so a type left from an earlier instrument does not remain.
    link.State().BlockType = type;
    return type;
}

void UsbStatusPoll::Message(MessageIcon icon, const std::string& caption, const std::string& text) {
    if (hooks_.ShowMessage) hooks_.ShowMessage(icon, caption, text);
}

void UsbStatusPoll::Tick() {
    InstrumentState& state = link_.State();
    const int type = link_.MainFormState().DeviceType;
    const bool open = IsPlateType(type) ? link_.Device.IsOpen() : link_.BulkDevice.IsOpen();
    if (state.DeviceConnected) {
        // The three branches exclude each other, so a loss seen now is followed by a reopening
        // attempt on the next tick at the earliest. Likewise a device opened by Reconnect is
        // identified one tick later.
        if (!open) state.DeviceConnected = false;
    } else if (open) {
        if (IsPlateType(type)) IdentifyPlateInstrument();
        else IdentifyBulkInstrument();
    } else {
        Reconnect();
    }

    std::string answer;
    bool answered = false;
    if (!IsPlateType(link_.MainFormState().DeviceType)) {
        answered = Send("+XGS", answer, kTargetBulk);
        // With the mark cleared while the device is still open, the next tick identifies the
        // instrument again.
        if (!answered) state.DeviceConnected = false;
    } else {
        answered = Send("XGS", answer, kTargetThermal);
        // Asks up to two more times when the fourth number is missing or the state is 5 or more:
        // "1 3 12" leaves v[3] at -1 and is repeated after 100 ms. The last answer goes on as it
        // is, and a failed exchange ends the loop.
        for (int retry = 0; answered && retry < 2; ++retry) {
            const auto v = StateNumbers(answer);
            if (v[3] >= 0 && v[0] < 5) break;
            link_.Pause(std::chrono::milliseconds(100));
            answered = Send("XGS", answer, kTargetThermal);
        }
    }
    if (state.DeviceConnected && answered) FollowState(answer);
    else state.DeviceState = 0;
}

void UsbStatusPoll::FollowState(const std::string& answer) {
    InstrumentState& state = link_.State();
    const int type = link_.MainFormState().DeviceType;
    // The thermal controller is not ready: nothing of this tick's state is taken.
    if (AnswerNotReady(answer)) return;
    const auto v = StateNumbers(answer);
    state.DeviceState = v[0] == -1 ? 0 : v[0];
    state.CurrentBlock = v[1];
    state.CurrentCycle = v[2];
    const int deviceState = state.DeviceState;
    if (hooks_.FollowPause) hooks_.FollowPause(deviceState);
    // DeviceReady still holds the previous followed tick's value here, since "RDEV" is asked
    // further down. An idle state therefore ends the run only if the instrument was ready before.
    if (deviceState == 0 && state.RunActive && state.DeviceReady && state.RunStarted && hooks_.StopRun)
        hooks_.StopRun();
    if (deviceState != 0 && state.RunActive) {
        RunStateShow show;
        show.DeviceState = deviceState;
        show.CurrentBlock = state.CurrentBlock;
        if (state.CurrentBlock != state.PreviousBlock) {
            state.LevelProgressVisible = false;
            state.BlockChanged = true;
            show.BlockChanged = true;
        }
        state.PreviousBlock = state.CurrentBlock;
        const RunProgramCycles cycles = hooks_.RunCycles ? hooks_.RunCycles() : RunProgramCycles{};
        // The block is counted from 1 and the cycle from 0, hence the - 1 and + 1. With counts 1,
        // 40 and a total of 40, block 2 and cycle 4 give cycle number 5 and 35 remaining.
        show.CycleNumber = CountCurrentCycle(cycles.BlockCycleCounts, state.CurrentBlock - 1, state.CurrentCycle + 1);
        show.RemainingCycles = cycles.TotalCycles - show.CycleNumber;
        if (IsPlateType(type)) {
            std::string level;
            if (Send("XID", level, kTargetThermal)) {
                // Taken before sscanf overwrites it, to detect a change: 0 to 1 and 1 to 0 ask for
                // a redraw, while 1 staying 1 or 0 staying 0 does not.
                const int before = state.LevelState;
                std::sscanf(level.c_str(), "%d %d %d", &state.LevelBlock, &state.LevelIndex, &state.LevelState);
                state.LevelProgressVisible = state.LevelState == 1;
                show.RedrawLevel = (state.LevelState == 1) ? before == 0 : before != 0;
                show.LevelIndex = state.LevelIndex;
            }
        } else {
            state.LevelProgressVisible = false;
        }
        if (hooks_.ShowRunState) hooks_.ShowRunState(show);
        if (deviceState == 3 && hooks_.StopAtStorage && hooks_.StopAtStorage() && hooks_.StopRun) hooks_.StopRun();
    }
    std::string ready;
    const bool readyAnswered = IsPlateType(type) ? Send("RDEV", ready, kTargetThermal) : Send("+RDEV", ready, kTargetBulk);
    int readyValue = -1;
    state.DeviceReady = readyAnswered && ReadAnswerInt(ready, readyValue) && (readyValue == 5 || readyValue == 7);

    if (deviceState == 1 && state.RunActive && state.DeviceReady && state.RunStarted && state.CheckStartTemperature) {
        // Cleared before the exchange, so the check is made once, even if no answer comes. The
        // answer is in hundredths: 9950 becomes 99.5, below 100, and reports a failure, while
        // 10500 becomes 105 and passes.
        state.CheckStartTemperature = false;
        std::string lid;
        double value = 0;
        if (Send("XTSTC", lid, kTargetThermal) && std::sscanf(lid.c_str(), "%lf", &value) == 1 && value * 0.01 < 100 &&
            hooks_.StartCheckFailed)
            hooks_.StartCheckFailed();
    }
    if (!state.FirstStatusRead) {
        // Set at the first state taken, idle or not, so a run that begins later is not reported as
        // found in progress.
        state.FirstStatusRead = true;
        if (state.DeviceState != 0 && hooks_.RunFoundInProgress) hooks_.RunFoundInProgress();
    }
    const bool onLine = hooks_.OnLinePageActive && hooks_.OnLinePageActive();
    if (IsPlateType(type) && state.DeviceState == 0 && !onLine && state.DisplaySaveOk && hooks_.BarcodeStart) {
        std::string request;
        int bits = 0;
        // Bit 0 of the answer is the start request; the other bits are ignored, so 3 starts and 2
        // does not.
        if (Send("DRAV", request, kTargetDisplaySave) && ReadAnswerInt(request, bits) && (bits & 1)) hooks_.BarcodeStart();
    }
}

void UsbStatusPoll::IdentifyPlateInstrument() {
    InstrumentState& state = link_.State();
    const MainFormMessages& m = link_.MainFormState().Messages;
    std::string answer, word;
    // The default 1.0 also stands when the display does not answer; being below 1.3, it leads to
    // the drawing commands further down.
    state.DisplayVersion = 1.0;
    double display = 1.0;
    if (Send("FVER", answer, kTargetDisplay) && ReadWordAndNumber(answer, word, display)) state.DisplayVersion = display;
    if (!link_.Device.GetSpeed()) Message(MessageIcon::Warning, m.Attention_str, m.FullSpeed_str);
    state.DeviceConnected = true;
    state.DeviceSerial = link_.Device.Serial();
    if (!link_.DeviceLogFile.IsOpen() && hooks_.OpenDeviceLog) hooks_.OpenDeviceLog();

    state.ThermoVersion = 0;
    if (Send("FVER", answer, kTargetThermal)) ReadWordAndNumber(UnderscoresToBlanks(answer), word, state.ThermoVersion);
    state.MotorVersion = 0;
    if (Send("FVER", answer, kTargetMotor)) ReadWordAndNumber(UnderscoresToBlanks(answer), word, state.MotorVersion);
    std::string opticsText;
    // Up to five tries until the name is OPTICS and the version lies between 1 and 10, both
    // excluded. After the fifth the last reading stays, with version 0 if no number was read. The
    // second word is also kept as text for the device panel.
    for (int attempt = 0; attempt < 5; ++attempt) {
        word.clear();
        double version = 0;
        Send("FVER", answer, kTargetOptics);
        const std::string text = UnderscoresToBlanks(answer);
        const bool read = ReadWordAndNumber(text, word, version);
        state.OpticsVersion = read ? version : 0;
        char second[65] = {};
        opticsText = std::sscanf(text.c_str(), "%*s %64s", second) == 1 ? second : "";
        if (TrimText(word) == "OPTICS" && state.OpticsVersion > 1 && state.OpticsVersion < 10) break;
    }
    state.OpticsVersionText = opticsText;

    const int type = DeviceTypeFromSerial(state.DeviceSerial);
    state.OpticsV4 = Send("FHW", answer, kTargetOptics) && answer.find("v4.0") != std::string::npos;
    Send("CEV 2", answer, kTargetOptics);
    if (hooks_.SetTypeProtocol) hooks_.SetTypeProtocol(type);
    else SetPlateGeometry(link_.MainFormState(), type);

    // Bit n stands for channel n: a mask of 5 asks for channels 0 and 2. Without the hook all five
    // channels count as active.
    ActiveChannelMask = hooks_.ReadChannelConfiguration ? hooks_.ReadChannelConfiguration() : 0x1F;
    for (int channel = 0; channel < 5; ++channel)
        if ((ActiveChannelMask >> channel) & 1) Send("FCGET " + std::to_string(channel), answer, kTargetOptics);
    // Needs DeviceSerial, set above, for its fallback on the serial lists.
    ReadBlockType(link_);
    // A failed read is repeated once, and the identification goes on whatever the second one
    // gives.
    if (hooks_.ReadOpticalParameters && !hooks_.ReadOpticalParameters()) hooks_.ReadOpticalParameters();
    if (hooks_.ReadCalibrationCoefficients) hooks_.ReadCalibrationCoefficients();
    state.DeviceSerial = link_.Device.Serial();
    if (hooks_.LoadCrossTalkData) hooks_.LoadCrossTalkData();
    if (hooks_.SetDevicePanel) hooks_.SetDevicePanel(state.DeviceSerial + "  " + state.OpticsVersionText);
    if (hooks_.RefreshProtocolGrid) hooks_.RefreshProtocolGrid();

    // Remains -1 when the state cannot be read. The drawing commands are then still allowed, but a
    // pending import is not run, because that needs a certain 0.
    int runState = -1;
    if (Send("XGS", answer, kTargetThermal)) ReadAnswerInt(answer, runState);
    if (runState != 1 && state.DisplayVersion < 1.3) {
        Send("DBGR 65535 0", answer, kTargetDisplay);
        Send("DBMP 30 100 16 0", answer, kTargetDisplay);
        Send("DREF", answer, kTargetDisplay);
    }
    state.DisplaySaveOk = Send("DSAV 1", answer, kTargetDisplaySave) && AnswerHasOk(answer);
    // The request is taken in either case; it runs only on an idle instrument.
    const bool import = hooks_.ImportPending && hooks_.ImportPending();
    if (import && runState == 0 && hooks_.RunImport) hooks_.RunImport();
}

void UsbStatusPoll::IdentifyBulkInstrument() {
    InstrumentState& state = link_.State();
    std::string answer;
    if (!Send("FSN", answer, kTargetBulk)) {
        // Closing it makes the next tick go to Reconnect instead of here. The serial known before
        // is kept, and Reconnect needs it.
        link_.BulkDevice.Close();
        return;
    }
    state.DeviceSerial = answer;
    state.DeviceConnected = true;
    ActiveChannelMask = 3;
    Send("FVER", answer, kTargetBulk);
    if (hooks_.SetDevicePanel) hooks_.SetDevicePanel(state.DeviceSerial + "  " + answer);
    if (hooks_.SetCaption) hooks_.SetCaption(link_.MainFormState().Messages.FormRun_caption + "_" + state.DeviceSerial);
    if (hooks_.ReadOpticalParameters) hooks_.ReadOpticalParameters();
    if (hooks_.ReadCalibrationCoefficients) hooks_.ReadCalibrationCoefficients();
    if (hooks_.RefreshProtocolGrid) hooks_.RefreshProtocolGrid();
}

void UsbStatusPoll::Reconnect() {
    InstrumentState& state = link_.State();
    // Without a serial from an earlier identification there is no last instrument to reopen.
    if (TrimText(state.DeviceSerial).empty()) return;
    const int type = link_.MainFormState().DeviceType;
    if (IsPlateType(type) && state.DeviceIndex != -1) {
        if (link_.Device.Open(state.DeviceIndex)) {
            // The index may now belong to another instrument. That one is closed again and the
            // index dropped to -1, which keeps later ticks from trying it; the device list is
            // requested in both cases.
            if (link_.Device.Serial() != state.DeviceSerial) {
                link_.Device.Close();
                state.DeviceIndex = -1;
            } else if (hooks_.CloseErrorBox) {
                hooks_.CloseErrorBox(link_.MainFormState().Messages.Error_str);
            }
            if (hooks_.RequestDeviceList) hooks_.RequestDeviceList();
        }
    } else if (!IsPlateType(type) && state.BulkDeviceIndex != -1) {
        link_.BulkDevice.Open(state.BulkDeviceIndex);
        if (hooks_.RequestDeviceList) hooks_.RequestDeviceList();
    }
}

void UsbStatusPoll::DeviceRemoved(const std::string& path) {
    if (path.empty()) return;
    if (path == link_.Device.GetHandle()) {
        link_.Device.Close();
        // A removed plate instrument is marked lost at once. For the bulk device the mark is left
        // to Tick, which clears it on finding the device closed.
        link_.State().DeviceConnected = false;
    } else if (path == link_.BulkDevice.GetHandle()) {
        link_.BulkDevice.Close();
    }
}

}  // namespace lumora
