/*
 * Builds the result lines from the analysis frame and writes them out as one file. ExportTextLines
 * walks the used tubes, sets the well, sample, test and tube type, and takes the last field from
 * ResultPartOld or ResultPartNew, depending on the format switch and the analysis type. run.Frame
 * must be set before the call.
 */
#include "export/export_text.h"

#include "interpretation/print_format.h"
#include "platform/codepage.h"
#include "platform/file_io.h"
#include "resultfile/result_file_text.h"
#include "shell/number_format.h"
#include "shell/text_lines.h"
#include "testdefs/test_kinds.h"

namespace lumora {

namespace {

const NumberSeparators kDot{".", ""};

std::string ResultPartNew(const ExportRun& run, int tube) {
    const AnalysisFrameData& f = *run.Frame;
    const std::size_t t = static_cast<std::size_t>(tube);
    switch (run.CurrentAnalysis) {
        case 0:
        case 1:
        case 2:
        case 6: {
            std::string part;
            for (int c = 0; c < 5; ++c) {
                // A Ct that is not above 0 prints as " 0.0", which keeps the four-character width
                // of the other values.
                const double ct = f.CtValue[static_cast<std::size_t>(f.Cell(c, tube))];
                part += (ct > 0.0 ? PrintFixed(ct, 4, 1) : std::string(" 0.0")) + " \t";
            }
            return part;
        }
        case 4: return FixedText(f.GmiContent[t], 4, 1, kDot);
        case 5: {
            std::string part;
            const std::string& signs = f.McGenotype[t];
            // At most two signs are read, each adding its name: "+-" gives the first mutation name
            // followed directly by the second.
            for (std::size_t k = 0; k < 2 && k < signs.size(); ++k) {
                if (signs[k] == '+') part += f.MutationName[0];
                else if (signs[k] == '-') part += f.MutationName[1];
                else if (signs[k] == '?') part += "?";
            }
            return part;
        }
        case 7:
        case 9:
        case 17: return f.McGenotype[t];
        case 8: return " ";
        // A line break inside the field would split the tube's line in two.
        case 10: return run.Records ? ReplaceAll(run.Records->TubeResults[t].Text1, "\r\n", ";") : std::string();
        default: return {};
    }
}

std::string ResultPartOld(const ExportRun& run, int tube) {
    const AnalysisFrameData& f = *run.Frame;
    std::string part = " \t";
    if (run.CurrentAnalysis == 2) {
        const double target = f.ConcValue[static_cast<std::size_t>(f.Cell(run.Channels.Target, tube))];
        const double control = f.ConcValue[static_cast<std::size_t>(f.Cell(run.Channels.Control, tube))];
        // Only a tube with bit 1 or bit 5 in its channel mask (0x22) can come out as "Inv(?)", and
        // only when neither concentration is above 0. Without those bits the same values give
        // "Neg(-)".
        const bool controlled = (f.TubeChannelMask[static_cast<std::size_t>(tube)] & 0x22) != 0;
        if (controlled && !(target > 0.0) && !(control > 0.0)) return part + "Inv(?)";
        return part + (target > 0.0 ? "Pos(+)" : "Neg(-)");
    }
    const double conc = f.ConcValue[static_cast<std::size_t>(f.Cell(0, tube))];
    // Written as a negated comparison, the test also catches not-a-number.
    if (!(conc > 0.0)) return part + " ";
    // From 1 up the value has no decimals, below 1 it has ten, so small concentrations do not
    // shrink to 0.
    return part + FixedText(conc, 12, conc >= 1.0 ? 0 : 10, kDot);
}

}  // namespace

std::vector<std::string> ExportTextLines(const ExportRun& run, bool oldFormat) {
    const AnalysisFrameData& f = *run.Frame;
    std::vector<std::string> lines;
    lines.push_back(run.DeviceSerial + " " + f.ProtocolNumber);
    const bool old = oldFormat && run.CurrentAnalysis >= 0 && run.CurrentAnalysis <= 2;
    // The standards' concentrations carry the user's decimal separator; the result part always
    // carries ".".
    const std::string separator = CurrentNumberSeparators().Decimal;
    for (int tube = 0; tube < run.TubeCount() && tube < kMaxTubes; ++tube) {
        const std::size_t t = static_cast<std::size_t>(tube);
        if (f.TubeUsed[t] == 0) continue;
        const int test = f.TubeTest[t];
        const bool valid = run.ValidTest(test);
        std::string line = WellName(tube, run.Plate) + "\t" + f.TubeName[t] + "\t";
        std::string testName = " ";
        if (valid) {
            const TEST_INFO& info = run.Test(test);
            testName = info.Name_Test;
            // The low byte of the tube code picks a line of Names_Biocenose, counted from 1: code
            // 3 takes index 2, and code 0 keeps the test's own name.
            const int code = f.TubeCode[t] & 0xFF;
            if (run.CurrentAnalysis == 10 && info.Type_Analysis == TestKind::Biocenose && code > 0)
                testName = GetTrimmedLine(info.Names_Biocenose, code - 1);
        }
        line += testName + "\t" + std::to_string(f.TubeUsed[t]) + "\t";
        if (!old && run.CurrentAnalysis > 2) {
            for (int c = 0; c < 5; ++c) {
                // Concentrations are written only for tubes of type 1 with a valid test. Other
                // tubes get a blank in each of the five fields, so the result stays in the same
                // column on every line.
                const bool standard = f.TubeUsed[t] == 1 && valid;
                line += (standard ? FormatGeneral(f.TubeConc[static_cast<std::size_t>(c * kMaxTubes + tube)], 12, 0, separator)
                                  : std::string(" ")) +
                        "\t";
            }
        }
        // The replacement covers the whole result part, so a comma in a genotype or a record's
        // text becomes a point too.
        line += ReplaceAll(old ? ResultPartOld(run, tube) : ResultPartNew(run, tube), ",", ".");
        lines.push_back(std::move(line));
    }
    return lines;
}

void WriteExportText(const std::filesystem::path& file, const ExportRun& run, bool oldFormat) {
    std::string text;
    for (const std::string& line : ExportTextLines(run, oldFormat)) text += line + "\r\n";
    platform::WriteFileAtomically(file, platform::ToCp1251(text));
}

}  // namespace lumora
