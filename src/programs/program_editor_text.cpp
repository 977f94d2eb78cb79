// How a program enters and leaves the editor: device text and the bracketed form read into
// blocks and grid rows, the device text written from the blocks, the save and open commands
// and the entry the close hands to the recent-program list.
#include <algorithm>
#include <cmath>

#include "platform/codepage.h"
#include "platform/file_io.h"
#include "programs/program_editor.h"
#include "programs/program_file.h"
#include "programs/program_line.h"
#include "programs/program_text.h"
#include "shell/text_lines.h"

namespace lumora {

namespace {

bool Contains(const std::string& text, std::string_view part) { return text.find(part) != std::string::npos; }

std::string Line(const char* keyword, std::initializer_list<int> numbers) {
    std::string line = keyword;
    for (const int n : numbers) line += " " + std::to_string(n);
    return line;
}

// A number missing at the end of a line reads as 0, so shorter lines are accepted.
int At(const std::vector<int>& numbers, std::size_t i) { return i < numbers.size() ? numbers[i] : 0; }

// An index outside the list gives an empty text, so lists of different lengths can be read with
// one level index.
std::string Entry(const std::vector<std::string>& list, int i) {
    return i >= 0 && i < static_cast<int>(list.size()) ? TrimText(list[static_cast<std::size_t>(i)]) : std::string();
}

// A grid value times the device unit, rounded to single precision before it is truncated, so
// that a value with the decimals the grid shows converts exactly (0.3 x 100 gives 30).
int DeviceUnits(const std::string& text, double factor) {
    if (text.empty()) return 0;
    const double value = ReadEditorDecimal(text).value_or(0.0);
    // In double precision 0.29 x 100 comes out just below 29 and would truncate to 28; as a float
    // it is 29.
    return static_cast<int>(std::trunc(static_cast<float>(value * factor)));
}

}  // namespace

// Device text names a block after its levels, the bracketed form before them. Levels are therefore
// collected first and the block line is put in front of them when the terminator arrives.
std::optional<std::vector<std::string>> DeviceTextToBracketed(const std::vector<std::string>& lines, std::string& name) {
    if (lines.empty()) return std::nullopt;
    const std::vector<int> header = ProgramLineNumbers(lines[0], 3);
    const int h = At(header, 0), v = At(header, 1), g = At(header, 2);
    std::vector<std::string> out;
    int z[6] = {0, 0, 0, 0, 0, 0};
    // n and m count the level and gradient lines since the last block line, and c is the length of
    // out after the latest level.
    std::size_t n = 0, m = 0, c = 0;
    int blocks = 0, lastMeasure = 0;
    bool sound = true;
    auto insertBlock = [&](const std::string& line) {
        // With two levels, one of them with a gradient line, c is 3, n is 2 and m is 1, so the
        // block line goes to index 0. A following block of one plain level has c = 5 and n = 1,
        // which gives index 4.
        out.insert(out.begin() + static_cast<std::ptrdiff_t>(c - n - m), line);
        n = m = 0;
        ++blocks;
    };
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        const std::string key = line.substr(0, std::min<std::size_t>(4, line.size()));
        if (key == "XTCH") {
            const auto numbers = ProgramLineNumbers(line, 6);
            // The zones wait here for the next XLEV line, which writes them out and clears them.
            for (std::size_t k = 0; k < numbers.size(); ++k) z[k] = numbers[k];
        } else if (key == "XLEV") {
            const auto numbers = ProgramLineNumbers(line, 6);
            const int t100 = At(numbers, 0), time = At(numbers, 1), incr = At(numbers, 2), dinc = At(numbers, 3);
            int s = At(numbers, 4);
            const int measure = At(numbers, 5);
            // Types 5 and 6 carry the gradient in the level line itself, so it replaces any zones
            // and is stored as the second of the six numbers.
            if ((g == 5 || g == 6) && s != 0) {
                std::fill(std::begin(z), std::end(z), 0);
                z[1] = s;
            }
            if (std::any_of(std::begin(z), std::end(z), [](int value) { return value != 0; })) {
                out.push_back(Line("[GRADIENT]", {z[0], z[1], z[2], z[3], z[4], z[5]}));
                ++m;
                std::fill(std::begin(z), std::end(z), 0);
            } else {
                // A gradient value is kept only together with a [GRADIENT] line; without zones the
                // level is written with 0.
                s = 0;
            }
            // The temperature goes from hundredths to tenths, 7250 to 725, and the two increments
            // change places: the device line has the temperature increment first, the bracketed
            // line the time increment.
            out.push_back(Line("[LEVEL]", {t100 / 10, time, measure, s, dinc, incr}));
            ++n;
            c = out.size();
            lastMeasure = measure;
        } else if (key == "XCYC") {
            const int cycles = At(ProgramLineNumbers(line, 1), 0);
            // XCYC ends both cycle and melting blocks, so the measure of the last level decides
            // which kind it was.
            insertBlock(Line("[BLOCK]", {lastMeasure == kMeasureMelting ? kBlockMelting : kBlockCycle,
                                         static_cast<int>(n), cycles}));
        } else if (key == "XHLD" || key == "XPAU") {
            // Hold and pause blocks are one level; any other count would be read shifted.
            sound = sound && n == 1;
            insertBlock(key == "XHLD" ? "[BLOCK] 1 1 1" : "[BLOCK] 2 1 1");
        } else if (key == "XSAV") {
            if (!sound) return std::nullopt;
            name = ProgramLineSecondWord(line);
            // Written last because the block count is known only now. The first two header numbers
            // are swapped against the XPRG line, where the header value comes before the volume.
            out.insert(out.begin(), Line("[PROGRAM]", {blocks, v, h, g}));
            return out;
        }
    }
    return std::nullopt;
}

std::optional<LoadedProgram> ReadBracketedProgram(const std::vector<std::string>& lines, const EditorTexts& texts) {
    if (lines.empty() || !Contains(lines[0], "[PROGRAM]")) return std::nullopt;
    const auto header = ProgramLineNumbers(lines[0], 4);
    const int blocks = At(header, 0);
    if (blocks <= 0) return std::nullopt;
    LoadedProgram program;
    program.Volume = At(header, 1);
    program.HeaderValue = At(header, 2);
    program.GradientType = At(header, 3);
    // An unknown header value falls back to 0 instead of refusing the program.
    if (program.HeaderValue < 0 || program.HeaderValue > 2) program.HeaderValue = 0;
    const int g = program.GradientType;

    // s is the last grid row used so far and r the next line to read. A block of two levels takes
    // rows 1 and 2 and closes at row 3, so the next one starts at row 4.
    int s = 0;
    std::size_t r = 1;
    int z[6] = {0, 0, 0, 0, 0, 0};
    for (int i = 0; i < blocks; ++i) {
        // A text whose counts do not match its lines is refused rather than read shifted.
        if (r >= lines.size() || !Contains(lines[r], "[BLOCK]")) return std::nullopt;
        const auto blockNumbers = ProgramLineNumbers(lines[r++], 3);
        const int kind = At(blockNumbers, 0), levels = At(blockNumbers, 1), cycles = At(blockNumbers, 2);
        if (kind < kBlockCycle || kind > kBlockMelting || levels < 1) return std::nullopt;
        if ((kind == kBlockHold || kind == kBlockPause) && levels != 1) return std::nullopt;
        // The closing row must fit too: a first block of 98 levels ends at row 99 and passes, one
        // of 99 levels would end at row 100.
        if (s + levels + 1 > kEditorLastRow) return std::nullopt;  // more rows than the grid holds
        TBlock block;
        block.Number = i + 1;
        block.Kind = kind;
        block.FirstRow = s + 1;
        block.EndRow = s + levels + 1;
        block.Cycles = cycles;
        for (int j = 0; j < levels; ++j) {
            if (r < lines.size() && Contains(lines[r], "[GRADIENT] ")) {
                const auto numbers = ProgramLineNumbers(lines[r++], 6);
                for (std::size_t k = 0; k < numbers.size(); ++k) z[k] = numbers[k];
                block.GradientColumns.push_back(std::to_string(z[0]) + " " + std::to_string(z[1]) + " " +
                                                std::to_string(z[2]) + " " + std::to_string(z[3]) + " " +
                                                std::to_string(z[4]) + " " + std::to_string(z[5]));
            } else {
                // The empty entry keeps the list in step with the level positions, so a later
                // gradient stays with its own level.
                block.GradientColumns.emplace_back();
            }
            if (r >= lines.size() || !Contains(lines[r], "[LEVEL]")) return std::nullopt;
            const auto level = ProgramLineNumbers(lines[r++], 6);
            const int t = At(level, 0), time = At(level, 1), measure = At(level, 2), grad = At(level, 3),
                      dinc = At(level, 4), incr = At(level, 5);
            std::array<std::string, kEditorColumns> row{};
            // The block number and the cycle count stand in the first row of the block; hold and
            // pause show their label in place of a count.
            if (j == 0) {
                row[kColNumber] = std::to_string(i + 1);
                row[kColCycles] = kind == kBlockHold    ? texts.storage_str
                                  : kind == kBlockPause ? texts.pause_str
                                                        : std::to_string(cycles);
            }
            // Stored tenths and seconds become cell texts: 725 gives 72.5 degrees, and a time of
            // 95 gives 1 minute and 35 seconds.
            row[kColTemp] = FixedText(t / 10.0, 1);
            row[kColMinutes] = std::to_string(time / 60);
            row[kColSeconds] = std::to_string(time % 60);
            row[kColMeasure] = measure != 0 ? std::to_string(measure) : std::string();
            // Type 5 stores the gradient in hundredths, the others in tenths, so 30 shows as 0.3
            // or 3.0. Zero leaves the cell blank, as it does for the measure and both increments.
            row[kColGradient] = grad != 0 ? FixedText(g == 5 ? grad * 0.01 : grad * 0.1, 1) : std::string();
            row[kColTimeIncr] = dinc != 0 ? FixedText(dinc * 0.1, 1) : std::string();
            row[kColTempIncr] = incr != 0 ? FixedText(incr * 0.01, 2) : std::string();
            program.Rows.push_back(row);
        }
        program.Rows.emplace_back();  // the block's closing row
        s = block.EndRow;
        program.Blocks.push_back(std::move(block));
    }
    return program;
}

void ProgramEditor::ApplyLoaded(LoadedProgram&& program) {
    for (int r = 1; r < kEditorRows; ++r) grid_[static_cast<std::size_t>(r)] = {};
    // Rows starts at grid row 1, hence the offset. The row check in ReadBracketedProgram is what
    // keeps this index inside the grid.
    for (std::size_t i = 0; i < program.Rows.size(); ++i) grid_[i + 1] = program.Rows[i];
    Blocks = std::move(program.Blocks);
    // The old index pointed into the replaced list, so it is dropped before a block is selected
    // again.
    SelectedBlock = -1;
    BlockCount = static_cast<int>(Blocks.size());
    Volume_pump = std::to_string(program.Volume);
    HeaderValue = program.HeaderValue;
    GradientType = program.GradientType;
    Col = kColTemp;
    Row = 1;
    SelectBlockAtRow(Row);
    // The loaded blocks carry just their frame and gradient columns; the rebuild fills the
    // per-level lists from the grid, and WriteDeviceText depends on them.
    RebuildProgram();
}

bool ProgramEditor::LoadProgramText() {
    std::vector<std::string> lines = Block_Code;
    if (!lines.empty() && Contains(lines[0], "XPRG ")) {
        std::string name;
        auto bracketed = DeviceTextToBracketed(lines, name);
        if (!bracketed) return false;
        // The name and Block_Code change before the second reading step has succeeded, so a false
        // result can still leave them replaced. OpenProgramFile tries both steps beforehand for
        // this reason.
        Name_Program = name;
        Block_Code = *bracketed;
        lines = std::move(*bracketed);
    }
    auto program = ReadBracketedProgram(lines, texts_);
    if (!program) return false;
    ApplyLoaded(std::move(*program));
    return true;
}

// The lines are gathered in a local list, so a refusal leaves the previous DeviceText as it was.
bool ProgramEditor::WriteDeviceText() {
    if (Blocks.empty() || BlockCount == 0) return false;
    if (BlockCount == 1 && Blocks[0].TempTenths.empty()) return false;
    std::vector<std::string> out;
    out.push_back("XPRG " + std::to_string(HeaderValue) + " " + TrimText(Volume_pump) + " " + std::to_string(GradientType));
    const int g = GradientType;
    for (const TBlock& b : Blocks) {
        // A block none of whose levels has a temperature yet is left out: a terminator without
        // levels is no program the instrument or the program list accepts.
        if (b.TempTenths.empty()) continue;
        for (int r = 0; r < b.LevelCount; ++r) {
            const std::string tenths = Entry(b.TempTenths, r);
            if (tenths.empty()) continue;
            const std::string zones = Entry(b.GradientColumns, r);
            // Type 5 puts its gradient into the XLEV line and gets no XTCH line; type 0 leaves
            // stored zones out.
            if (!zones.empty() && g != 5) {
                const auto z = ProgramLineNumbers("XTCH " + zones, 6);
                if (g != 0) out.push_back(Line("XTCH", {At(z, 0), At(z, 1), At(z, 2), At(z, 3), At(z, 4), At(z, 5)}));
            }
            int t100 = 0;
            ScanLeadingInt(tenths, t100);
            // The blocks hold tenths of a degree and the device line hundredths: 725 becomes 7250.
            t100 *= 10;
            const int dinc = DeviceUnits(Entry(b.TimeIncrements, r), 10.0);
            const int incr = DeviceUnits(Entry(b.TempIncrements, r), 100.0);
            // The factor mirrors the one used for reading: 0.3 is written as 30 for type 5 and as
            // 3 otherwise.
            const int grad = DeviceUnits(Entry(b.GradientValues, r), g == 5 ? 100.0 : 10.0);
            const std::string flag = Entry(b.Measures, r);
            int measure = 0;
            if (Contains(flag, "1") || Contains(flag, "2")) ScanLeadingInt(flag, measure);
            // The field order must match what DeviceTextToBracketed reads: temperature, time,
            // temperature increment, time increment, gradient, measure.
            out.push_back("XLEV " + std::to_string(t100) + " " + Entry(b.Durations, r) + " " + std::to_string(incr) +
                          " " + std::to_string(dinc) + " " + std::to_string(grad) + " " + std::to_string(measure));
        }
        if (b.Kind == kBlockHold) out.push_back("XHLD");
        else if (b.Kind == kBlockPause) out.push_back("XPAU");
        else out.push_back("XCYC " + std::to_string(b.Cycles));
    }
    out.push_back("XSAV " + Name_Program);
    DeviceText = std::move(out);
    return true;
}

EditorFileResult ProgramEditor::SaveProgramAs(const std::string& chosenPath) {
    EditorFileResult result;
    auto fail = [&] {
        result.Text = kImpossibleSaveText;
        // A failed save also resets the flag, so a choice made for one save does not carry over to
        // the next.
        CloseAfterSave = true;
        return result;
    };
    if (chosenPath.empty()) return fail();
    const std::string base = ProgramNameOfFile(chosenPath);
    // The rename comes before the text is written, so that the XSAV line carries the name of the
    // chosen file.
    if (base != TrimText(Name_Program)) result.Warnings = Name_ProgramChange(base);
    // The file gets what the blocks say now, never an older text left from an earlier write.
    if (!WriteDeviceText()) return fail();
    const std::vector<std::string> program = DeviceText;
    std::filesystem::path path(chosenPath);
    path.replace_extension(".lma");
    std::vector<std::string> lines = program;
    if (!TrimText(Description).empty()) lines.insert(lines.begin(), "%Description:" + TrimText(Description));
    try {
        WriteProgramFile(path, lines);
    } catch (const std::exception&) {
        return fail();
    }
    FileName = path.string();
    // Code_Device takes the program without the description line, while DeviceText takes the lines
    // as they went into the file. Both are set only after the write succeeded.
    Code_Device = program;
    DeviceText = lines;
    ProgramModified = false;
    ProgramSaved = true;
    result.Ok = true;
    // The flag is read before it is reset for the next save.
    result.Close = CloseAfterSave;
    CloseAfterSave = true;
    AcceptProgram = true;
    return result;
}

EditorFileResult ProgramEditor::OpenProgramFile(const std::string& path) {
    EditorFileResult result;
    auto fail = [&](const char* text) {
        result.Text = text;
        result.Caption = kErrorCaption;
        return result;
    };
    std::vector<std::string> lines;
    try {
        const std::string text = platform::Cp1251ToUtf8(platform::ReadFileBytes(path));
        lines = SplitLines(text);
    } catch (const std::exception&) {
        return fail(kImpossibleOpenText);
    }
    if (!lines.empty() && Contains(lines[0], "[PROGRAM]")) {
        if (ConvertOlderProgram(ProgramNameOfFile(path), lines) != ConvertResult::Converted)
            return fail(kInvalidProgramText);
    }
    Description.clear();
    if (!lines.empty() && Contains(lines[0], "%Description:")) {
        // 13 is the length of "%Description:". The line is then removed so that the program header
        // comes first for the checks below.
        Description = lines[0].substr(std::min<std::size_t>(13, lines[0].size()));
        lines.erase(lines.begin());
    }
    if (lines.empty() || !Contains(lines[0], "XPRG") || !Contains(lines.back(), "XSAV"))
        return fail(kInvalidProgramText);
    // The program on screen is replaced only by one that reads completely.
    std::string name;
    // A trial run of the same two steps LoadProgramText performs, with the result thrown away. It
    // has to come before ClearProgram, and it is why the later load is not checked again.
    const auto bracketed = Contains(lines[0], "XPRG ") ? DeviceTextToBracketed(lines, name) : std::optional(lines);
    if (!bracketed || !ReadBracketedProgram(*bracketed, texts_)) return fail(kInvalidProgramText);
    Block_Code = lines;
    ClearProgram();
    LoadProgramText();
    // Brings DeviceText in line with the opened program, since RecentListEntry copies from it.
    WriteDeviceText();
    ShowUsedColumns();
    Col = kColTemp;
    Row = 1;
    result.Ok = true;
    return result;
}

std::vector<std::string> ProgramEditor::RecentListEntry() const {
    std::vector<std::string> lines;
    lines.push_back("%PROGRAM%name=" + Name_Program + "%path=" + FileName + "%Description=" + TrimText(Description));
    lines.insert(lines.end(), DeviceText.begin(), DeviceText.end());
    // After a save DeviceText begins with the description, which the first line already holds, so
    // the second copy is removed.
    if (lines.size() > 1 && Contains(lines[1], "%Description")) lines.erase(lines.begin() + 1);
    return lines;
}

}  // namespace lumora
