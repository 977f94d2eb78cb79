// The last run rebuilt from the connected instrument alone: its program from the thermal
// controller, its protocol from the memory-card copy (the registry copy on the 32-position
// instrument), every optical measurement from the optics, written as "Last_RUN" in the program
// folder with its checksum line and opened for analysis.
#pragma once

#include <ctime>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace lumora {

class InstrumentLink;
struct RunningRun;
namespace platform {
class Registry;
}

struct LastRunContext {
    InstrumentLink& Link;
    RunningRun& Run;
    platform::Registry& Registry;
    std::filesystem::path AppDir;
    std::tm Now{};
};

struct LastRunHooks {
    // The analysis chart emptied before anything is read.
    std::function<void()> ClearChart;
    // The program read becomes the current program (List_CurrentProgram).
    std::function<void(const std::vector<std::string>& program)> SetCurrentProgram;
    // A plain message window, and boxes with a caption (warning and error icons).
    std::function<void(const std::string& text)> Message;
    std::function<void(const std::string& caption, const std::string& text)> Warning;
    std::function<void(const std::string& caption, const std::string& text)> Error;
    // The protocol card read's progress.
    std::function<void(int maximum, const std::string& text)> BeginProgress;
    std::function<void()> StepProgress;
    std::function<void()> EndProgress;
    // The protocol frame's operator, and the on-line comments box given the run's comments.
    std::function<std::string()> OperatorName;
    std::function<void(const std::string& comments)> SetOnLineComments;
    // The read-optical-data window over the arrays made for the run (TForm_ProgressBar): every
    // measurement the instrument holds; returns the lines read.
    std::function<int(const std::string& programName)> ReadMeasurements;
    // The written file opened for analysis as the frame's own file.
    std::function<void(const std::filesystem::path& file)> Open;
};

enum class LastRunOutcome {
    ProgramNotRead,  // "Error during read program from device!"
    CountNotRead,    // "Error when read data from device!"
    NoMeasurements,  // MeasureAbsent_str
    ArraysNotMade,
    WriteFailed,     // the file could not be written (named in an error box)
    Opened,
};

// "Last_RUN" and the extension of the device type, in the program folder.
std::filesystem::path LastRunFile(const std::filesystem::path& appDir, int deviceType);

// RunMeasureCount from the "FN" answer: the 32-position instrument counts every exposure of
// both its channels.
int LastRunMeasureCount(int deviceType, int count, int repeats);

// TAnalysisPCR::ReadDevice_ButtonClick. The run arrays are made afresh for the run read: only
// while no run is followed.
LastRunOutcome ReadLastRunFromDevice(LastRunContext& context, const LastRunHooks& hooks);

}  // namespace lumora
