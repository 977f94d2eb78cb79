/*
 * Rebuilds a finished run as a result file by asking the instrument for its parts in a fixed
 * order: program, measurement count, stored protocol, then the measurements themselves. Each part
 * prepares the next: the count sizes the run arrays, and the protocol read into NextRunArrays
 * decides which file on this computer is accepted as the run's own. The header, the measurement
 * lines and the checksum line are then written in that order, and the file is handed to the Open
 * hook. Shared program and protocol state is replaced on the way, and an early return does not
 * restore it.
 */
#include "run/last_run.h"

#include "device/command_set.h"
#include "device/instrument_link.h"
#include "optics/optical_parameters.h"
#include "programs/link_command_channel.h"
#include "programs/program_device.h"
#include "programs/program_text.h"
#include "protocol/protocol_state.h"
#include "protocol/run_arrays.h"
#include "resultfile/checksum.h"
#include "resultfile/load_messages.h"
#include "resultfile/protocol_card.h"
#include "resultfile/result_file_model.h"
#include "run/device_run_parameters.h"
#include "run/run_own_file.h"
#include "run/run_setup.h"
#include "run/run_start.h"
#include "run/running_result_file.h"
#include "shell/language_file.h"
#include "shell/main_state.h"
#include "shell/preferences.h"
#include "shell/text_lines.h"

namespace lumora {

std::filesystem::path LastRunFile(const std::filesystem::path& appDir, int deviceType) {
    return appDir / ("Last_RUN" + std::string(ResultExtension(deviceType)));
}

// On the 32-position instrument the count covers two channels and every repeat, so 120 with 3
// repeats gives 120 / 6 = 20 measurements. Repeats below 1 count as 1, which also prevents a
// division by zero. Other types already report whole measurements.
int LastRunMeasureCount(int deviceType, int count, int repeats) {
    if (deviceType == kDeviceType32) return count / (2 * std::max(repeats, 1));
    return count;
}

LastRunOutcome ReadLastRunFromDevice(LastRunContext& c, const LastRunHooks& h) {
    const TMainFormState& form = c.Link.MainFormState();
    const MainFormMessages& m = form.Messages;
    const int type = form.DeviceType;
    const bool plate = type != kDeviceType32;
    auto message = [&](const std::string& text) {
        if (h.Message) h.Message(text);
    };
    if (h.ClearChart) h.ClearChart();

    LinkCommandChannel channel(c.Link);
    const ReadBackResult program = ReadProgramFromDevice(channel, type);
    if (!program.Ok) {
        message("Error during read program from device!");
        return LastRunOutcome::ProgramNotRead;
    }
    const std::vector<std::string> lines = SplitLines(program.Text);
    if (h.SetCurrentProgram) h.SetCurrentProgram(lines);
    ParseProgram(program.Text, SelectedProgramInfo);

    std::string answer;
    int count = 0;
    // The plate instruments are asked through the optics target and the 32-position one through
    // the bulk target. A failed exchange and an answer that holds no number end the same way.
    if (!c.Link.SendDeviceCommand("FN", answer, plate ? kTargetOptics : kTargetBulk) || !ReadAnswerInt(answer, count)) {
        message("Error when read data from device!");
        return LastRunOutcome::CountNotRead;
    }
    // Stopping here leaves NextRunArrays and the run arrays as they were, since this function has
    // not yet touched them; the current program has already been replaced.
    if (count <= 0) {
        std::string absent = AnalysisFrameText("MeasureAbsent_str", form.LanguageFile);
        if (h.Warning) h.Warning(m.Attention_str, absent);
        return LastRunOutcome::NoMeasurements;
    }
    const int repeats = ExposureCount;
    const int measurements = LastRunMeasureCount(type, count, repeats);

    // The protocol of the run: the card copy, or the registry copy of the 32-position instrument.
    RunStartValues values;
    // The five low bits stand for the five channels, so 0x1F selects all of them. It stays in
    // force when the card gives a mask of 0 and on the 32-position instrument, whose branch reads
    // no mask.
    int channelMask = 0x1F;
    std::filesystem::path named;
    StoredProtocolGiven given;
    if (plate) {
        CardReadBack back;
        CardHooks card{h.BeginProgress, h.StepProgress, h.EndProgress, h.Error};
        ReadProtocolFromDevice(c.Link, kCardReadAll, NextRunArrays, back, ProtocolCopy(),
                               GetMessageText(std::string_view("MainForm"), "Read_DevProtocol_str", form.LanguageFile),
                               card);
        values.Comments = back.Comments;
        values.PlateBarcode = back.PlateBarcode;
        if (back.ChannelMask != 0) channelMask = back.ChannelMask;
        if (h.SetOnLineComments) h.SetOnLineComments(back.Comments);
        // Both names are trimmed, so blanks around them do not count as a difference. A mismatch
        // only warns, and the read goes on.
        const std::string operatorName = h.OperatorName ? TrimText(h.OperatorName()) : std::string();
        if (operatorName != TrimText(back.Operator) && h.Warning)
            h.Warning(m.Attention_str, AnalysisFrameText("OperatorLastRun_str", form.LanguageFile));
        // The path is taken only when the card's preferences part was read; otherwise the name
        // stays empty and the search below has just the working file to offer.
        if (!(back.UnreadParts & kCardPreferences)) named = back.RunResultPath;
        given = GivenByCard(back, NextRunArrays);
    } else {
        DeviceRunTexts texts;
        const DeviceParametersRead read =
            ReadDeviceParameters(c.Registry, c.Link.State().DeviceSerial, NextRunArrays, texts, ProtocolCopy());
        // A failed registry read may have filled some of the arrays, so they are emptied rather
        // than mixed with what was there before. The run is still rebuilt, with the given flags
        // telling the later steps that the store supplied nothing reliable.
        if (!read.Ok) NextRunArrays = ProtocolArrays{};
        if (!read.Problem.empty() && h.Error) h.Error(m.Error_str, NotReadText(form.LanguageFile) + " " + read.Problem);
        values.Comments = texts.Comments;
        if (h.SetOnLineComments) h.SetOnLineComments(texts.Comments);
        named = texts.RunResultPath;
        given = GivenByRegistry(read.Ok);
    }
    // The next run's protocol is now the last run's: the records entered for the one it
    // replaced are not its.
    NextRunMedicInfo.clear();
    // What the stored protocol does not keep (the date, the analysis kind, the standards'
    // concentrations, whole names, the patient records, the additional-standards file) comes
    // from the run's own file where it is on this computer: the file the store names, or this
    // instrument's working file.
    const std::optional<RunOwnFile> own =
        FindRunOwnFile({{named, true}, {WorkingResultFile(c.AppDir, c.Link.State().DeviceSerial, type), false}}, type,
                       c.Link.State().DeviceSerial, NextRunArrays, given);
    // Both stay empty when no own file is found, and they are passed to the header that way.
    std::string date, standards;
    if (own) {
        // The file's barcode and comments replace those from the store, while the given flags and
        // NextRunArrays go in together so that the file can fill what the store lacked.
        const RunFileTexts texts = TakeRunFromOwnFile(own->Content, given, NextRunArrays, form.TubeCount);
        values.PlateBarcode = texts.PlateBarcode;
        values.Comments = texts.Comments;
        date = own->Content.Header.Date;
        standards = own->Content.AdditionalStandards;
        // The patient records of the run's samples; none without its file, never those of a
        // run opened before.
        values.SampleInfo = own->Content.SampleInfo;
    } else if (ProtocolHasStandards(NextRunArrays, form.TubeCount) && h.Warning) {
        h.Warning(m.Attention_str, AnalysisFrameText("StandardsNotKnown_str", form.LanguageFile));
    }
    values.ChannelMask = channelMask;

    // The arrays must have their size before ReadMeasurements runs, because that hook fills them;
    // their size comes from the count answered by the instrument.
    if (!PrepareRunArrays(c.Run, form.TubeCount, repeats, measurements, channelMask, Optics().OpticalChannelTable.Exposure)) {
        if (h.Error) h.Error(m.Error_str, "Error when creating the array Fluor[]");
        return LastRunOutcome::ArraysNotMade;
    }
    // Without the hook the number of lines is 0, and the file then gets a header and a checksum
    // line but no measurements.
    const int read = h.ReadMeasurements ? h.ReadMeasurements(SelectedProgramInfo.Name) : 0;

    // A file of its own: the run's working file and its finishing step stay the run's.
    const std::filesystem::path file = LastRunFile(c.AppDir, type);
    RunningResultFile writer;
    writer.SetWorkingFile(file);
    const std::string header = RunStartHeader(c.Link, values, h.OperatorName ? h.OperatorName() : std::string(), lines,
                                              standards, c.Now, date);
    bool written = writer.WriteRunFileHeader(header, {});
    if (written && read > 0) {
        std::lock_guard lock(c.Run.RunArraysLock);
        written = writer.AppendMeasurementLines({}, c.Run.Arrays, 0, read);
    }
    if (written) {
        try {
            // The checksum line goes in last, after every measurement line. An exception here
            // counts as a failed write, so a file without its checksum line is not opened.
            AppendHashLine(file);
        } catch (const std::exception&) {
            written = false;
        }
    }
    if (!written) {
        if (h.Error) h.Error(m.Error_str, m.CreateFileResult_str + " " + file.string());
        return LastRunOutcome::WriteFailed;
    }
    if (h.Open) h.Open(file);
    return LastRunOutcome::Opened;
}

}  // namespace lumora
