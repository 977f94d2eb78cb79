/*
 * Carries a thermal program between its text lines and the instrument, and can rewrite its
 * measuring block. CheckGradientType only judges the lines; BootCodeProgram strips and sends them;
 * ReadProgramFromDevice goes the other way, asking for header, blocks and levels and building
 * lines of the same format. MakeDtNormProgram works on text alone: ProgramBlocks indexes the lines
 * by position, and a new text is joined around the first block that fits. It sends nothing, so its
 * result takes effect only when that text is uploaded.
 */
#include "programs/program_device.h"

#include <algorithm>
#include <optional>

#include "device/command_set.h"
#include "programs/program_drawing.h"
#include "programs/program_file.h"
#include "programs/program_line.h"
#include "programs/program_text.h"
#include "programs/programs_messages.h"
#include "shell/text_lines.h"

namespace lumora {

bool DtNormApplied = false;

namespace {

bool Contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

bool AnyContains(const std::vector<std::string>& lines, std::string_view part) {
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return Contains(l, part); });
}

// The gradient type is the third number of the XPRG line; a shorter header counts as type 0, which
// the callers treat as no type given.
int GradientTypeOf(const std::string& header) {
    const auto n = ProgramLineNumbers(header, 3);
    return n.size() > 2 ? n[2] : 0;
}

// Whole numbers at the start of an instrument answer, read one after another like "%d %d".
std::vector<int> AnswerNumbers(const std::string& answer) { return ProgramLineNumbers("_ " + answer, 8); }

bool SendThermal(DeviceCommandChannel& channel, int deviceType, const std::string& command, std::string& answer) {
    const DeviceCommand addressed = ThermalCommand(deviceType, command);
    return channel.SendDeviceCommand(addressed.text, answer, addressed.target);
}

// The text is trimmed first, so a line of blanks or a "0" with blanks around it is dropped too.
bool IsNeverSent(const std::string& line) {
    const std::string trimmed = TrimText(line);
    return trimmed.empty() || trimmed == "0";
}

}  // namespace

int CheckGradientType(int deviceType, int blockType, const std::vector<std::string>& program) {
    // Without an XPRG line in front there is no type to judge, and the program passes.
    if (program.empty() || !Contains(program.front(), "XPRG")) return 0;
    const int g = GradientTypeOf(program.front());
    if (g == 0) return AnyContains(program, "XTCH") ? 2 : 0;
    auto fits = [g](std::initializer_list<int> types) {
        return std::find(types.begin(), types.end(), g) != types.end() ? 0 : 1;
    };
    switch (deviceType) {
        case 0:
            switch (blockType) {
                case 0: return fits({1, 2, 3});
                case 1: return fits({1, 4});
                case 2: return fits({4});
                // For other block types the fit cannot be decided here: a type from 1 to 4 leads
                // to the question, anything else to a refusal.
                default: return g >= 1 && g <= 4 ? 2 : 1;
            }
        case 2: return fits({5});
        case 3: return fits({6});
        default: return 1;
    }
}

UploadResult BootCodeProgram(DeviceCommandChannel& channel, int deviceType, std::vector<std::string>& program,
                             int idLang, const std::string& bootCodeText, const UploadProgress& progress) {
    // This changes the caller's vector, and it comes before Begin so that the progress range
    // equals the number of lines to send.
    program.erase(std::remove_if(program.begin(), program.end(), IsNeverSent), program.end());
    if (progress.Begin)
        progress.Begin(idLang == 0 ? std::string(kBootCodeProgramMessage.BuiltIn) : bootCodeText,
                       static_cast<int>(program.size()));

    UploadResult result;
    bool gradientRefused = false;
    if (!program.empty() && Contains(program.front(), "XPRG")) {
        const int g = GradientTypeOf(program.front());
        const bool hasGradientColumns = AnyContains(program, "XTCH");
        if (g != 0) {
            // This check knows no block type and is coarser than CheckGradientType: on device type
            // 0 it lets types 1 to 4 through and refuses 5. Type 0 skips it entirely, even with
            // XTCH lines present.
            gradientRefused = ((deviceType == 0 || deviceType == 1) && g > 4) ||
                              (deviceType == 2 && (g != 5 || hasGradientColumns)) || (deviceType == 3 && g != 6) ||
                              (deviceType == 4 && hasGradientColumns);
        }
    }

    // An empty program sends nothing and ends as a general upload error, not as a gradient error.
    bool accepted = !program.empty() && !gradientRefused;
    for (std::size_t i = 0; accepted && i < program.size(); ++i) {
        if (progress.Step) progress.Step();
        std::string line = program[i];
        std::string answer;
        if (deviceType == kDeviceType32) {
            const std::string name = ProgramLineSecondWord(line);
            // Only the copy being sent is shortened; the program keeps the full name. "XSAV
            // ABCDEFGHIJKLMNOP" goes out as "XSAV ABCDEFGHIJKLMN", while a name of 14 characters
            // is left as it is.
            if (line.rfind("XSAV ", 0) == 0 && name.size() >= 15) line = "XSAV " + name.substr(0, 14);
        }
        const bool sent = SendThermal(channel, deviceType, line, answer);
        const bool zero = !answer.empty() && answer[0] == '0';
        // A line is accepted when the answer starts with "0"; outside kDeviceType32 an answer
        // containing XTCH counts as well. Anything else ends the loop through its condition.
        accepted = sent && (zero || (deviceType != kDeviceType32 && Contains(answer, "XTCH")));
    }

    result.Ok = accepted;
    if (!accepted) {
        result.GradientError = gradientRefused;
        if (gradientRefused)
            result.Message = idLang == 0 ? "Неправильно выбран тип температурного градиента по термоблоку!"
                                         : "Incorrect type of temperature gradient!";
        else
            result.Message =
                idLang == 0 ? "Ошибка при загрузке программы в прибор!" : "Error when boot the code of the program!";
    }
    // Reached after success, refusal and failure alike, so a progress display opened by Begin gets
    // its End.
    if (progress.End) progress.End();
    return result;
}

ReadBackResult ReadProgramFromDevice(DeviceCommandChannel& channel, int deviceType) {
    ReadBackResult result;
    std::vector<std::string> lines;
    std::string answer;
    bool failed = !SendThermal(channel, deviceType, "XGP", answer) || Contains(answer, "-1") || Contains(answer, "?");
    const auto header = failed ? std::vector<int>() : AnswerNumbers(answer);
    // Five numbers are needed because the third is the block count and the fifth the gradient
    // type, which goes third on the XPRG line, where GradientTypeOf looks for it.
    failed = failed || header.size() < 5;
    if (!failed) {
        lines.push_back("XPRG " + std::to_string(header[0]) + " " + std::to_string(header[1]) + " " +
                        std::to_string(header[4]));
        const int blocks = header[2];
        // Not reset for each block: after a first block of one level, the second block starts at
        // "XGL 1". Resetting it would read the first block's levels again.
        int level = 0;
        for (int b = 0; b < blocks && !failed; ++b) {
            failed = !SendThermal(channel, deviceType, "XGB " + std::to_string(b), answer) || Contains(answer, "-1");
            const auto block = failed ? std::vector<int>() : AnswerNumbers(answer);
            failed = failed || block.size() < 3;
            if (failed) break;
            const int cycles = block[0], kind = block[1], levels = block[2];
            for (int i = 0; i < levels && !failed; ++i, ++level) {
                // Only a leading "-1" means failure here, unlike in the block answer, because a
                // level may hold a negative temperature step further on. Negative values in the
                // first two fields, temperature and time, are refused below.
                failed = !SendThermal(channel, deviceType, "XGL " + std::to_string(level), answer) ||
                         answer.rfind("-1", 0) == 0;
                const auto n = failed ? std::vector<int>() : AnswerNumbers(answer);
                failed = failed || n.size() < 6 || n[0] < 0 || n[1] < 0;
                if (!failed) {
                    std::string line = "XLEV";
                    for (int k = 0; k < 6; ++k) line += " " + std::to_string(n[static_cast<std::size_t>(k)]);
                    lines.push_back(line);
                }
            }
            if (failed) break;
            // The terminator comes after the levels because a block's last line says how the block
            // ends. A cycle count is written only for cycle blocks.
            if (kind == kDeviceBlockCycle) lines.push_back("XCYC " + std::to_string(cycles));
            else if (kind == kDeviceBlockPause) lines.push_back("XPAU");
            else if (kind == kDeviceBlockHold) lines.push_back("XHLD");
            else failed = true;
        }
        // A name that cannot be read leaves the program without its XSAV line; the levels
        // and blocks read are the program all the same.
        if (SendThermal(channel, deviceType, "XGN", answer)) lines.push_back("XSAV " + answer);
    }
    if (failed) {
        result.Message = "Ошибка при чтении программы из прибора!";
        return result;
    }
    result.Ok = true;
    result.Text = JoinLinesCrLf(lines);
    return result;
}

void MirrorMarkedLevel(DeviceCommandChannel& channel, double displayVersion, const std::string& displayRow) {
    if (displayVersion >= 1.3) return;
    std::string answer;
    // The result and the answer are ignored, so a display that does not respond stops nothing.
    for (const auto& command : LevelMarkDisplayCommands(displayRow)) channel.SendDeviceCommand(command, answer, kTargetDisplay);
}

const char* DtNormDeclineKey(DtNormDecline reason) {
    switch (reason) {
        case DtNormDecline::None: return "";
        case DtNormDecline::NoMeasuringBlock: return "DtNormNoBlock_str";
        case DtNormDecline::AlreadyNormalised: return "DtNormAlready_str";
        case DtNormDecline::NotAProgram: return "DtNormNotProgram_str";
        case DtNormDecline::TooManyLevels: return "DtNormManyLevels_str";
        case DtNormDecline::StepsWouldRestart: return "DtNormSteps_str";
    }
    return "";
}

namespace {

// Holds positions in the line vector, not copies of the lines, so they are valid only while that
// vector keeps its order and length.
struct LevelLines {
    std::optional<std::size_t> Gradient;  // its XTCH line
    std::size_t Line = 0;
    std::vector<int> Fields;  // temperature, time, temperature step, time step, gradient, measure
};

struct BlockLines {
    std::size_t First = 0;       // first line of the block (an XTCH or XLEV line)
    std::size_t Terminator = 0;  // its XCYC, XHLD or XPAU line
    std::vector<LevelLines> Levels;
};

// The first and last lines are left out, since they belong to no block. An XTCH line is held until
// the next XLEV takes it and is then cleared, so it marks one level only. For XPRG, XTCH, XLEV,
// XLEV, XCYC, XSAV the block has First 1 and Terminator 4, and only its first level has a
// Gradient, 1.
std::vector<BlockLines> ProgramBlocks(const std::vector<std::string>& lines) {
    std::vector<BlockLines> blocks;
    BlockLines block;
    std::optional<std::size_t> gradient;
    bool open = false;
    for (std::size_t i = 1; i + 1 < lines.size(); ++i) {
        const std::string keyword = ProgramLineKeyword(lines[i]);
        if (!open) {
            block = BlockLines{i, 0, {}};
            open = true;
        }
        if (keyword == "XTCH") {
            gradient = i;
        } else if (keyword == "XLEV") {
            block.Levels.push_back(LevelLines{gradient, i, ProgramLineNumbers(lines[i], 6)});
            gradient.reset();
        } else {
            block.Terminator = i;
            blocks.push_back(std::move(block));
            open = false;
        }
    }
    return blocks;
}

std::string LevelLine(const std::vector<int>& f) {
    std::string line = "XLEV";
    for (int v : f) line += " " + std::to_string(v);
    return line;
}

}  // namespace

DtNormResult MakeDtNormProgram(const std::string& program) {
    DtNormResult result;
    auto decline = [&](DtNormDecline reason) {
        result.Reason = reason;
        return result;
    };
    std::vector<std::string> lines = ProgramTextLines(program);
    lines.erase(std::remove_if(lines.begin(), lines.end(), IsNeverSent), lines.end());
    // This must come before the blocks are used: the code below reads Fields[5] and levels.back()
    // without checks of its own and relies on well-formed lines.
    if (FindBadProgramLine(lines)) return decline(DtNormDecline::NotAProgram);

    const auto blocks = ProgramBlocks(lines);
    // All blocks are searched before any is changed, so a program that was already rewritten is
    // not rewritten again.
    for (const auto& block : blocks)
        for (const auto& level : block.Levels)
            if (level.Fields[5] == kMeasureDtNorm) return decline(DtNormDecline::AlreadyNormalised);

    for (const auto& block : blocks) {
        const std::string& terminator = lines[block.Terminator];
        if (ProgramLineKeyword(terminator) != "XCYC") continue;
        const int cycles = ProgramLineNumbers(terminator, 1).at(0);
        const auto& levels = block.Levels;
        const bool measures =
            std::any_of(levels.begin(), levels.end(), [](const LevelLines& l) { return l.Fields[5] != 0; });
        // A melting block measures at its last level with flag 2; its steps are no cycles.
        const bool melting = levels.back().Fields[5] == kMeasureMelting;
        // An unsuitable block is only skipped, and a later one may still fit; the declines further
        // down end the search.
        if (levels.size() < 2 || cycles <= 1 || !measures || melting) continue;

        // The comparison is strict, so the earliest of several equally hot levels is taken.
        std::size_t hottest = 0;
        for (std::size_t i = 1; i < levels.size(); ++i)
            if (levels[i].Fields[0] > levels[hottest].Fields[0]) hottest = i;
        // The first measuring level counts. The loop needs no bound because the measures test
        // above guarantees a level with a non-zero flag.
        std::size_t measured = 0;
        while (levels[measured].Fields[5] == 0) ++measured;
        if (hottest == measured) continue;
        if (levels.size() > 10) return decline(DtNormDecline::TooManyLevels);

        // Temperature, steps and gradient stay those of the hottest level; only time and measure
        // flag change. Fields 95 10 0 0 0 0 and a measured level 60 30 0 0 0 1 give 95 30 0 0 0 3.
        std::vector<int> normalised = levels[hottest].Fields;
        normalised[1] = levels[measured].Fields[1];
        normalised[5] = kMeasureDtNorm;

        std::vector<std::string> out;
        if (cycles > 10) {
            // Splitting makes two blocks, and steps that build up from cycle to cycle would begin
            // anew in the second one.
            const bool steps = std::any_of(levels.begin(), levels.end(), [](const LevelLines& l) {
                return l.Fields[2] != 0 || l.Fields[3] != 0;
            });
            if (steps) return decline(DtNormDecline::StepsWouldRestart);
            // With 45 cycles, the lines XPRG, A, B, XCYC 45, XSAV become XPRG, A', B, XCYC 10, A,
            // B, XCYC 35, XSAV, where A' is the normalised level. The total stays 45, and since
            // cycles is above 10 the second block has at least one.
            out.assign(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(block.First));
            for (std::size_t i = 0; i < levels.size(); ++i) {
                // The copy needs its own XTCH line in front of each gradient level; the original
                // block brings its lines along in the range inserted below.
                if (levels[i].Gradient) out.push_back(lines[*levels[i].Gradient]);
                out.push_back(LevelLine(i == hottest ? normalised : levels[i].Fields));
            }
            out.push_back("XCYC 10");
            out.insert(out.end(), lines.begin() + static_cast<std::ptrdiff_t>(block.First),
                       lines.begin() + static_cast<std::ptrdiff_t>(block.Terminator));
            out.push_back("XCYC " + std::to_string(cycles - 10));
            out.insert(out.end(), lines.begin() + static_cast<std::ptrdiff_t>(block.Terminator) + 1, lines.end());
        } else {
            out = lines;
            // With ten cycles or fewer the whole block is normalised, so one line is replaced in
            // place and no positions shift.
            out[levels[hottest].Line] = LevelLine(normalised);
        }
        result.Changed = true;
        result.Text = JoinLinesCrLf(out);
        return result;
    }
    return decline(DtNormDecline::NoMeasuringBlock);
}

}  // namespace lumora
