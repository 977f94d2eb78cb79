/*
 * Links the cells of a plate file to the tubes of tests that need several tubes per sample.
 * TubeListOf gives a test's tubes as lines of probes, and both main steps rely on it.
 * RewritePlacement runs on the document first and writes one cell per tube, with ids of the form
 * test, backslash, probe. AssignTestTubes later takes the lines read from the cells and finds the
 * tube with the same probes. Tube lists separate probes by ";" while a line's test text separates
 * them by CR LF, so the two are brought to one form before they are compared.
 */
#include "protocol/plate_tubes.h"

#include <algorithm>

#include "protocol/test_packages.h"
#include "shell/text_lines.h"
#include "testdefs/test_info.h"
#include "testdefs/test_kinds.h"

namespace lumora {

namespace {

void ReplaceAll(std::string& text, std::string_view from, std::string_view to) {
    // An empty search text would be found at every position and the loop would not end.
    if (from.empty()) return;
    size_t pos = 0;
    while ((pos = text.find(from, pos)) != std::string::npos) {
        text.replace(pos, from.size(), to);
        // Continues behind the inserted text, so a replacement that contains the searched text is
        // not replaced again.
        pos += to.size();
    }
}

// The probe a tube line names for channel c ("" past the end of the line).
std::string ProbeOf(const std::string& lines, int tube, int channel) {
    const std::vector<std::string> names = TubeLineNames(lines, tube);
    return channel >= 0 && channel < static_cast<int>(names.size()) ? names[static_cast<size_t>(channel)] : "";
}

// The probe of channel c of tube t of a biocenosis test: the line of Names_Biocenose that
// byte c of the tube's index word names, nothing for 0.
std::string BiocenosisProbe(const TEST_INFO& test, int tube, int channel) {
    if (tube < 0 || tube >= static_cast<int>(test.Index_Biocenose.size())) return {};
    // The bytes count names from 1, with 0 for an unused channel. For the word 0x0302, channel 0
    // gives 2, the second name, and channel 1 gives 3, the third.
    const int n = (test.Index_Biocenose[static_cast<size_t>(tube)] >> (8 * channel)) & 0xFF;
    return n == 0 ? std::string() : GetLine(test.Names_Biocenose, n - 1);
}

bool Contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

}  // namespace

int FindTestIndex(const TestTable& tests, int count, std::string_view name) {
    for (int i = 0; i < count && i < MaxTests; ++i)
        if (tests[i].Name_Test == name) return i;
    return -1;
}

// Positions count from 0. On 12 columns and 8 rows, position 9 is column 10, row 1 along the rows,
// but column 2, row 2 down the columns. Sizes below 1 are raised to 1 to avoid dividing by zero.
ColumnRow WellColumnRow(int position, int columns, int rows, bool alongRows) {
    columns = std::max(columns, 1);
    rows = std::max(rows, 1);
    if (alongRows) return {position % columns + 1, position / columns + 1};
    return {position / rows + 1, position % rows + 1};
}

std::string BiocenosisTubeList(const TEST_INFO& test) {
    const int count = FamilyTubesPerSample(test);
    std::vector<std::string> tubes;
    for (int t = 0; t < count; ++t) {
        std::string line;
        for (int c = 0; c < 4; ++c) {
            // A tube past the end of the index words gets an empty line, so the list keeps one
            // line per tube.
            const int n = t < static_cast<int>(test.Index_Biocenose.size())
                              ? (test.Index_Biocenose[static_cast<size_t>(t)] >> (8 * c)) & 0xFF
                              : 0;
            // Unused channels are left out altogether, so a probe's place in the line does not
            // tell its channel.
            if (n != 0) line += GetLine(test.Names_Biocenose, n - 1) + ";";
        }
        tubes.push_back(line);
    }
    std::string out;
    for (size_t i = 0; i < tubes.size(); ++i) out += (i ? "\r\n" : "") + tubes[i];
    return out;
}

TestTubeList TubeListOf(const TEST_INFO& test) {
    TestTubeList list;
    if (test.Type_Analysis == TestKind::Biocenose) {
        list.Lines = BiocenosisTubeList(test);
        list.Count = FamilyTubesPerSample(test);
        return list;
    }
    // A null pointer means the test has no tube list, and Count stays 0.
    if (const std::string* names = PackageTubeNames(test)) {
        list.Lines = *names;
        list.Count = PackageTubeCount(test);
        list.Channels = test.Type_Analysis == TestKind::CpAll ? 5 : 4;
    }
    return list;
}

bool RewritePlacement(platform::XmlDocument& document, const TestTable& tests, int testCount,
                      const PlateGeometry& plate, std::string& missingTests, std::string& error) {
    missingTests.clear();
    error.clear();
    platform::XmlElement element = document.Root().Find("create_plate");
    if (!element) return true;
    const std::string mode = element.Attribute("cells_placement").value_or("");
    // Other placements need no rewriting and count as success with the document untouched.
    if (mode != "columns" && mode != "rows") return true;
    const bool alongRows = mode == "rows";

    struct Pair {
        int Test;
        std::string Name;
    };
    // The names and test indexes are copied out first, because the cells they come from are
    // removed before the new ones are written. A repeated pair is kept and takes wells of its own.
    std::vector<Pair> pairs;
    for (const platform::XmlElement& cell : element.Elements("cell")) {
        const std::string name = cell.Attribute("name").value_or("");
        if (TrimText(name).empty()) continue;
        for (const platform::XmlElement& test : cell.Elements("test")) {
            const std::string id = test.Attribute("id").value_or("");
            if (TrimText(id).empty()) continue;
            const int index = FindTestIndex(tests, testCount, id);
            if (index >= 0) {
                pairs.push_back({index, name});
            } else {
                missingTests += (missingTests.empty() ? "" : ",") + id;
            }
        }
    }
    if (pairs.empty()) return true;

    // Every pair's tubes must find a well: a plate too small for the file is refused, where
    // the pairs past its last well would otherwise be dropped without a word.
    const int wells = std::clamp(plate.TubeCount, 0, kProtocolCapacity);
    long long needed = 0;
    for (const Pair& pair : pairs) {
        const TestTubeList list = TubeListOf(tests[pair.Test]);
        // Has to count as the writing loop below does: a family test takes all its tubes, another
        // test takes one. Three samples of a 4-tube test and one of a plain test need 13 wells.
        needed += IsFamilyKind(tests[pair.Test].Type_Analysis) ? std::max(list.Count, 0) : 1;
    }
    // Decided before the children are removed, as the document could not be restored afterwards.
    if (needed > wells) {
        error = "the file's samples need " + std::to_string(needed) + " tubes; the plate has " +
                std::to_string(wells) + " wells";
        return false;
    }

    element.SetText("");  // every child removed: cells, the profile and the rest
    int position = 0;
    auto appendCell = [&](const std::string& name) {
        // The position is shared by all calls, so each new cell takes the next well whichever pair
        // it belongs to.
        const ColumnRow place = WellColumnRow(position++, plate.PlateColumns, plate.PlateRows, alongRows);
        platform::XmlElement cell = element.Add("cell");
        cell.SetAttribute("x", std::to_string(place.Column));
        cell.SetAttribute("y", std::to_string(place.Row));
        cell.SetAttribute("name", name);
        return cell;
    };
    for (const Pair& pair : pairs) {
        const TEST_INFO& test = tests[pair.Test];
        const TestTubeList list = TubeListOf(test);
        const bool biocenosis = test.Type_Analysis == TestKind::Biocenose;
        if (!IsFamilyKind(test.Type_Analysis)) {
            // The id is the bare test name; without a backslash, AssignTestTubes treats the cell
            // as a single tube.
            appendCell(pair.Name).Add("test").SetAttribute("id", test.Name_Test);
            continue;
        }
        for (int t = 0; t < list.Count; ++t) {
            platform::XmlElement cell = appendCell(pair.Name);
            for (int c = 0; c < list.Channels; ++c) {
                // A biocenosis list omits unused channels, so its probe is taken from the index
                // word, where the channel is still known.
                const std::string probe = biocenosis ? BiocenosisProbe(test, t, c) : ProbeOf(list.Lines, t, c);
                // A "-" stands for an unused channel. The line "A;-;B" gives two children, with n
                // = 1 and n = 3.
                if (probe.empty() || probe == "-") continue;
                platform::XmlElement child = cell.Add("test");
                child.SetAttribute("id", test.Name_Test + "\\" + probe);
                child.SetAttribute("n", std::to_string(c + 1));
            }
        }
    }
    return true;
}

int AssignTestTubes(std::vector<TubeLine>& lines, const TestTable& tests, int testCount,
                    const ProtocolFrameTexts& texts, std::string& detail) {
    // Results are built here and moved into the lines at the very end, so that both failure
    // returns leave the caller's lines as they were.
    std::vector<Samples_Info> work;
    for (const TubeLine& line : lines) {
        const std::vector<std::string> ids = SplitLines(line.Test);
        const std::string first = ids.empty() ? std::string() : ids.front();
        // The test's name is the part of the first id before the backslash, or the whole id when
        // there is none.
        const std::string name = first.substr(0, first.find('\\'));
        const int index = FindTestIndex(tests, testCount, name);
        if (index < 0) {
            detail = texts.AbsentResearch_str + " - " + name;
            return 1;
        }
        // Several ids, or a probe after a backslash, mean a tube of a multi-tube test. Any other
        // line becomes an entry of its own and is not merged with its neighbours.
        const bool multiTube = ids.size() > 1 || Contains(line.Test, "\\");
        if (!multiTube) {
            Samples_Info sample;
            sample.TestName = line.Test;
            sample.SampleName = line.Sample;
            Tubes_Info tube;
            tube.WellName = line.Well;
            tube.Probes = line.Test;
            sample.Tubes.push_back(tube);
            work.push_back(std::move(sample));
            continue;
        }
        const TEST_INFO& test = tests[index];
        TestTubeList list = TubeListOf(test);
        // Controls of the RhD and sex tests, and of CpAll tests computed like them, take one tube.
        const std::string& id = line.Sample;
        bool oneTube = false;
        if (test.Type_Analysis == TestKind::Rhd || test.Type_Analysis == TestKind::Gender)
            oneTube = Contains(id, "K+") || Contains(id, "K-");
        if (test.Type_Analysis == TestKind::CpAll &&
            (test.CpAll.CpALL_progMethod == "Gender" || test.CpAll.CpALL_progMethod == "RHD"))
            oneTube = Contains(id, "K+") || Contains(id, "K-") || Contains(id, "k+") || Contains(id, "k-");
        // With one tube left, the cell has to match the first line of the tube list.
        if (oneTube) list.Count = std::min(list.Count, 1);
        auto found = std::find_if(work.begin(), work.end(), [&](const Samples_Info& s) {
            return s.TestName == name && s.SampleName == line.Sample;
        });
        if (found == work.end()) {
            Samples_Info sample;
            sample.TestName = name;
            sample.SampleName = line.Sample;
            // All tubes are created at once with empty wells; those that no cell claims stay empty
            // and are still given out as lines.
            sample.Tubes.resize(static_cast<size_t>(std::max(list.Count, 0)));
            work.push_back(std::move(sample));
            // push_back may move the vector's elements, which makes the earlier iterator unusable.
            found = work.end() - 1;
        }
        std::string probes = line.Test;
        // Leaves the probes alone, still separated by CR LF: the ids T\P1 and T\P2 become P1 and
        // P2.
        ReplaceAll(probes, name + "\\", "");
        ReplaceAll(probes, "\r\n_0\r\n_1\r\n_2", "");
        bool taken = false;
        for (size_t t = 0; t < found->Tubes.size() && !taken; ++t) {
            std::string tube = GetLine(list.Lines, static_cast<int>(t));
            // Brings the list's line to the same form: "P1;-;P2;" becomes "P1;P2;", then "P1;P2",
            // then P1 and P2 separated by CR LF.
            ReplaceAll(tube, "-;", "");
            if (!tube.empty() && tube.back() == ';') tube.pop_back();
            ReplaceAll(tube, ";", "\r\n");
            Tubes_Info& info = found->Tubes[t];
            // A tube whose Probes already equal this line's test text is taken. A second identical
            // cell of the sample moves on to another tube with the same probes, or fails with 2
            // when there is none.
            if (tube == probes && info.Probes != line.Test) {
                info.WellName = line.Well;
                info.Probes = line.Test;
                taken = true;
            }
        }
        if (!taken) {
            ReplaceAll(probes, "\r\n", ";");
            detail = texts.AbsentResearch_str + " - " + name + ":" + probes;
            return 2;
        }
    }
    std::vector<TubeLine> out;
    out.reserve(lines.size());
    // Samples come out in the order they first appeared. Each tube starts as type "2" with
    // concentration "-1", which the plate reader then changes for standards and controls.
    for (const Samples_Info& sample : work)
        for (const Tubes_Info& tube : sample.Tubes) out.push_back({tube.WellName, sample.SampleName, tube.Probes, "2", "-1"});
    lines = std::move(out);
    return 0;
}

}  // namespace lumora
