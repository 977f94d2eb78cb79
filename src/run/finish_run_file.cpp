#include "run/finish_run_file.h"

#include "device/command_set.h"
#include "protocol/run_arrays.h"
#include "resultfile/load_procedure.h"
#include "resultfile/protocol_card.h"
#include "resultfile/result_file_model.h"
#include "run/device_run_parameters.h"
#include "run/result_naming.h"
#include "shell/date_time_text.h"
#include "shell/language_file.h"
#include "shell/preferences.h"

namespace lumora {

namespace {

// "<lead> <file> (<lines it holds> / <lines of the run>)" and the reason its last write failed.
std::string CutFileText(const RunningResultFile& resultFile, const MainFormMessages& m, const std::filesystem::path& file) {
    std::string text = m.ResultCut_str + " " + file.string() + " (" + std::to_string(std::max(0, resultFile.LinesIn(file))) +
                       " / " + std::to_string(resultFile.LinesWritten()) + ")";
    const std::string why = resultFile.Failure(file);
    if (!why.empty()) text += "\r\n" + why;
    return text;
}

}  // namespace

void KeepWholeRun(RunningResultFile& resultFile, const std::filesystem::path& appDir, const std::string& ext,
                  const MainFormMessages& m, const FinishRunHooks& hooks) {
    if (!resultFile.Begun() || resultFile.Ended()) return;
    resultFile.MarkEnded();
    if (resultFile.HoldsWholeRun(RunResultPath)) return;
    const std::filesystem::path chosen = RunResultPath;
    const std::string chosenCut = chosen.empty() ? std::string() : CutFileText(resultFile, m, chosen) + "\r\n";
    // Taken before the fallback copy is tried: the writer then follows the fallback file, and
    // knows the chosen file's lines no more.
    const int chosenLines = resultFile.LinesIn(chosen);
    // The chosen file lacks part of the run: the whole run goes to the program folder's
    // fallback copy, which becomes the run's file.
    // It shows under its name only whole: an end at any moment leaves none or the whole run.
    std::string fallbackFailure;
    const std::filesystem::path fallback = MakeFallbackResultFile(
        appDir, ext, [&](const std::filesystem::path& file) { return resultFile.WriteWholeRunAsNewFile(file); },
        &fallbackFailure);
    if (!fallback.empty()) {
        RunResultPath = fallback;
        if (hooks.Warning)
            hooks.Warning(m.Attention_str, m.CreateFileResult_str + "\r\n" + chosenCut + m.NewFileResult_str + " " + fallback.string());
        return;
    }
    std::error_code ec;
    const std::filesystem::path working = resultFile.WorkingFile();
    const bool workingWhole = resultFile.HoldsWholeRun(working);
    if (workingWhole || resultFile.LinesIn(working) > chosenLines) {
        // The working file holds the most of the run: it is moved out of the way of the next
        // start (which writes its working file under the instrument's name), under the run's
        // own name beside it, and the user is told where it is.
        std::filesystem::path where = working;
        const std::filesystem::path kept =
            ClaimFreeResultPath(working.parent_path() / (chosen.empty() ? working.filename() : chosen.filename()));
        if (!kept.empty()) {
            if (resultFile.MoveWorkingFile(kept)) where = kept;
            else std::filesystem::remove(kept, ec);
        }
        if (where == working) resultFile.KeepWorkingFile();
        RunResultPath = where;
    }
    if (!hooks.Error) return;
    if (workingWhole) {
        hooks.Error(m.Error_str, m.CreateFileResult_str + "\r\n" + chosenCut + fallbackFailure + "\r\n" + m.NoCopyResult_str +
                                     "\r\n" + RunResultPath.string());
    } else {
        // No file holds the whole run.
        std::string text = m.NoWholeCopy_str + "\r\n" + chosenCut + CutFileText(resultFile, m, resultFile.WorkingFile());
        hooks.Error(m.Error_str, text);
    }
}

bool FinishRunResultFile(bool ask, InstrumentLink& link, RunningResultFile& resultFile, platform::Registry& registry,
                         const std::filesystem::path& appDir, const FinishRunHooks& hooks) {
    // A run whose file was settled already (finished at its stop, the window closed after it)
    // is not written again.
    if (resultFile.Ended()) return false;
    const TMainFormState& form = link.MainFormState();
    const MainFormMessages& m = form.Messages;
    const int type = form.DeviceType;
    const std::string ext(ResultExtension(type));
    RunStartValues& v = RunStart();
    if (hooks.SaveProtocolToArrays) hooks.SaveProtocolToArrays();
    const std::string comments = hooks.OnLineComments ? hooks.OnLineComments() : v.Comments;
    if (hooks.SetComments) hooks.SetComments(comments);
    const int changed =
        CompareProtocolCopy(kCardHeader | kCardSamples | 0x10, comments, NextRunArrays, form.TubeCount, ProtocolCopy());
    bool rewritten = false;
    if (changed != 0 && (!ask || !hooks.Ask || hooks.Ask(m.RewriteProtocol_str))) {
        v.Comments = comments;
        const std::time_t t = std::time(nullptr);
        std::tm now{};
        localtime_r(&t, &now);
        const std::string operatorName = hooks.OperatorName ? hooks.OperatorName() : std::string();
        if (type == kDeviceType32) {
            DeviceRunTexts texts{operatorName, comments, RunResultPath.string()};
            WriteDeviceParameters(registry, link.State().DeviceSerial, NextRunArrays, texts, false, ProtocolCopy());
        } else {
            CardRunInfo info;
            info.ProgramVersion = BuildProgramVersion();
            info.WrittenAt = FormatDateTimeText("d_mm_yyyy,h:nn:ss", now);
            info.Operator = operatorName;
            info.Comments = comments;
            info.Program = RunProgramLines;
            info.ChannelMask = v.ChannelMask;
            info.RunResultPath = RunResultPath.string();
            info.PlateBarcode = v.PlateBarcode;
            CardHooks card;
            card.ShowError = hooks.Error;
            WriteProtocolToDevice(link, changed, info, NextRunArrays, ProtocolCopy(),
                                  GetMessageText(std::string_view("MainForm"), "Write_DevProtocol_str", form.LanguageFile), card);
        }
        const std::string header =
            RunStartHeader(link, v, operatorName, hooks.RunProgram ? hooks.RunProgram() : RunProgramLines,
                           hooks.ProtocolFileName ? hooks.ProtocolFileName() : std::string(), now);
        rewritten = resultFile.RewriteHeader(header, RunResultPath);
    } else {
        // Both files stay as they are where they hold the whole run; one that lacks lines is
        // tried once more.
        resultFile.WriteOutstanding(RunResultPath);
    }
    KeepWholeRun(resultFile, appDir, ext, m, hooks);
    return rewritten;
}

}  // namespace lumora
