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

bool FinishRunResultFile(bool ask, InstrumentLink& link, RunningResultFile& resultFile, platform::Registry& registry,
                         const std::filesystem::path& appDir, const FinishRunHooks& hooks) {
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
    if (changed == 0) return false;
    if (ask && hooks.Ask && !hooks.Ask(m.RewriteProtocol_str)) return false;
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
    std::filesystem::path path = RunResultPath;
    const std::filesystem::path fallback = FallbackResultPath(appDir, ext);
    const RunningResultFile::Rewrite rewrite = resultFile.RewriteHeader(header, path, fallback);
    if (!rewrite.Rewritten) return false;
    if (!rewrite.Copied) {
        // Neither the chosen file nor the fallback took the copy: the user learns where the run
        // is kept.
        if (hooks.Error) {
            hooks.Error(m.Error_str, m.CreateFileResult_str + "\r\n" + RunResultPath.string() + "\r\n" + fallback.string() +
                                         "\r\n" + m.NoCopyResult_str + "\r\n" + resultFile.WorkingFile().string());
        }
    } else if (rewrite.FellBack) {
        RunResultPath = path;
        if (hooks.Warning)
            hooks.Warning(m.Attention_str, m.CreateFileResult_str + "\r\n" + m.NewFileResult_str + " " + path.string());
    }
    return true;
}

}  // namespace lumora
