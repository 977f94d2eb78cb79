// Device, channel-mask and crosstalk sections, the calibration file and the channel check.
#include <algorithm>
#include <fstream>

#include "resultfile/device_sections.h"
#include "platform/file_io.h"
#include "resultfile/family_lines.h"

namespace lumora {

bool ReadCalibrationFile(const std::filesystem::path& file, std::vector<double>& table) {
    if (!platform::IsRegularFile(file)) return false;
    std::ifstream in(file, std::ios::binary);
    if (!in) return false;
    std::string line;
    int dataLines = 0;
    // std::getline stands last in the condition, so no further line is taken once a limit is
    // reached. Blank lines and lines with ";" use up reads but not dataLines.
    for (int reads = 0; reads < 1000 && dataLines < 32 && std::getline(in, line); ++reads) {
        const std::string_view trimmed = TrimView(line);
        if (trimmed.empty() || trimmed.find(';') != std::string_view::npos) continue;
        std::string_view rest = trimmed;
        for (int k = 0; k < 12; ++k) {
            double v = 0.0;
            // Text that is no number ends the values of this line only. The line still counts as a
            // data line, so the lines after it keep their places in the table.
            if (!ScanDouble(rest, v)) break;
            const std::size_t entry = static_cast<std::size_t>(dataLines * 12 + k);
            if (entry < table.size()) table[entry] = v;
        }
        ++dataLines;
    }
    return true;
}

// Only a line without a name is refused. A channel or coefficient that cannot be read keeps the
// default of the new entry.
bool AddSpectralLine(SpectralTableList& table, std::string_view line) {
    std::string_view rest = line;
    std::string_view name;
    if (!ScanWord(rest, name)) return false;
    CORRELATION_CROSSTALK entry;
    entry.Name = sections::ReadContext::Text(name);
    int channel = 0;
    // The number is scanned from a copy and the field is dropped separately, so an unreadable
    // field does not shift the ones after it.
    std::string_view probe = rest;
    if (ScanInt(probe, channel)) entry.Channel = channel;
    RemoveWord(rest, 39);
    for (auto& coefficient : entry.Coefficients) {
        probe = rest;
        double v = 0.0;
        if (ScanDouble(probe, v)) coefficient = v;
        RemoveWord(rest, 39);
    }
    table.push_back(std::move(entry));
    return true;
}

void ApplyUnequalLine(SpectralTableList& table, std::string_view line) {
    std::string_view rest = line;
    std::string_view name;
    int channel = 0;
    double factor = 0.0;
    int level = 0;
    if (!ScanWord(rest, name) || !ScanInt(rest, channel)) return;
    // The fields are read in order, so the level is looked for only when the factor was found. A
    // factor or level that is missing stays 0 and gets its default below.
    if (ScanDouble(rest, factor)) ScanInt(rest, level);
    const std::string dye = sections::ReadContext::Text(name);
    for (auto& entry : table) {
        if (entry.Name == dye && entry.Channel == channel) {
            entry.Factor = factor == 0.0 ? 1.0 : factor;
            entry.Level = level == 0 ? 2000 : level;
            return;
        }
    }
}

namespace sections {

// Warns of channels that at least one tube uses but whose bit is not set in FluorDeviceMask. With
// a mask of 5 channels 0 and 2 are present, so a tube using channel 1 puts that channel's dye name
// into the message. The tubes' channel masks must have been read before, or no channel counts as
// used.
void CheckDeviceChannels(ReadContext& ctx) {
    const ResultTubes& tubes = ctx.Content().Tubes;
    const int mask = ctx.Content().Device.FluorDeviceMask;
    std::string names;
    for (int c = 0; c < kResultChannels; ++c) {
        bool used = false;
        for (int t = 0; t < ctx.Tubes() && !used; ++t) used = ChannelNibble(tubes.ChannelMask[static_cast<std::size_t>(t)], c) != 0;
        if (!used || (mask & (1 << c))) continue;
        if (!names.empty()) names += ',';
        names += ChannelDyeName(c);
    }
    if (names.empty()) return;
    ctx.out.ChannelWarningShown = true;
    ctx.Message({ResultLoadMessage::Kind::DeviceChannelsMissing, names, ctx.Content().Device.Serial, 0});
}

std::size_t ReadDevice(ReadContext& ctx, std::size_t i) {
    // In template mode only the heading is stepped over and the device content stays as it was.
    if (ctx.Template()) return i + 1;
    ResultDevice& d = ctx.Content().Device;
    d.HasDeviceSection = true;
    std::string serial(TrimView(WordAt(ctx.Line(i), 2).substr(0, 599)));
    if (!serial.empty() && serial.find('$') == std::string::npos) {
        // Drops the first and last characters, which are the brackets the writer puts round the
        // serial: "(SN_1)" gives "SN_1". A word of one or two characters gives an empty serial
        // instead of a range error.
        serial = std::string(TrimView(std::string_view(serial).substr(1, serial.size() >= 2 ? serial.size() - 2 : 0)));
        d.Serial = ReadContext::Text(serial);
    } else {
        d.Serial = "...";
    }
    const int n = ctx.Tubes();
    const bool view = ctx.ViewCalibrationData();
    if (ctx.options.CalCoefFromFile && view && !ctx.options.CalibrationFile.empty()) {
        std::vector<double> table(d.Calibration.size(), 1.0);
        if (ReadCalibrationFile(ctx.options.CalibrationFile, table)) {
            // The calibration file holds thousandths: 850 becomes 0.85. The values then replace
            // the coefficients of the result file, which are not read.
            for (std::size_t k = 0; k < table.size(); ++k) d.Calibration[k] = table[k] * 0.001;
            return std::min(i + 3, ctx.Size());
        }
    }
    const bool old = ctx.OldPositions32();
    const int rows = old ? 2 : kResultChannels;
    // Files before format 3.1 hold tenths, later ones hundredths, so a stored 95 means 9.5 or
    // 0.95. WriteDeviceSections multiplies by 100 to match the later form.
    const double scale = ctx.Header().FormatVersion < 3.1 ? 0.1 : 0.01;
    std::size_t j = i;
    for (int r = 0; r < rows; ++r) {
        ++j;
        if (j >= ctx.Size()) ctx.Fail(ctx.Size() - 1, "the file ends inside the calibration coefficients begun at line " + std::to_string(i + 1));
        // The old layout of 32 positions has two rows in reverse order: the first line in the file
        // fills row 1, the second row 0.
        const int row = old ? 1 - r : r;
        std::string_view rest = ctx.Line(j);
        bool bad = false;
        for (int t = 0; t < n; ++t) {
            while (!rest.empty() && rest[0] == ' ') rest.remove_prefix(1);
            std::string_view probe = rest;
            int v = 0;
            if (!ScanInt(probe, v)) v = 0;
            RemoveWord(rest, 10);
            // A stored 0, or a field that is no number, counts as 100, which is 1.0 at the scale
            // of hundredths.
            double entry = (v == 0 ? 100.0 : static_cast<double>(v)) * scale;
            d.Calibration[static_cast<std::size_t>(row * n + t)] = entry;
            // The range is checked only when the calibration data are to be viewed; otherwise the
            // value is kept as read.
            if (view && (entry <= 0.0 || entry > 100.0)) bad = true;
            if (bad) break;
        }
        if (bad) {
            // One bad entry resets the whole row, including the entries already stored from it.
            // The message gives the line number counted from 1.
            for (int t = 0; t < n; ++t) d.Calibration[static_cast<std::size_t>(row * n + t)] = 1.0;
            ctx.Message({ResultLoadMessage::Kind::CalibrationOutOfRange, {}, {}, static_cast<int>(j + 1)});
        }
    }
    return j + 1;
}

std::size_t ReadDeviceMask(ReadContext& ctx, std::size_t i) {
    if (ctx.Template()) return i + 1;
    std::string_view word = WordAt(ctx.Line(i), 1);
    int mask = 0;
    // An unreadable mask leaves the old one in place. While the mask is 0 the channel check is
    // left to ReadOptic, which builds a mask from the matrix first.
    if (ScanInt(word, mask)) ctx.Content().Device.FluorDeviceMask = mask;
    if (ctx.Content().Device.FluorDeviceMask >= 1) CheckDeviceChannels(ctx);
    return i + 1;
}

namespace {

// Hands each line that is not blank to onLine and returns the index of the line that ended the
// section, so the caller goes on with that heading. A "$" anywhere in a line ends the section, not
// only at its start. Line j is read right after the end check, so Fail must not return.
template <class OnLine>
std::size_t CrossTalkLines(ReadContext& ctx, std::size_t i, OnLine&& onLine) {
    for (std::size_t j = i + 1;; ++j) {
        if (j >= ctx.Size()) ctx.Fail(ctx.Size() - 1, "the file ends inside the section begun at line " + std::to_string(i + 1));
        const std::string_view line = TrimView(ctx.Line(j));
        if (line.empty()) continue;
        if (line.find('$') != std::string_view::npos || j > 20000) return j;
        onLine(line);
    }
}

}  // namespace

std::size_t ReadSpectral(ReadContext& ctx, std::size_t i) {
    if (ctx.Template()) return i + 1;
    ResultDevice& d = ctx.Content().Device;
    d.HasSpectral = true;
    // Cleared first, so a repeated section replaces the table instead of adding to it.
    d.SpectralTable.clear();
    return CrossTalkLines(ctx, i, [&](std::string_view line) { AddSpectralLine(d.SpectralTable, line); });
}

std::size_t ReadUnequal(ReadContext& ctx, std::size_t i) {
    if (ctx.Template()) return i + 1;
    ResultDevice& d = ctx.Content().Device;
    d.HasUnequal = true;
    // Only changes entries that are already in the table, so the spectral section has to be read
    // before this one; lines without a matching entry have no effect.
    return CrossTalkLines(ctx, i, [&](std::string_view line) { ApplyUnequalLine(d.SpectralTable, line); });
}

std::size_t ReadOptic(ReadContext& ctx, std::size_t i) {
    if (ctx.Template()) return i + 1;
    ResultDevice& d = ctx.Content().Device;
    d.HasOptic = true;
    std::string_view rest = ctx.Line(i);
    std::string_view word;
    ScanWord(rest, word);  // "$CrossTalk_Optic:$"
    // A count that is missing or outside 1 to 5 becomes 5. It is only stored: the rows below are
    // read by what they hold, whatever the heading says.
    int k = 5;
    if (!ScanInt(rest, k) || k <= 0 || k > 5) k = 5;
    d.OpticChannels = k;
    // The heading names the tube count of the plate the run was measured on; a file read as
    // another plate would put every tube's values in the wrong place.
    if (int n = 0; ScanInt(rest, n) && n != ctx.Tubes())
        ctx.Fail(i, "the file holds a run of " + std::to_string(n) + " tubes, but is read as a plate of " +
                        std::to_string(ctx.Tubes()) + " tubes (its extension " +
                        std::string(ResultExtension(ctx.out.DeviceType)) + ")");
    bool marked[kResultChannels] = {};
    std::size_t j = i + 1;
    for (int t = 0; t < ctx.Tubes(); ++t, ++j) {
        if (j >= ctx.Size()) ctx.Fail(ctx.Size() - 1, "the file ends inside the crosstalk matrix begun at line " + std::to_string(i + 1));
        std::string_view line = ctx.Line(j);
        // A heading that comes early ends the matrix, and the remaining tubes keep the rows they
        // had.
        if (line.find('$') != std::string_view::npos) break;
        for (int c = 0; c < kResultChannels; ++c) {
            double v = 0.0;
            if (!ScanDouble(line, v)) break;
            d.CrossTalkMatrix[static_cast<std::size_t>(t)][static_cast<std::size_t>(c)] = v;
            // 1.0 is the neutral value here; a channel with another value in some tube is taken as
            // present on the device.
            if (v != 1.0) marked[c] = true;
        }
    }
    // Without a mask so far, one is built from the matrix. Values other than 1.0 in channels 0 and
    // 2 set bits 1 and 4, a mask of 5. ReadDeviceMask has skipped the channel check in that case,
    // so it is made here.
    if (d.FluorDeviceMask == 0) {
        for (int c = 0; c < kResultChannels; ++c)
            if (marked[c]) d.FluorDeviceMask |= 1 << c;
        CheckDeviceChannels(ctx);
    }
    return j;
}

// The order of the sections matters to the readers: the mask comes before the optic matrix, which
// would otherwise derive one, and the spectral table before the unequal-channel lines that look up
// its entries.
void WriteDeviceSections(ResultWriter& w, const ResultFileSource& s) {
    const ResultDevice& d = s.Content->Device;
    const int n = TubeCountOfDevice(s.DeviceType);
    w.EndLine();
    w.EndLine();
    w.Raw("$Device Wren:$  (");
    // The reader takes the serial as one word, so blanks inside it have to become "_".
    w.Text(ReplaceAll(TrimView(SingleLine(d.Serial)), " ", "_"));
    w.Raw(")");
    w.EndLine();
    for (int c = 0; c < kResultChannels; ++c) {
        for (int t = 0; t < n; ++t) {
            const std::size_t e = static_cast<std::size_t>(c * n + t);
            const double v = e < d.Calibration.size() ? d.Calibration[e] : 1.0;
            w.Raw(" ");
            w.Int(RoundToInt(v * 100.0));
        }
        w.EndLine();
    }
    // At the start of a run the mask is written even when it is 0; other kinds of writing leave
    // out a mask that is not positive.
    if (s.Kind == ResultWriterKind::RunStart || d.FluorDeviceMask > 0) {
        w.EndLine();
        w.Raw("$FluorDEVICE_MASK:$ ");
        w.Int(d.FluorDeviceMask);
        w.EndLine();
    }
    w.EndLine();
    w.Raw("$CrossTalk_Spectral:$");
    w.EndLine();
    for (const auto& e : d.SpectralTable) {
        w.Text(ReplaceAll(TrimView(SingleLine(e.Name)), " ", "_"));
        w.Raw("\t");
        w.Int(e.Channel);
        w.Raw("\t");
        for (double v : e.Coefficients) {
            w.Raw(" ");
            w.Fixed(v, 3, 5);
        }
        w.EndLine();
    }
    w.EndLine();
    w.Raw("$CrossTalk_UnequalChannel:$");
    w.EndLine();
    // Name and channel are written again because ApplyUnequalLine finds the entry by that pair.
    for (const auto& e : d.SpectralTable) {
        w.Text(ReplaceAll(TrimView(SingleLine(e.Name)), " ", "_"));
        w.Raw("\t");
        w.Int(e.Channel);
        w.Raw("\t ");
        w.Fixed(e.Factor, 3, 5);
        w.Raw(" ");
        w.Int(e.Level);
        w.EndLine();
    }
    // A device of 32 positions gets two columns, others five. ReadOptic stops at the end of a
    // short row and leaves the other columns as they were.
    const int k = s.DeviceType == DeviceKind::Positions32 ? 2 : 5;
    w.EndLine();
    w.Raw("$CrossTalk_Optic:$ ");
    w.Int(k);
    w.Raw(" ");
    w.Int(n);
    w.EndLine();
    for (int t = 0; t < n; ++t) {
        for (int c = 0; c < k; ++c) {
            w.Fixed(d.CrossTalkMatrix[static_cast<std::size_t>(t)][static_cast<std::size_t>(c)], 3, 6);
            w.Raw(" ");
        }
        w.EndLine();
    }
}

}  // namespace sections
}  // namespace lumora
