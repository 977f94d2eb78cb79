/*
 * Turns the tube lines of a plate file into a filled protocol. Both entry points read their source
 * into a PlateRead and hand it to ImportRead, which checks it, copies the current protocol, lays
 * the copy out for the plate and empties its rows before PlaceTubeLines runs. PlaceTubeLines gives
 * a line its well and, unless the line is skipped, the next row, on the ordinary or the biocenosis
 * grid as the first line decides. A failure can leave the copy partly written, so State counts
 * only when Ok is true.
 */
#include "protocol/plate_import.h"

#include <algorithm>
#include <array>

#include "protocol/plate_type.h"
#include "protocol/plate_tubes.h"
#include "protocol/protocol_arrays.h"
#include "protocol/protocol_editing.h"
#include "protocol/test_packages.h"
#include "shell/main_state.h"
#include "shell/number_format.h"
#include "shell/text_lines.h"
#include "testdefs/test_info.h"
#include "testdefs/test_kinds.h"

namespace lumora {

namespace {

// Up to five numbers separated by blanks (a comma read as a point); 0 for each one missing.
std::array<double, kProtocolChannels> Concentrations(std::string text) {
    // With the comma turned into a point, "10 2,5" gives 10, 2.5, 0, 0, 0.
    std::replace(text.begin(), text.end(), ',', '.');
    std::array<double, kProtocolChannels> values{};
    size_t i = 0;
    for (int c = 0; c < kProtocolChannels; ++c) {
        while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
        const size_t start = i;
        while (i < text.size() && text[i] != ' ' && text[i] != '\t') ++i;
        if (start == i) break;
        const auto value = ParseNumberText(text.substr(start, i - start), ".");
        // An unreadable number ends the reading, so the numbers after it do not slide into its
        // channel: "5 x 7" gives 5, 0, 0, 0, 0.
        if (!value) break;
        values[static_cast<size_t>(c)] = *value;
    }
    return values;
}

std::string LineText(const TubeLine& line) {
    std::string text = line.Well + "  " + line.Sample + "  " + line.Test + "  " + line.TubeType + "  " + line.Concentration;
    for (size_t pos = 0; (pos = text.find('\t', pos)) != std::string::npos; pos += 2) text.replace(pos, 1, "  ");
    return text;
}

// The probe a family test expects in channel c of tube t of a sample.
std::string ExpectedProbe(const TEST_INFO& test, int tube, int channel) {
    if (test.Type_Analysis == TestKind::Biocenose) {
        // A tube past the test's list expects nothing, so surplus tubes of a group are placed
        // without a probe check.
        if (tube < 0 || tube >= static_cast<int>(test.Index_Biocenose.size())) return {};
        // One byte per channel, the lowest for channel 0, holds a name line counted from 1, with 0
        // for none. A word of 0x0201 gives channel 0 the first line of Names_Biocenose and channel
        // 1 the second.
        const int n = (test.Index_Biocenose[static_cast<size_t>(tube)] >> (8 * channel)) & 0xFF;
        return n == 0 ? std::string() : TrimText(GetLine(test.Names_Biocenose, n - 1));
    }
    if (const std::string* names = PackageTubeNames(test)) {
        const std::vector<std::string> probes = TubeLineNames(*names, tube);
        return channel < static_cast<int>(probes.size()) ? probes[static_cast<size_t>(channel)] : std::string();
    }
    // Without a tube list the test's own name is expected, whatever the tube and channel.
    return test.Name_Test;
}

}  // namespace

TubePlacement PlaceTubeLines(ProtocolState& state, const std::vector<TubeLine>& lines, const TestTable& tests,
                             int testCount) {
    TubePlacement result;
    const PlateGeometry& plate = state.Plate;
    // The clamp keeps the row numbers within the fixed arrays, whatever tube count the plate
    // gives.
    const int wells = std::clamp(plate.TubeCount, 0, kProtocolCapacity);
    std::array<bool, kProtocolCapacity> used{};
    int usedCount = 0;
    if (state.ProtocolRowCount < 1) state.ProtocolRowCount = 1;
    state.Page = 0;
    bool family = false;
    int counter = 1;  // the row of the last placed line
    bool placedAny = false;
    int tubeInGroup = 0;
    // Rows written before the failing line stay in `state`; nothing is rolled back here, so the
    // caller has to discard it.
    auto fail = [&](int i, std::string detail) {
        result.Ok = false;
        result.FailedLine = i;
        result.Detail = std::move(detail);
        return result;
    };
    for (int i = 0; i < static_cast<int>(lines.size()); ++i) {
        const TubeLine& line = lines[static_cast<size_t>(i)];
        // More tubes than wells: the allocator has no free well left to give.
        if (usedCount >= wells) return fail(i, LineText(line));
        const std::string well = AllocateTubePosition(TrimText(line.Well), used, plate);
        ++usedCount;
        // The longest well name has three characters, as in "P24".
        if (well.empty() || well.size() > 3) return fail(i, LineText(line));
        const std::string sample = TrimText(line.Sample);
        const std::string field = TrimText(line.Test);
        // The first backslash parts the test name from the probe text. Without one the whole field
        // is the name and the probe text is empty, so a family tube that expects a named probe is
        // refused further down.
        const size_t slash = field.find('\\');
        const std::string testName = slash == std::string::npos ? field : field.substr(0, slash);
        const std::string probeText = slash == std::string::npos ? std::string() : field.substr(slash + 1);
        int code = 0;
        if (!ScanLeadingInt(TrimText(line.TubeType), code)) code = 0;
        const int index = FindTestIndex(tests, testCount, testName);
        const int32_t kind = index >= 0 ? tests[index].Type_Analysis : -1;
        // The page is chosen once, by the first line's test. Later lines go to the same grid even
        // when their own test is of another kind.
        if (i == 0 && index >= 0) {
            family = IsFamilyKind(kind);
            state.Page = family ? 1 : 0;
            if (family) {
                state.ProtocolRowCount = 0;
                state.BiocenoseRowCount = 1;
            }
        }
        // Only controls may come without a test. Such a line has used up a well but takes no row
        // and leaves the plate map alone: placed, skipped, placed gives rows 1 and 2 with three
        // wells counted.
        if (testName.empty() && (code == 3 || code == 4)) {
            ++result.Skipped;
            continue;
        }
        // A tube whose test the table lacks cannot be placed, whatever its type.
        if (index < 0) return fail(i, state.Texts.TestAbsent_str + " " + testName);
        // `counter` starts at 1 before any row exists, so `placedAny` is what gives the first
        // placed line row 1 instead of 2.
        const int r = placedAny ? counter + 1 : counter;
        if (r > wells) return fail(i, LineText(line));
        placedAny = true;
        counter = r;
        // Rows count from 1, which leaves 0 in the map to mean an empty well.
        state.Plate_Map[0][static_cast<size_t>(WellIndex(well, plate))] = r;
        const TEST_INFO& test = tests[index];
        for (int c = 0; c < kProtocolChannels; ++c) state.Role(c, r) = ChannelNibble(test.Type_Fluor, c);
        if (!family) {
            StringGrid& g = state.Grid;
            g.Cell(GridCol::Number, r) = std::to_string(r);
            g.Cell(GridCol::Name, r) = sample;
            // Flags of row r sit at r - 1, so r - 2 is the row above. Inverting it and keeping the
            // parity bit alone makes neighbouring rows alternate and drops other flags.
            state.RowFlags[r - 1] = r == 1 ? 0 : static_cast<int16_t>(~state.RowFlags[r - 2] & kRowParity);
            g.Cell(GridCol::Test, r) = std::to_string(index);
            // The file counts tube types from 1 and the grid from 0: a sample, 2 in the file, is
            // stored as 1.
            g.Cell(GridCol::TubeType, r) = std::to_string(code - 1);
            if (code == 1) {
                const auto values = Concentrations(line.Concentration);
                for (int c = 0; c < kProtocolChannels; ++c) state.Tube_Conc[c][r - 1] = values[static_cast<size_t>(c)];
            } else {
                g.Cell(GridCol::Conc, r) = "-";
            }
            state.ProtocolRowCount = r;
            continue;
        }
        StringGrid& g = state.Bio;
        g.Cell(BioCol::Number, r) = std::to_string(r);
        g.Cell(BioCol::Name, r) = sample;
        g.Cell(BioCol::Test, r) = std::to_string(index);
        g.Cell(BioCol::TubeType, r) = std::to_string(code - 1);
        if (r == 1) {
            state.RowFlags[0] = 0;
            tubeInGroup = 0;
        } else {
            int above = -1;
            // A tube joins the group only if the row directly above has the same sample and test.
            // The same pair met again after another row starts a new group at tube 0.
            const bool sameGroup = g.Cell(BioCol::Name, r - 1) == sample &&
                                   CellInt(g.Cell(BioCol::Test, r - 1), above) && above == index;
            if (sameGroup) {
                // Copying the flags above keeps one parity through the group, while the duplicate
                // bit marks its tubes after the first.
                state.RowFlags[r - 1] = static_cast<int16_t>(state.RowFlags[r - 2] | kRowDuplicate);
            } else {
                state.RowFlags[r - 1] = static_cast<int16_t>(~state.RowFlags[r - 2] & kRowParity);
                tubeInGroup = 0;
            }
        }
        const int channels = kind == TestKind::CpAll ? 5 : 4;
        for (int c = 0; c < channels; ++c) {
            const std::string probe = ExpectedProbe(test, tubeInGroup, c);
            // A "-" is copied without looking at the file, and an empty name leaves the cell as it
            // is. Any other name must occur somewhere in the probe text, or the import stops with
            // that name as the detail.
            if (probe == "-") {
                g.Cell(BioCol::FirstChannel + c, r) = "-";
                continue;
            }
            if (probe.empty()) continue;
            if (probeText.find(probe) == std::string::npos) return fail(i, probe);
            g.Cell(BioCol::FirstChannel + c, r) = probe;
        }
        // The next line of the group is checked against the probes of the test's next tube.
        ++tubeInGroup;
        state.BiocenoseRowCount = r;
    }
    ShowConcentrationChannel(state, 0);
    state.Auto_Fill = false;
    state.Free_Order = true;
    return result;
}

namespace {

PlateImport ImportRead(PlateRead read, const ProtocolState& current, const PlateReadInput& input, int instrumentKind) {
    PlateImport import;
    const std::string& prefix = input.Texts.ErrorImportFormat_str;
    import.ProfileRefused = read.ProfileRefused;
    // A specific refusal text takes precedence over the general detail. The message is built
    // before `read` is moved away, here and in the later refusals.
    if (!read.Placeable) {
        const std::string detail = read.Refusal.empty() ? read.Detail : read.Refusal;
        import.Message = prefix + " (" + detail + ")";
        import.Read = std::move(read);
        return import;
    }
    // Only the plate form brings its own plate, so the instrument check below does not apply to
    // the list form.
    const PlateGeometry plate = read.PlateForm ? PlateGeometryOfDeviceType(read.PlateKind) : current.Plate;
    if (read.PlateForm && instrumentKind >= 0 && read.PlateKind != instrumentKind) {
        import.Message = prefix + " (the file is for a plate of " + std::to_string(plate.TubeCount) +
                         " wells; the connected instrument takes " +
                         std::to_string(PlateGeometryOfDeviceType(instrumentKind).TubeCount) + ")";
        import.Read = std::move(read);
        return import;
    }
    // PlaceTubeLines reports success for an empty list, so without this check the result would be
    // an empty protocol.
    if (read.Lines.empty()) {
        import.Message = prefix + " (the file holds no tube)";
        import.Read = std::move(read);
        return import;
    }
    import.State = current;
    // The file of additional standards belongs to the protocol the plate replaces.
    import.State.ProtocolFileName.clear();
    // The geometry must be set before placing, because PlaceTubeLines takes its well limit and
    // well indexes from `State.Plate`.
    ApplyPlateGeometry(import.State, plate);
    ClearProtocolRows(import.State);
    import.State.NumProtocol = read.NumProtocol;
    import.Placement = PlaceTubeLines(import.State, read.Lines, *input.Tests, input.TestCount);
    if (!import.Placement.Ok) {
        // The line index counts from 0 and the message from 1: index 2 is shown as tube 3, with
        // the name of well index 2.
        const int i = import.Placement.FailedLine;
        import.Message = prefix + " " + import.Placement.Detail + "  (tube:" + std::to_string(i + 1) + "(" +
                         WellName(i, plate) + "))";
        import.Read = std::move(read);
        return import;
    }
    import.Ok = true;
    import.Read = std::move(read);
    return import;
}

}  // namespace

PlateImport ImportPlateFile(const std::filesystem::path& file, const ProtocolState& current,
                            const PlateReadInput& input, int instrumentKind) {
    return ImportRead(ReadPlateXml(file, input), current, input, instrumentKind);
}

PlateImport ImportPlateText(std::string_view bytes, const std::string& source, const ProtocolState& current,
                            const PlateReadInput& input, int instrumentKind) {
    return ImportRead(ReadPlateXmlText(bytes, source, input), current, input, instrumentKind);
}

}  // namespace lumora
