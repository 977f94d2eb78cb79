// A program and the instrument at the start of a run: the gradient-type check, the upload to
// the thermal controller, the read-back of the stored program and the dT-normalisation
// rewrite. Every exchange goes through a DeviceCommandChannel.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace lumora {

// The command routine of the instrument link as the program operations use it: one command
// line to a target (3 the thermal controller, 5 the display, -1 the 32-position instrument),
// true when it was sent and answered; a failed exchange answers "-1".
class DeviceCommandChannel {
public:
    virtual ~DeviceCommandChannel() = default;
    virtual bool SendDeviceCommand(const std::string& command, std::string& answer, int target) = 0;
};

// TMainForm::CheckGradientType: 0 the program fits the instrument, 1 wrong gradient type
// (the run is refused), 2 gradient columns without a gradient type (the run asks first).
int CheckGradientType(int deviceType, int blockType, const std::vector<std::string>& program);

// Progress shown while a program is uploaded (the main window's status-bar progress).
struct UploadProgress {
    std::function<void(const std::string& text, int range)> Begin;
    std::function<void()> Step;
    std::function<void()> End;
};

struct UploadResult {
    bool Ok = false;
    bool GradientError = false;
    std::string Message;  // for the error box, empty on success
    std::string Caption = "Error";
};

// TMainForm::BootCodeProgram: removes empty and "0" lines from the program (they are never
// sent), then sends it line by line; the first line the instrument does not accept ends the
// upload. idLang 0 is the Russian interface; bootCodeText is the language text
// "BootCodeProgram_str" shown in the progress otherwise.
UploadResult BootCodeProgram(DeviceCommandChannel& channel, int deviceType, std::vector<std::string>& program,
                             int idLang, const std::string& bootCodeText, const UploadProgress& progress = {});

// Block kinds of the instrument's read-back answers.
inline constexpr int kDeviceBlockCycle = 1;
inline constexpr int kDeviceBlockPause = 2;
inline constexpr int kDeviceBlockHold = 3;

struct ReadBackResult {
    bool Ok = false;
    std::string Text;     // the device text, every line ended by CR-LF
    std::string Message;  // for the error box when not Ok
};

// TMainForm::ReadProgramFromDevice: asks the thermal controller for its stored program
// ("XGP", "XGB " block, "XGL " level over the whole program, "XGN") and rebuilds the device
// text. A block kind without a terminator fails as well, since the text would not be a
// program; a name that cannot be read ("XGN" failing) only leaves out the XSAV line.
ReadBackResult ReadProgramFromDevice(DeviceCommandChannel& channel, int deviceType);

// Mirrors the level marked on the on-line text image on the instrument's display at the
// level's display row; only display firmware below 1.3 needs it. The link itself sends
// nothing to a display on the 32-position instrument.
void MirrorMarkedLevel(DeviceCommandChannel& channel, double displayVersion, const std::string& displayRow);

// Set by the run start when the dT-normalisation rewrite changed the program it starts, or
// when the program of a continued run measures for dT normalisation; the on-line text image
// then carries its note. GUI thread.
extern bool DtNormApplied;

// Why MakeDtNormProgram left a program as it was.
enum class DtNormDecline {
    None,
    NoMeasuringBlock,   // no cycle block of two or more levels, cycles and a measurement
                        // whose hottest level is not already the measured one
    AlreadyNormalised,  // a level already measures for dT normalisation
    NotAProgram,        // the text does not follow the program's line rules
    TooManyLevels,      // the block has more than ten levels
    StepsWouldRestart,  // a split block would restart its per-cycle temperature or time steps
};

// Language key (section Programs_msg) of a decline's explanation.
const char* DtNormDeclineKey(DtNormDecline reason);

struct DtNormResult {
    bool Changed = false;
    std::string Text;  // the new program, every line ended by CR-LF; empty when not Changed
    DtNormDecline Reason = DtNormDecline::None;
};

// TMainForm::MakeDtNormProgram: the first cycle block that measures gets a dT-normalisation
// measurement (flag 3, the measured level's time) at its hottest level during its first ten
// cycles. Blocks are taken whole, with the XTCH lines of their gradient levels; with more than
// ten cycles the block is preceded by a ten-cycle copy and runs its remaining cycles after it.
DtNormResult MakeDtNormProgram(const std::string& program);

}  // namespace lumora
