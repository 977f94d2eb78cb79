/*
 * Looks for two kinds of plate mistakes in the sample groups of a loaded run. CheckControlNames
 * joins each group's test and sample name into a key and reports tests where a key returns.
 * CheckMarkerPositions takes each group's wells in blocks, finds the marker channel from the
 * target names, and compares the marker tubes' reading with that of their neighbours. Both go from
 * well name to tube to test through the same helpers, where -1 or a null pointer means nothing
 * usable was found.
 */
#include "interpretation/sample_checks.h"

#include <algorithm>
#include <array>
#include <optional>
#include <vector>

#include "interpretation/name_lookup.h"
#include "interpretation/text_lists.h"
#include "platform/codepage.h"
#include "shell/text_lines.h"
#include "testdefs/test_kinds.h"

namespace lumora {

namespace {

constexpr int kMarkerBlock = 8;
// Counted from 0, so a run needs at least six points for this index to exist.
constexpr int kMarkerPoint = 5;  // the sixth measurement

bool IsControlSampleName(const std::string& name) {
    // The comparison is exact, so both letter cases are listed, and the Cyrillic letters need
    // entries of their own because they look like the Latin ones but are different characters.
    static const std::array<const char*, 8> names{"K-", "K+", "k-", "k+", "К-", "К+", "к-", "к+"};
    return std::any_of(names.begin(), names.end(), [&](const char* n) { return name == n; });
}

bool HasNoCase(const std::vector<std::string>& list, const std::string& text) {
    return std::any_of(list.begin(), list.end(), [&](const std::string& s) { return platform::EqualNoCaseUtf8(s, text); });
}

const TEST_INFO* TestOfTube(const AnalysisFrameData& frame, const TestTable& tests, int countTest, int tube) {
    if (tube < 0 || tube >= frame.TubeCount || tube >= kMaxTubes) return nullptr;
    const int index = frame.TubeTest[static_cast<std::size_t>(tube)];
    if (index < 0 || index >= countTest || index >= TestTable::Size()) return nullptr;
    return &tests[index];
}

int GroupCount(const AnalysisFrameData& frame) {
    const ReplicateGroupTables& g = frame.Replicates;
    // Limits the count to the shorter of the two lists, because the checks index names and wells
    // by the same group number.
    const int listed = static_cast<int>(std::min(g.ReplicateGroupWells.size(), g.ReplicateGroupSample.size()));
    return std::clamp(g.ReplicateGroupCount, 0, listed);
}

int TubeOfWell(const std::string& well, const AnalysisFrameData& frame, const PlateGeometry& plate) {
    if (TrimText(well).empty()) return -1;
    const int t = WellIndex(well, plate);
    return t >= 0 && t < frame.TubeCount ? t : -1;
}

// The channel names of the tube at sample position p: line p of the family's target names, or
// for a biocenosis tube the names of the probes its code holds; nothing for any other kind.
std::optional<std::string> NamesLine(const TEST_INFO& test, int code, int p) {
    switch (test.Type_Analysis) {
        case TestKind::Hla:
        case TestKind::HlaDq: return GetLine(test.Hla.Tube_Names, p);
        case TestKind::QualityPackage: return GetLine(test.Quality.Tube_Names, p);
        case TestKind::Hpv: return GetLine(test.Hpv.Tube_Names, p);
        case TestKind::Azf: return GetLine(test.Azf.Tube_Names, p);
        case TestKind::Immunity: return GetLine(test.Immunity.Tube_Names, p);
        case TestKind::CpAll: return GetLine(test.CpAll.Tube_Names, p);
        case TestKind::CpAllMy: return GetLine(test.CpAllMy.Tube_Names, p);
        case TestKind::Biocenose: {
            std::string line;
            for (int c = 0; c < 4; ++c) {
                const int probe = (static_cast<unsigned>(code) >> (8 * c)) & 0xFF;
                line += probe == 0 ? std::string("-") : GetLine(test.Names_Biocenose, probe - 1);
                line += ";";
            }
            return line;
        }
        default: return std::nullopt;
    }
}

double Mean(const std::vector<double>& values) {
    double sum = 0.0;
    for (double v : values) sum += v;
    // Divides by the number of values, so the list must not be empty.
    return sum / static_cast<double>(values.size());
}

}  // namespace

bool CheckControlNames(const AnalysisFrameData& frame, const TestTable& tests, int countTest, const PlateGeometry& plate,
                       std::string& offending) {
    std::vector<std::string> seen;
    std::vector<std::string> reported;
    for (int g = 0; g < GroupCount(frame); ++g) {
        const std::string& name = frame.Replicates.ReplicateGroupSample[static_cast<std::size_t>(g)];
        const std::string& wells = frame.Replicates.ReplicateGroupWells[static_cast<std::size_t>(g)];
        // The group's first well stands for the whole group. Without a comma find returns npos and
        // substr takes the entire text.
        const int t = TubeOfWell(wells.substr(0, wells.find(',')), frame, plate);
        // A group whose first tube names no test of the table has no test to report.
        const TEST_INFO* test = TestOfTube(frame, tests, countTest, t);
        if (!test) continue;
        if (test->Type_Analysis != TestKind::CpAll && IsControlSampleName(name)) continue;
        // The test name is part of the key, so the same sample name under two different tests is
        // no clash.
        const std::string key = test->Name_Test + "__" + name;
        // The first sight of a key is just remembered; a repeat reports the test, and the second
        // list keeps a test with several repeats from being named twice. Letter case does not make
        // names different.
        if (!HasNoCase(seen, key)) seen.push_back(key);
        else if (!HasNoCase(reported, test->Name_Test)) reported.push_back(test->Name_Test);
    }
    if (reported.empty()) return true;
    // Touched only on failure, so the caller's text stays as it was when the check passes.
    offending.clear();
    for (std::size_t i = 0; i < reported.size(); ++i) offending += (i ? ", " : "") + reported[i];
    return false;
}

std::string CheckMarkerPositions(const AnalysisFrameData& frame, const RunBuffers& run, const TestTable& tests,
                                 int countTest, const PlateGeometry& plate, std::string_view nameTable) {
    const int N = std::clamp(frame.TubeCount, 0, kMaxTubes);
    const int P = frame.PointsCount;
    // Without a sixth measurement of every tube there is nothing to compare.
    if (P <= kMarkerPoint || run.RunFluor.size() < static_cast<std::size_t>(kChannelCount) * N * P) return {};
    const auto fluor = [&](int dye, int tube) {
        // Readings run by dye, then tube, then point. With 96 tubes and 40 points, dye 1 and tube
        // 2 read index (96 + 2) * 40 + 5 = 3925. The size test above covers the largest such
        // index.
        return run.RunFluor[(static_cast<std::size_t>(dye) * N + static_cast<std::size_t>(tube)) * P + kMarkerPoint];
    };
    std::string warning;
    for (int g = 0; g < GroupCount(frame); ++g) {
        const std::vector<std::string> wells = SplitListItems(frame.Replicates.ReplicateGroupWells[static_cast<std::size_t>(g)], ",");
        const int n = static_cast<int>(wells.size());
        // Only whole blocks are formed once there are eight wells: 20 wells make two blocks and
        // the last four are not compared, while 5 wells make one block of five.
        const int blocks = n >= kMarkerBlock ? n / kMarkerBlock : 1;
        const int size = n >= kMarkerBlock ? kMarkerBlock : n;
        for (int j = 0; j < blocks; ++j) {
            bool ok = true;
            int marker = -1;
            std::vector<double> markerValues;
            std::vector<int> markerPositions;
            std::vector<int> blockTubes(static_cast<std::size_t>(size), -1);
            std::vector<std::vector<std::string>> blockNames(static_cast<std::size_t>(size));
            for (int b = 0; b < size && ok; ++b) {
                // The target names go by position in the whole sample, not in the block: tube 2 of
                // the second block is position 10.
                const int p = kMarkerBlock * j + b;
                const int t = TubeOfWell(wells[static_cast<std::size_t>(p)], frame, plate);
                const TEST_INFO* test = TestOfTube(frame, tests, countTest, t);
                const std::optional<std::string> line =
                    test ? NamesLine(*test, frame.TubeCode[static_cast<std::size_t>(t)], p) : std::nullopt;
                // One tube without a known test or name line drops the whole block. In a block
                // that passes, every entry of blockTubes is therefore a real tube, which the
                // readings taken below depend on.
                if (!line) {
                    ok = false;
                    break;
                }
                blockTubes[static_cast<std::size_t>(b)] = t;
                blockNames[static_cast<std::size_t>(b)] = SplitListItems(*line, ";");
                const auto& names = blockNames[static_cast<std::size_t>(b)];
                for (int e = 0; e < static_cast<int>(names.size()) && e < kChannelCount; ++e) {
                    if (!IsNameInList(nameTable, TrimText(names[static_cast<std::size_t>(e)]), kMarkerNames)) continue;
                    // The markers of a block must share one channel, since a single channel is
                    // compared below. A second channel clears ok, which also ends the loop over
                    // the tubes.
                    if (marker >= 0 && marker != e) {
                        ok = false;
                        break;
                    }
                    marker = e;
                    markerValues.push_back(fluor(e, t));
                    markerPositions.push_back(b);
                }
            }
            if (!ok || markerPositions.empty() || marker < 0) continue;
            std::vector<double> all;
            std::vector<double> empty;
            for (int b = 0; b < size; ++b) {
                if (std::find(markerPositions.begin(), markerPositions.end(), b) != markerPositions.end()) continue;
                const double v = fluor(marker, blockTubes[static_cast<std::size_t>(b)]);
                all.push_back(v);
                const auto& names = blockNames[static_cast<std::size_t>(b)];
                const std::string name =
                    static_cast<std::size_t>(marker) < names.size() ? TrimText(names[static_cast<std::size_t>(marker)]) : std::string();
                // Tubes with no target in the marker channel give the better background, as their
                // signal there cannot come from a target. The mean of all non-marker tubes is used
                // when there are none.
                if (name.empty() || name == "-") empty.push_back(v);
            }
            if (all.empty()) break;
            const double mean = empty.empty() ? Mean(all) : Mean(empty);
            for (std::size_t i = 0; i < markerValues.size(); ++i) {
                // With a mean of 200 the limit is 600: a marker at 550 is warned about, one at
                // exactly 600 is not.
                if (!(3.0 * mean > markerValues[i])) continue;
                if (!warning.empty()) warning += ",";
                warning += " " + WellName(blockTubes[static_cast<std::size_t>(markerPositions[i])], plate);
            }
        }
    }
    return warning;
}

}  // namespace lumora
