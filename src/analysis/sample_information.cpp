/*
 * Matches replicate groups with information records by sample name and test, and turns group
 * statistics into grid cells. Everything is read from frame.Replicates, so the groups must be
 * built before the list functions run, and the statistics calculated before the grid is filled.
 * The list functions append records or bind existing ones to a test; neither removes a record.
 */
#include "analysis/sample_information.h"

#include <algorithm>

#include "analysis/replicates.h"
#include "shell/number_format.h"
#include "shell/text_lines.h"
#include "shell/value_text.h"

namespace lumora {

namespace {

// The test of a group: that of its first well, 0 for a group without wells.
int GroupTest(const AnalysisFrameData& frame, int group, const PlateGeometry& plate) {
    // The first tube in list order decides, so the tests of the group's other tubes are not looked
    // at.
    const auto tubes = GroupTubes(frame.Replicates.ReplicateGroupWells[static_cast<std::size_t>(group)], plate, frame.TubeCount);
    return tubes.empty() ? 0 : frame.TubeTest[static_cast<std::size_t>(tubes.front())];
}

std::string Fixed(double value) {
    if (value <= 0.0) return "-";
    // The separators are a local copy, so clearing the thousands mark affects this text alone.
    NumberSeparators separators = CurrentNumberSeparators();
    separators.Thousands.clear();
    return FormatNumber(value, 4, 1, separators);
}

std::string Number(double value) { return value <= 0.0 ? "-" : ValueToTextNumber(value); }

}  // namespace

void PruneMedicInfoList(MedicInfoList& list, const AnalysisFrameData& frame, const PlateGeometry& plate) {
    const auto& groups = frame.Replicates;
    for (int g = 0; g < groups.ReplicateGroupCount; ++g) {
        const std::string& name = groups.ReplicateGroupSample[static_cast<std::size_t>(g)];
        const int test = GroupTest(frame, g, plate);
        bool skip = false;
        // Records appended by earlier groups are searched too. With an empty list and two groups
        // of sample A, both with test 3, the first adds a record and the second finds it and adds
        // nothing.
        for (const auto& record : list) {
            if (record.name == name) {
                skip = record.id_Test == test;
                break;
            }
        }
        if (skip) continue;
        Medic_Info record;
        record.name = name;
        record.id_Test = test;
        list.push_back(record);
    }
}

void SyncMedicInfoList(MedicInfoList& list, const AnalysisFrameData& frame, const PlateGeometry& plate) {
    const auto& groups = frame.Replicates;
    for (int g = 0; g < groups.ReplicateGroupCount; ++g) {
        const std::string name = TrimText(groups.ReplicateGroupSample[static_cast<std::size_t>(g)]);
        const int test = GroupTest(frame, g, plate);
        bool handled = false;
        for (auto& record : list) {
            // Both names are trimmed, so a record "A " still belongs to group "A".
            if (TrimText(record.name) != name) continue;
            if (record.id_Test == test) {
                handled = true;
                break;
            }
            // A negative test marks a record bound to no test. Its results are cleared on binding,
            // because they would otherwise appear under a test they were not obtained for.
            if (record.id_Test < 0) {
                record.id_Test = test;
                record.Results_Analysis.clear();
                record.Results_Analysis_User.clear();
                handled = true;
                break;
            }
        }
        if (handled) continue;
        Medic_Info added;
        // A sample already listed under another test passes its other fields on to the new record.
        // If A is listed with test 2 and a group has A with test 5, the copy keeps A's details,
        // takes test 5 and starts with empty results.
        for (const auto& record : list) {
            if (record.name == name) {
                added = record;
                break;
            }
        }
        added.name = name;
        added.id_Test = test;
        added.Results_Analysis.clear();
        added.Results_Analysis_User.clear();
        list.push_back(added);
    }
}

std::vector<StatisticRowTexts> StatisticGridTexts(const AnalysisFrameData& frame, int channel) {
    std::vector<StatisticRowTexts> rows;
    const auto& groups = frame.Replicates;
    // The limit by tube count keeps the cell index inside the channel's block, since each channel
    // has TubeCount cells. With 48 tubes, group 3 of channel 2 is cell 2 x 48 + 3 = 99.
    for (int g = 0; g < groups.ReplicateGroupCount && g < frame.TubeCount; ++g) {
        const auto cell = static_cast<std::size_t>(channel * frame.TubeCount + g);
        StatisticRowTexts row;
        row.Wells = groups.ReplicateGroupWells[static_cast<std::size_t>(g)];
        row.Sample = groups.ReplicateGroupSample[static_cast<std::size_t>(g)];
        row.MeanCt = Fixed(groups.ReplicateMeanCt[cell]);
        row.CvCt = Fixed(groups.ReplicateCvCt[cell]);
        row.MeanConc = Number(groups.ReplicateMeanConc[cell]);
        row.CvConc = Number(groups.ReplicateCvConc[cell]);
        rows.push_back(row);
    }
    return rows;
}

void FillStatisticGrid(ResultGrid& grid, const AnalysisFrameData& frame, int channel, const std::vector<int>& widths,
                       const WrapText& wrap) {
    const int n = std::clamp(frame.TubeCount, 0, kMaxTubes);
    grid.Resize(n + 1, 6);
    // All rows below row 0 are emptied and collapsed first, so rows of an earlier, longer group
    // list cannot stay visible.
    for (int r = 1; r <= n; ++r) {
        grid.ClearRow(r);
        grid.SetRowHeight(r, r == 1 ? 1 : kHiddenRowHeight);
    }
    const std::vector<StatisticRowTexts> rows = StatisticGridTexts(frame, std::clamp(channel, 0, kChannelCount - 1));
    const auto width = [&](int col) { return col < static_cast<int>(widths.size()) ? widths[static_cast<std::size_t>(col)] : 0; };
    for (int g = 0; g < static_cast<int>(rows.size()) && g < n; ++g) {
        const StatisticRowTexts& t = rows[static_cast<std::size_t>(g)];
        // The counts start at 1 because without `wrap` nothing sets them, and the row then gets
        // the normal height.
        int wellLines = 1;
        int sampleLines = 1;
        const int row = g + 1;
        grid.SetCell(0, row, wrap ? wrap(t.Wells, width(0), wellLines) : t.Wells);
        grid.SetCell(1, row, wrap ? wrap(t.Sample, width(1), sampleLines) : t.Sample);
        grid.SetCell(2, row, t.MeanCt);
        grid.SetCell(3, row, t.CvCt);
        grid.SetCell(4, row, t.MeanConc);
        grid.SetCell(5, row, t.CvConc);
        const int lines = std::max(wellLines, sampleLines);
        // The taller of the two wrapped cells sets the height: three lines give 2 x 20 x 0.8 + 20
        // = 52 pixels.
        grid.SetRowHeight(row, lines <= 1 ? kResultRowHeight : static_cast<int>((lines - 1) * 20 * 0.8 + 20));
    }
}

}  // namespace lumora
