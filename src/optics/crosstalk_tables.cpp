/*
 * Moves three compensation tables (spectral coefficients per dye, a factor and level per dye, and
 * a matrix of five channel values per well) between the instrument's blocks, text files and the
 * tables used in memory. Text is the common form: decoders turn a block into text, encoders check
 * a text and build blocks from it, and the file functions save and read it. Loading prefers the
 * instrument, then the file, then the values already held, which it writes to a new file. Spectral
 * entries must be loaded before the factors and levels, which are applied to those entries. The
 * range check comes last.
 */
#include "optics/crosstalk_tables.h"

#include <chrono>
#include <cmath>
#include <cstdint>
#include <system_error>

#include "optics/device_parameters.h"
#include "platform/file_io.h"
#include "resultfile/device_sections.h"
#include "resultfile/result_file_model.h"
#include "resultfile/result_file_text.h"
#include "shell/text_lines.h"
#include "shell/well_names.h"
#include "testdefs/test_kinds.h"
#include "testdefs/tests_file_formats.h"

namespace lumora {

namespace {

constexpr const char* kCrLf = "\r\n";

// The low byte comes first, and the cast to 16 bits restores the sign: bytes 0x18 0xFC give
// 0xFC18, which reads as -1000.
int S16(const DeviceBlock& b, std::size_t at) { return static_cast<std::int16_t>(b[at] | (b[at + 1] << 8)); }

// Keeps only the low 16 bits of the value, so the encoders check their ranges before they call it.
void PutS16(DeviceBlock& b, std::size_t at, int v) {
    b[at] = static_cast<std::uint8_t>(v & 0xFF);
    b[at + 1] = static_cast<std::uint8_t>((v >> 8) & 0xFF);
}

std::string NameAt(const DeviceBlock& b, std::size_t at) {
    std::string name;
    for (std::size_t i = 0; i < 12 && b[at + i] != 0; ++i) name += static_cast<char>(b[at + i]);
    return name;
}

// Copies at most 11 of the 12 bytes so that a zero still ends the name. It writes no zero itself
// and relies on the block having been cleared before.
void PutName(DeviceBlock& b, std::size_t at, std::string_view name) {
    const std::size_t n = std::min<std::size_t>(name.size(), 11);
    for (std::size_t i = 0; i < n; ++i) b[at + i] = static_cast<std::uint8_t>(name[i]);
}

// printf("%5.3lf") and printf("% 5.3lf").
std::string Fixed3(double v) { return FormatFixed(v, 5, 3); }
// The space in front of a value without a minus sign also separates the numbers of a matrix line,
// which are appended without a separator: 1 and 0.95 give " 1.000 0.950".
std::string SignedFixed3(double v) {
    std::string text = FormatFixed(v, 0, 3);
    if (text[0] != '-') text.insert(0, " ");
    if (text.size() < 5) text.insert(0, 5 - text.size(), ' ');
    return text;
}

// Both ends belong to the range. A NaN fails both comparisons and therefore counts as out of
// range.
bool InRange(double v, double low, double high) { return v >= low && v <= high; }

// The lines of a table text that hold something.
std::vector<std::string> TableLines(const std::string& text) {
    std::vector<std::string> lines;
    for (auto& line : SplitLines(text))
        if (!TrimText(line).empty()) lines.push_back(line);
    return lines;
}

// "%s %d": the name and the channel at the front of a table line, the rest after them.
bool ReadNameAndChannel(std::string_view& rest, std::string& name, int& channel) {
    std::string_view word;
    if (!ScanWord(rest, word) || !ScanInt(rest, channel)) return false;
    name = std::string(word);
    return true;
}

// The block command with its recovery: once more after the card's power cycle.
bool SendTableCommand(BlockTransfers& blocks, const std::string& command) {
    if (blocks.SendBlockCommand(command, kTargetOptics)) return true;
    blocks.PowerCycleCard();
    return blocks.SendBlockCommand(command, kTargetOptics);
}

// The mutex is held from the command until its data has been read, the retry included, so that no
// other holder of it can send a command in between and mix up the answers.
bool ReadTableBlock(InstrumentLink& link, int number, DeviceBlock& block) {
    BlockTransfers blocks(link);
    std::lock_guard hold(link.CommandMutex);
    return SendTableCommand(blocks, TableReadCommand(number)) && blocks.ReadDeviceBlock(block, 2);
}

void Show(const CrossTalkMessage& message, InstrumentLink& link, const std::string& text) {
    if (message) message(link.MainFormState().Messages.Error_str, text);
}

// Turns a failed write into false. Loading ignores that result on purpose of the call: a copy that
// cannot be saved does not stop the tables from being used.
bool WriteFileQuietly(const std::filesystem::path& file, const std::string& bytes) {
    try {
        platform::WriteFileAtomically(file, bytes);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

// The error code form keeps an unreachable path from throwing; an empty path, as given for a
// serial that names no files, counts as no folder.
bool FolderExists(const std::filesystem::path& folder) {
    std::error_code ec;
    return !folder.empty() && std::filesystem::is_directory(folder, ec);
}

}  // namespace

// Starts with values that can be used before any load: the default dyes and a matrix of ones.
CrossTalkTables::CrossTalkTables() : SpectralTable(DefaultSpectralTable()) { ResetCrossTalkMatrix(CrossTalkMatrix); }

CrossTalkTables& CrossTalkData() {
    static CrossTalkTables tables;
    return tables;
}

// One is the neutral value and lies inside the allowed 0.1 to 2, so wells that no source fills
// still pass the range check.
void ResetCrossTalkMatrix(CrossTalkMatrixTable& matrix) {
    for (auto& row : matrix) row.fill(1.0);
}

// Two version ranges have the tables: 1.22 up to but not including 2.0, and 2.06 onwards. Version
// 2.03 has none. The small tolerance keeps a version such as 2.06 from failing through rounding of
// its binary value.
bool CrossTalkTablesSupported(double opticsVersion) {
    constexpr double e = 1e-9;
    return opticsVersion >= 2.06 - e || (opticsVersion >= 1.22 - e && opticsVersion < 2.0);
}

// Builds a table without any crosstalk: each named dye gets 1 for its own channel and 0 for the
// other four. The 80 slots are five channels of 16 names, so slot 37 is channel 2, name 5. Line
// ends stand only between the lines here, whereas the other table texts also end with one.
std::string SpectralTableToText() {
    const DyeNameTable names = DefaultDyeNames();
    std::vector<std::string> lines;
    for (int slot = 0; slot < 80; ++slot) {
        const int channel = slot / 16;
        const std::string& name = names[static_cast<std::size_t>(channel)][static_cast<std::size_t>(slot % 16)];
        if (TrimText(name).empty()) continue;
        std::string line = name + " " + std::to_string(channel) + "\t";
        for (int k = 0; k < 5; ++k) line += k == channel ? " 1" : " 0";
        lines.push_back(std::move(line));
    }
    std::string text;
    for (std::size_t i = 0; i < lines.size(); ++i) text += (i ? kCrLf : "") + lines[i];
    return text;
}

void ClearSpectralTable(SpectralTableList& table) { table.clear(); }

// Three decimals match the thousandths stored in the device block, so a value that came from a
// block keeps its exact step in the file.
std::string SpectralTableText(const SpectralTableList& table) {
    std::string text;
    for (const auto& e : table) {
        text += e.Name + " " + std::to_string(e.Channel) + "\t";
        for (double v : e.Coefficients) text += Fixed3(v) + " ";
        text += kCrLf;
    }
    return text;
}

std::string UnequalTableText(const SpectralTableList& table) {
    std::string text;
    for (const auto& e : table)
        text += e.Name + " " + std::to_string(e.Channel) + "\t" + Fixed3(e.Factor) + " " + std::to_string(e.Level) + " " +
                kCrLf;
    return text;
}

// Writes no more wells than the matrix has and at most five columns, whatever the caller asks for.
std::string CrossTalkMatrixText(const CrossTalkMatrixTable& matrix, int wells, int columns) {
    std::string text;
    for (int w = 0; w < wells && w < static_cast<int>(matrix.size()); ++w) {
        for (int c = 0; c < columns && c < 5; ++c) text += Fixed3(matrix[static_cast<std::size_t>(w)][static_cast<std::size_t>(c)]) + " ";
        text += kCrLf;
    }
    return text;
}

namespace {

// The entry count at offset 30; five entries are decoded when it is out of range.
int EntryCount(const DeviceBlock& block, bool& ok) {
    // A bad count marks the block as refused, yet decoding goes on with five entries so that the
    // caller still gets a text of what was read.
    const int count = S16(block, 30);
    ok = count >= kMinTableEntries && count <= kMaxTableEntries;
    return ok ? count : kMinTableEntries;
}

}  // namespace

// Entries start at byte 32 and take 30 bytes: 12 for the name, 2 for the channel and 2 for each of
// five coefficients. The third entry therefore starts at 92. A value out of range makes the result
// false but does not stop the decoding, so the text is complete either way and the result must be
// checked before it is used.
bool DecodeSpectralBlock(const DeviceBlock& block, std::string& text) {
    text.clear();
    bool ok = true;
    const int count = EntryCount(block, ok);
    for (int i = 0; i < count; ++i) {
        const std::size_t base = 32 + 30 * static_cast<std::size_t>(i);
        const int channel = S16(block, base + 12);
        if (channel < 0 || channel > 7) ok = false;
        text += NameAt(block, base) + " " + std::to_string(channel) + "\t";
        for (int k = 0; k < 5; ++k) {
            // Coefficients are stored in thousandths: 1250 reads as 1.250, and anything above 2000
            // or below 0 refuses the block.
            const double v = S16(block, base + 14 + 2 * static_cast<std::size_t>(k)) / 1000.0;
            if (!InRange(v, 0.0, 2.0)) ok = false;
            text += " " + Fixed3(v);
        }
        text += kCrLf;
    }
    return ok;
}

// Same header as the spectral block, but entries of 18 bytes: name, channel, factor in thousandths
// and level as a plain number. The second entry starts at 50. Negative factors or levels make the
// result false while the text is still built.
bool DecodeUnequalBlock(const DeviceBlock& block, std::string& text) {
    text.clear();
    bool ok = true;
    const int count = EntryCount(block, ok);
    for (int i = 0; i < count; ++i) {
        const std::size_t base = 32 + 18 * static_cast<std::size_t>(i);
        const int channel = S16(block, base + 12);
        const double factor = S16(block, base + 14) / 1000.0;
        const int level = S16(block, base + 16);
        if (channel < 0 || channel > 7 || factor < 0 || level < 0) ok = false;
        text += NameAt(block, base) + " " + std::to_string(channel) + "\t " + Fixed3(factor) + " " + std::to_string(level) +
                kCrLf;
    }
    return ok;
}

namespace {

// The name, channel and `values` numbers of each line; a number missing at the end of a line
// counts as 0, one that is there but no number refuses the text.
struct TableLine {
    std::string Name;
    int Channel = 0;
    std::vector<double> Values;
};

// Stops at the first problem and names its line, counted without blank lines. On success each line
// holds exactly `values` numbers, which lets the encoders index them without a check; further text
// on a line is ignored. After a failure `out` may hold the lines before the bad one.
bool ParseTable(const std::string& text, int values, std::vector<TableLine>& out, std::string& problem) {
    const auto lines = TableLines(text);
    const int n = static_cast<int>(lines.size());
    if (n < kMinTableEntries || n > kMaxTableEntries) {
        problem = "the table has " + std::to_string(n) + " lines; a table holds 5 to 15";
        return false;
    }
    for (int i = 0; i < n; ++i) {
        std::string_view rest = lines[static_cast<std::size_t>(i)];
        TableLine line;
        const std::string where = "line " + std::to_string(i + 1) + ": ";
        if (!ReadNameAndChannel(rest, line.Name, line.Channel)) {
            problem = where + "a dye name and a channel are expected";
            return false;
        }
        if (line.Channel < 0 || line.Channel > 7) {
            problem = where + "the channel must lie between 0 and 7";
            return false;
        }
        for (int k = 0; k < values; ++k) {
            double v = 0;
            // Only an exhausted line may skip the scan and keep 0, so "FAM 0 1" gives 1, 0, 0, 0,
            // 0, while "FAM 0 1 x" is refused at value 2.
            if (!TrimView(rest).empty() && !ScanDouble(rest, v)) {
                problem = where + "value " + std::to_string(k + 1) + " after the channel is not a number";
                return false;
            }
            line.Values.push_back(v);
        }
        out.push_back(std::move(line));
    }
    return true;
}

}  // namespace

// All coefficients are checked before the first byte is written, so a refused text leaves a block
// of zeros. Clearing it first also supplies the zero that ends each name.
bool EncodeSpectralBlock(const std::string& text, DeviceBlock& block, std::string& problem) {
    block.fill(0);
    std::vector<TableLine> lines;
    if (!ParseTable(text, 5, lines, problem)) return false;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        for (double v : lines[i].Values) {
            // The limit applies to the rounded thousandths, the number that is really stored:
            // 2.0004 becomes 2000 and passes, 2.0006 becomes 2001 and is refused.
            const long stored = std::lround(v * 1000.0);
            if (stored < 0 || stored > 2000) {
                problem = "line " + std::to_string(i + 1) + ": a coefficient must lie between 0 and 2";
                return false;
            }
        }
    }
    PutS16(block, 30, static_cast<int>(lines.size()));
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::size_t base = 32 + 30 * i;
        PutName(block, base, lines[i].Name);
        PutS16(block, base + 12, lines[i].Channel);
        for (std::size_t k = 0; k < 5; ++k) PutS16(block, base + 14 + 2 * k, static_cast<int>(std::lround(lines[i].Values[k] * 1000.0)));
    }
    return true;
}

// Works like the spectral encoder with two values per line. The upper limits come from the signed
// 16 bits of each field: a factor of 32.767 is stored as 32767, and a larger one would read back
// as negative.
bool EncodeUnequalBlock(const std::string& text, DeviceBlock& block, std::string& problem) {
    block.fill(0);
    std::vector<TableLine> lines;
    if (!ParseTable(text, 2, lines, problem)) return false;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const long factor = std::lround(lines[i].Values[0] * 1000.0);
        const long level = std::lround(lines[i].Values[1]);
        if (factor < 0 || factor > 32767 || level < 0 || level > 32767) {
            problem = "line " + std::to_string(i + 1) + ": the factor must lie between 0 and 32.767, the level between 0 and 32767";
            return false;
        }
    }
    PutS16(block, 30, static_cast<int>(lines.size()));
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::size_t base = 32 + 18 * i;
        PutName(block, base, lines[i].Name);
        PutS16(block, base + 12, lines[i].Channel);
        PutS16(block, base + 14, static_cast<int>(std::lround(lines[i].Values[0] * 1000.0)));
        PutS16(block, base + 16, static_cast<int>(std::lround(lines[i].Values[1])));
    }
    return true;
}

// Turns a text with one line per well into blocks with one channel each, because the device stores
// the matrix by channel. The number of lines that are not blank must equal the tube count, from 1
// to 384. Blocks are built only after every value has passed, so a refused text leaves the list
// empty.
bool EncodeCrossTalkMatrix(const std::string& text, int tubeCount, std::vector<MatrixBlock>& blocks,
                           std::string& problem) {
    blocks.clear();
    const auto lines = TableLines(text);
    if (static_cast<int>(lines.size()) != tubeCount || tubeCount <= 0 || tubeCount > 384) {
        problem = "Invalid file format!";
        return false;
    }
    std::vector<std::array<int, 5>> values(384, std::array<int, 5>{});
    for (int w = 0; w < tubeCount; ++w) {
        std::string_view rest = lines[static_cast<std::size_t>(w)];
        for (int c = 0; c < 5; ++c) {
            double v = 0;
            // A missing or unreadable value becomes 0 and so falls below the lower limit of 100
            // thousandths. Unlike in the dye tables, a short line is therefore refused.
            const long stored = ScanDouble(rest, v) ? std::lround(v * 1000.0) : 0;
            if (stored < 100 || stored > 2000) {
                problem = "Invalid file format!\r\nline " + std::to_string(w + 1) + ": five values between 0.1 and 2 are expected";
                return false;
            }
            values[static_cast<std::size_t>(w)][static_cast<std::size_t>(c)] = static_cast<int>(stored);
        }
    }
    // A block holds 192 wells, so 384 tubes need two per channel, ten in all; other plates need
    // five.
    const int halves = tubeCount == 384 ? 2 : 1;
    for (int h = 0; h < halves; ++h) {
        for (int c = 0; c < 5; ++c) {
            MatrixBlock b;
            b.Number = CrossTalkMatrixBlock(c, h);
            for (int j = 0; j < 192; ++j) {
                // In the second half the index starts again: well 200 is j = 8 and lands at byte
                // 42 + 16 = 58. Positions beyond the tube count are not written.
                const int well = h * 192 + j;
                if (well < tubeCount) PutS16(b.Data, 42 + 2 * static_cast<std::size_t>(j), values[static_cast<std::size_t>(well)][static_cast<std::size_t>(c)]);
            }
            blocks.push_back(b);
        }
    }
    return true;
}

namespace {

// Optics without the tables give false without a message, because that is no error and the caller
// can turn to its file. A failed transfer or a refused block shows the format message. The text
// may then still hold decoded lines, so it counts only when the result is true.
bool ReadTable(InstrumentLink& link, int number, bool (*decode)(const DeviceBlock&, std::string&),
               const std::string& formatMessage, std::string& text, const CrossTalkMessage& message) {
    text.clear();
    if (!CrossTalkTablesSupported(link.State().OpticsVersion)) return false;
    DeviceBlock block{};
    const bool ok = ReadTableBlock(link, number, block) && decode(block, text);
    if (!ok) Show(message, link, formatMessage);
    return ok;
}

}  // namespace

bool ReadSpectralTableFromDevice(InstrumentLink& link, std::string& text, const CrossTalkMessage& message) {
    return ReadTable(link, kSpectralBlock, DecodeSpectralBlock, link.MainFormState().Messages.Invalid_FormatSpectral_str,
                     text, message);
}

bool ReadUnequalTableFromDevice(InstrumentLink& link, std::string& text, const CrossTalkMessage& message) {
    return ReadTable(link, kUnequalBlock, DecodeUnequalBlock, link.MainFormState().Messages.Invalid_FormatUnequal_str,
                     text, message);
}

// Collects the blocks by channel and then writes the text by well, five values a line. The tube
// count must not exceed the 384 wells of the local table. As with the other tables, unsupported
// optics fail silently and the text is valid only on true.
bool ReadCrossTalkMatrixFromDevice(InstrumentLink& link, std::string& text, const CrossTalkMessage& message) {
    text.clear();
    if (!CrossTalkTablesSupported(link.State().OpticsVersion)) return false;
    const int tubes = link.MainFormState().TubeCount;
    const int halves = tubes == 384 ? 2 : 1;
    std::array<std::array<double, 384>, 5> table{};
    bool failed = false;
    for (int c = 0; c < 5 && !failed; ++c) {
        for (int h = 0; h < halves && !failed; ++h) {
            BlockTransfers blocks(link);
            // Locked anew for each block: command and data stay together, while other commands get
            // a turn between blocks.
            std::lock_guard hold(link.CommandMutex);
            if (!SendTableCommand(blocks, TableReadCommand(CrossTalkMatrixBlock(c, h)))) {
                failed = true;
                break;
            }
            DeviceBlock block{};
            if (!blocks.ReadDeviceBlock(block, 2)) {
                // With 384 tubes, a failed read of the first half does not end the loop. Its wells
                // stay 0, which is below 0.1, so the range check further down still refuses the
                // matrix.
                if (h == halves - 1) failed = true;
                continue;
            }
            for (int j = 0; j < 192; ++j)
                table[static_cast<std::size_t>(c)][static_cast<std::size_t>(h * 192 + j)] = S16(block, 42 + 2 * static_cast<std::size_t>(j)) / 1000.0;
        }
    }
    if (!failed) {
        for (int w = 0; w < tubes; ++w) {
            for (int c = 0; c < 5; ++c) {
                const double v = table[static_cast<std::size_t>(c)][static_cast<std::size_t>(w)];
                if (!InRange(v, 0.1, 2.0)) failed = true;
                text += SignedFixed3(v);
            }
            text += kCrLf;
        }
    }
    if (failed) Show(message, link, link.MainFormState().Messages.Invalid_FormatOptical_str);
    return !failed;
}

namespace {

// The text is encoded in full before the transfer starts, so a text with a problem is reported to
// the user and nothing reaches the device.
bool WriteTable(InstrumentLink& link, const std::string& text, int number,
                bool (*encode)(const std::string&, DeviceBlock&, std::string&), const CrossTalkMessage& message) {
    if (!CrossTalkTablesSupported(link.State().OpticsVersion)) return false;
    DeviceBlock block{};
    std::string problem;
    if (!encode(text, block, problem)) {
        Show(message, link, problem);
        return false;
    }
    return BlockTransfers(link).WriteDeviceBlock(block, TableStoreCommand(number));
}

}  // namespace

bool WriteSpectralTableToDevice(InstrumentLink& link, const std::string& text, const CrossTalkMessage& message) {
    return WriteTable(link, text, kSpectralBlock, EncodeSpectralBlock, message);
}

bool WriteUnequalTableToDevice(InstrumentLink& link, const std::string& text, const CrossTalkMessage& message) {
    return WriteTable(link, text, kUnequalBlock, EncodeUnequalBlock, message);
}

// All blocks are encoded before the first is sent, so a bad text changes nothing on the device.
// Writing stops at the first block that fails; those before it have already been written, so a
// false result can leave the device with channels from two matrices.
bool WriteCrossTalkMatrixToDevice(InstrumentLink& link, const std::string& text, const CrossTalkMessage& message) {
    if (!CrossTalkTablesSupported(link.State().OpticsVersion)) return false;
    std::vector<MatrixBlock> blocks;
    std::string problem;
    if (!EncodeCrossTalkMatrix(text, link.MainFormState().TubeCount, blocks, problem)) {
        if (message) message(std::string(), problem);
        return false;
    }
    BlockTransfers transfers(link);
    for (const auto& b : blocks) {
        link.Pause(std::chrono::milliseconds(250));
        if (!transfers.WriteDeviceBlock(b.Data, TableStoreCommand(b.Number))) return false;
    }
    return true;
}

// Both functions keep a reference to the link, not a copy, so the link must outlive the returned
// object.
CompensationTableTransfers DeviceCompensationTables(InstrumentLink& link) {
    CompensationTableTransfers t;
    t.Read = [&link](CompensationTable table, std::string& text, const CrossTalkMessage& message) {
        switch (table) {
            case CompensationTable::Spectral: return ReadSpectralTableFromDevice(link, text, message);
            case CompensationTable::Optical: return ReadCrossTalkMatrixFromDevice(link, text, message);
            case CompensationTable::Unequal: return ReadUnequalTableFromDevice(link, text, message);
        }
        return false;
    };
    t.Write = [&link](CompensationTable table, const std::string& text, const CrossTalkMessage& message) {
        switch (table) {
            case CompensationTable::Spectral: return WriteSpectralTableToDevice(link, text, message);
            case CompensationTable::Optical: return WriteCrossTalkMatrixToDevice(link, text, message);
            case CompensationTable::Unequal: return WriteUnequalTableToDevice(link, text, message);
        }
        return false;
    };
    return t;
}

// A serial that cannot name files gives empty paths; loading recognises this by the empty folder
// and then works without files.
CrossTalkFiles CrossTalkFilesOf(const std::filesystem::path& appDir, const std::string& serial) {
    CrossTalkFiles files;
    if (!SerialNamesFiles(serial)) return files;
    files.Folder = appDir / serial;
    files.Spectral = files.Folder / ("CrossTalk_spectr_" + serial + ".cor");
    files.Unequal = files.Folder / ("CrossTalk_unequal_" + serial + ".une");
    files.Matrix = files.Folder / ("CrossTalk_matrix_" + serial + ".crs");
    return files;
}

// False means the file could not be read. An empty file gives true and leaves the table as it was.
// Otherwise the lines go into a new list that replaces the old one, so entries of the earlier
// table do not remain.
bool ReadSpectralFile(const std::filesystem::path& file, SpectralTableList& table) {
    const auto bytes = platform::TryReadFileBytes(file);
    if (!bytes) return false;
    const auto lines = SplitLines(*bytes);
    if (lines.empty()) return true;
    SpectralTableList read;
    for (const auto& line : lines) AddSpectralLine(read, line);
    table = std::move(read);
    return true;
}

// Changes the entries of a table that is already filled, so the spectral table has to be loaded
// first.
bool ReadUnequalFile(const std::filesystem::path& file, SpectralTableList& table) {
    const auto bytes = platform::TryReadFileBytes(file);
    if (!bytes) return false;
    for (const auto& line : SplitLines(*bytes)) ApplyUnequalLine(table, line);
    return true;
}

bool ReadCrossTalkMatrixFile(const std::filesystem::path& file, int wells, int columns, CrossTalkMatrixTable& matrix) {
    const auto bytes = platform::TryReadFileBytes(file);
    if (!bytes) return false;
    const auto lines = SplitLines(*bytes);
    for (int i = 0; i < wells && i < static_cast<int>(lines.size()) && i < 384; ++i) {
        std::string_view rest = lines[static_cast<std::size_t>(i)];
        for (int j = 0; j < columns && j < 5; ++j) {
            // A short line leaves its remaining columns at their earlier values, which are ones
            // when loading has just reset the matrix.
            if (TrimView(rest).empty()) break;
            double v = 0;
            if (!ScanDouble(rest, v)) {
                // Text that is no number is stored as 0 rather than skipped, so the later range
                // check finds the well and reports it.
                v = 0;
                RemoveWord(rest, rest.size());
            }
            matrix[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] = v;
        }
    }
    return true;
}

// Describes the first value out of range, matrix before spectral table, and gives an empty text
// when there is none. Its limits and order must match CheckCrossTalkData, which decides whether
// this text is asked for; if they differ, a failed check could end without a warning. Wells
// without a plate name are given by number from 1, channels from 0.
std::string CrossTalkRangeProblem(const CrossTalkTables& tables, const PlateGeometry& plate,
                                  const std::string& matrixSource, const std::string& spectralSource) {
    auto of = [](const char* table, const std::string& source) {
        return std::string(table) + (source.empty() ? std::string() : " (" + source + ")");
    };
    const auto& matrix = tables.CrossTalkMatrix;
    for (std::size_t w = 0; w < matrix.size(); ++w)
        for (std::size_t c = 0; c < matrix[w].size(); ++c)
            if (!InRange(matrix[w][c], 0.1, 2.0)) {
                const std::string well = WellName(static_cast<int>(w), plate);
                return of("crosstalk matrix", matrixSource) + ": well " + (well.empty() ? std::to_string(w + 1) : well) +
                       ", channel " + std::to_string(c) + ": " + Fixed3(matrix[w][c]) + " (0.1 to 2 allowed)";
            }
    if (tables.SpectralTable.empty()) return of("spectral table", spectralSource) + ": no dye";
    for (const auto& e : tables.SpectralTable)
        for (std::size_t k = 0; k < e.Coefficients.size(); ++k)
            if (!InRange(e.Coefficients[k], 0.0, 2.0))
                return of("spectral table", spectralSource) + ": " + e.Name + " " + std::to_string(e.Channel) +
                       ", channel " + std::to_string(k) + ": " + Fixed3(e.Coefficients[k]) + " (0 to 2 allowed)";
    return {};
}

// Covers all rows of the matrix, also those beyond the plate, which pass because loading resets
// them to 1. A spectral table without entries fails.
bool CheckCrossTalkData(const CrossTalkTables& tables) {
    for (const auto& row : tables.CrossTalkMatrix)
        for (double v : row)
            if (!InRange(v, 0.1, 2.0)) return false;
    if (tables.SpectralTable.empty()) return false;
    for (const auto& e : tables.SpectralTable)
        for (double v : e.Coefficients)
            if (!InRange(v, 0.0, 2.0)) return false;
    return true;
}

// Each table takes the first source that works: instrument, file, or the values in memory. What
// the instrument delivers overwrites the file, so a later load without the instrument finds the
// last known values. The source texts stay empty when neither instrument nor file supplied the
// table.
CrossTalkLoad LoadCrossTalkData(InstrumentLink& link, const std::filesystem::path& appDir, const std::string& serial,
                                int tubeCount, CrossTalkTables& tables, const CrossTalkMessage& message) {
    CrossTalkLoad load;
    const CrossTalkFiles files = CrossTalkFilesOf(appDir, TrimText(serial));
    if (!files.Folder.empty() && !FolderExists(files.Folder)) {
        std::error_code ec;
        std::filesystem::create_directories(files.Folder, ec);
    }
    // Asked again after the attempt to create the folder; if that failed, all file steps are
    // skipped and loading continues.
    const bool folder = FolderExists(files.Folder);
    auto exists = [&](const std::filesystem::path& file) {
        std::error_code ec;
        return folder && std::filesystem::is_regular_file(file, ec);
    };
    const std::string instrument = "instrument " + serial;

    std::string text;
    if (ReadSpectralTableFromDevice(link, text, message)) {
        ClearSpectralTable(tables.SpectralTable);
        for (const auto& line : SplitLines(text)) AddSpectralLine(tables.SpectralTable, line);
        if (folder) WriteFileQuietly(files.Spectral, text);
        load.SpectralSource = instrument;
    } else if (exists(files.Spectral)) {
        ReadSpectralFile(files.Spectral, tables.SpectralTable);
        load.SpectralSource = files.Spectral.string();
    } else if (folder) {
        WriteFileQuietly(files.Spectral, SpectralTableText(tables.SpectralTable));
    }

    // Must follow the spectral step, since the lines are applied to the entries of that table, and
    // replacing the list afterwards would lose them.
    if (ReadUnequalTableFromDevice(link, text, message)) {
        for (const auto& line : SplitLines(text)) ApplyUnequalLine(tables.SpectralTable, line);
        if (folder) WriteFileQuietly(files.Unequal, text);
    } else if (exists(files.Unequal)) {
        ReadUnequalFile(files.Unequal, tables.SpectralTable);
    } else if (folder) {
        WriteFileQuietly(files.Unequal, UnequalTableText(tables.SpectralTable));
    }

    // Removes the values of an earlier load and gives ones to wells and columns the new source
    // does not contain. With 32 tubes the file has two columns, so the other three keep 1.
    ResetCrossTalkMatrix(tables.CrossTalkMatrix);
    const int columns = tubeCount == 32 ? 2 : 5;
    if (ReadCrossTalkMatrixFromDevice(link, text, message)) {
        const auto lines = SplitLines(text);
        for (int w = 0; w < static_cast<int>(lines.size()) && w < 384; ++w) {
            std::string_view rest = lines[static_cast<std::size_t>(w)];
            for (int c = 0; c < 5; ++c) {
                double v = 1.0;
                if (!ScanDouble(rest, v)) v = 1.0;
                tables.CrossTalkMatrix[static_cast<std::size_t>(w)][static_cast<std::size_t>(c)] = v;
            }
        }
        if (folder) WriteFileQuietly(files.Matrix, text);
        load.MatrixRead = true;
        load.MatrixSource = instrument;
    } else if (exists(files.Matrix)) {
        load.MatrixSource = files.Matrix.string();
        // False here means the file exists but its bytes could not be read. A readable file with
        // wrong numbers counts as read and is left to the range check.
        load.MatrixRead = ReadCrossTalkMatrixFile(files.Matrix, tubeCount, columns, tables.CrossTalkMatrix);
        if (!load.MatrixRead) {
            ResetCrossTalkMatrix(tables.CrossTalkMatrix);
            load.MatrixFileDamaged = true;
        }
    } else if (folder) {
        WriteFileQuietly(files.Matrix, CrossTalkMatrixText(tables.CrossTalkMatrix, tubeCount, columns));
    }
    return load;
}

// Clears both texts first so that a problem of an earlier load is not shown again, then loads and
// checks. `Problem` names a matrix file that could not be read, `OutOfRange` the first bad value.
void LoadAndCheckCrossTalkData(InstrumentLink& link, const std::filesystem::path& appDir, const std::string& serial,
                               int tubeCount, CrossTalkTables& tables, const CrossTalkMessage& message,
                               const std::function<void(const std::string& source)>& warn) {
    tables.Problem.clear();
    tables.OutOfRange.clear();
    const CrossTalkLoad load = LoadCrossTalkData(link, appDir, serial, tubeCount, tables, message);
    if (load.MatrixFileDamaged) tables.Problem = load.MatrixSource;
    if (!CheckCrossTalkData(tables)) {
        const TMainFormState& form = link.MainFormState();
        const std::string instrument = "instrument " + serial;
        tables.OutOfRange = CrossTalkRangeProblem(
            tables, PlateGeometry{form.TubeCount, form.PlateRows, form.PlateColumns},
            load.MatrixSource.empty() ? instrument : load.MatrixSource,
            load.SpectralSource.empty() ? instrument : load.SpectralSource);
    }
    // At most one warning per load: the unreadable file comes before a value out of range, though
    // both texts stay in the tables.
    const std::string& shown = !tables.Problem.empty() ? tables.Problem : tables.OutOfRange;
    if (!shown.empty() && warn) warn(shown);
}

}  // namespace lumora
