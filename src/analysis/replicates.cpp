/*
 * Gathers tubes into replicate groups from bit fields in each tube's copy code, then works out
 * mean and variation per group and channel, all held in the frame's replicate tables. Grouping
 * comes first, because it clears the tables and writes the well lists from which the statistics
 * step takes its tubes. A separate calculation turns the difference between the Ct values of
 * channels 0 and 1 into a content figure, using a line fitted through the tubes of known
 * concentration. It shares the frame but does not use the groups.
 */
#include "analysis/replicates.h"

#include "analysis/standard_curve.h"

#include <algorithm>
#include <cmath>

namespace lumora {

namespace {

constexpr const char* kIncorrectDataKey = "IncorrectData_str";

// Bits 8 to 19 of the copy code, so the result lies in 0..4095; 0x0302 gives 3. The lookup table
// in BuildReplicateGroups has 4096 entries to match this mask, and 0 there means the tube belongs
// to no group.
int SequenceNumber(int code) { return (code >> 8) & 0xfff; }

void ClearGroups(ReplicateGroupTables& groups) {
    groups.ReplicateGroupCount = 0;
    groups.ReplicateGroupMember.clear();
    groups.ReplicateGroupType.clear();
    groups.ReplicateGroupWells.clear();
    groups.ReplicateGroupSample.clear();
    groups.ReplicateMeanCt.fill(0.0);
    groups.ReplicateCvCt.fill(0.0);
    groups.ReplicateMeanConc.fill(0.0);
    groups.ReplicateCvConc.fill(0.0);
}

struct SeriesStats {
    double mean = 0.0;
    double cv = 0.0;
};

// Mean and coefficient of variation in percent, using the sample deviation (divisor n - 1). Values
// 20 and 22 give mean 21, squares 2, deviation 1.414 and a variation of about 6.73. An empty list
// gives zeros, and a mean of 0 gives variation 0 instead of a division by zero.
SeriesStats Statistics(const std::vector<double>& values) {
    SeriesStats stats;
    if (values.empty()) return stats;
    double sum = 0.0;
    for (double v : values) sum += v;
    const double n = static_cast<double>(values.size());
    stats.mean = sum / n;
    // A group of one tube has no spread: its variation is none (shown "-"), not the 100 % that
    // would read as a failed replicate.
    if (values.size() < 2) return stats;
    double squares = 0.0;
    for (double v : values) squares += (v - stats.mean) * (v - stats.mean);
    const double deviation = std::sqrt(squares / (n - 1.0));
    stats.cv = stats.mean > 0.0 ? deviation / stats.mean * 100.0 : 0.0;
    return stats;
}

}  // namespace

// For these types BuildReplicateGroups takes in every tube, whether it is selected or not.
bool IsFamilyAnalysisType(int type) {
    switch (type) {
        case 8: case 10: case 11: case 12: case 13: case 14: case 15: case 16: case 18: case 19: case 20:
            return true;
        default:
            return false;
    }
}

// Either view flag is enough on its own, whatever the analysis type. The answer decides whether
// the replicate statistics read melting peaks or Ct and concentration.
bool IsMeltingView(int type, const ResultViewState& view) {
    return type == 3 || type == 7 || type == 9 || type == 17 || view.ShowMelting || view.CpAllMode;
}

// Turns a group's well list back into tube indices. Indices outside 0..tubeCount - 1 are dropped,
// so callers can index the frame's per-tube tables without a further check.
std::vector<int> GroupTubes(const std::string& wells, const PlateGeometry& plate, int tubeCount) {
    std::vector<int> tubes;
    if (wells.empty()) return tubes;
    for (int t : ParseWellList(wells, plate)) {
        if (t >= 0 && t < tubeCount) tubes.push_back(t);
    }
    return tubes;
}

// Walks the tubes by sequence number, not by position. Bit 0 of the code marks the run a tube
// belongs to: a change of that bit starts a new group, and bit 1 lets a later tube of the same run
// join. Codes 0x0100, 0x0202, 0x0301 give two groups, the first with sequence numbers 1 and 2, the
// second with 3.
void BuildReplicateGroups(AnalysisFrameData& frame, int analysisType, const PlateGeometry& plate) {
    ReplicateGroupTables& groups = frame.Replicates;
    ClearGroups(groups);
    const int N = frame.TubeCount;
    const bool everyTube = IsFamilyAnalysisType(analysisType);
    auto takesPart = [&](int t) { return everyTube || frame.Tube_Selected[static_cast<std::size_t>(t)] != 0; };

    // First tube of every sequence number; grouping walks the numbers in order and passes over
    // the ones no tube carries.
    std::vector<int> firstTube(4096, -1);
    int highest = 0;
    for (int t = 0; t < N; ++t) {
        const int s = SequenceNumber(frame.TubeCopyCode[static_cast<std::size_t>(t)]);
        // When two tubes carry the same sequence number, the lower tube index wins and the other
        // enters no group.
        if (s > 0 && firstTube[static_cast<std::size_t>(s)] < 0) {
            firstTube[static_cast<std::size_t>(s)] = t;
            highest = std::max(highest, s);
        }
    }
    int parity = -1;
    bool groupOpen = false;
    bool first = true;
    for (int s = 1; s <= highest; ++s) {
        const int t = firstTube[static_cast<std::size_t>(s)];
        if (t < 0) continue;
        const int code = frame.TubeCopyCode[static_cast<std::size_t>(t)];
        const int tubeParity = code & 1;
        // Same parity as the tube before means the same run. A tube that is not taking part or
        // lacks bit 1 is left out, but the run goes on after it.
        if (!first && tubeParity == parity) {
            if (takesPart(t) && (code & 2) != 0 && groupOpen) {
                const int g = groups.ReplicateGroupCount - 1;
                groups.ReplicateGroupMember[static_cast<std::size_t>(g)][static_cast<std::size_t>(t)] = 1;
                auto& wells = groups.ReplicateGroupWells[static_cast<std::size_t>(g)];
                wells += ",";
                wells += WellName(t, plate);
            }
            continue;
        }
        first = false;
        parity = tubeParity;
        // A run whose leading tube does not take part stays closed, so its later tubes are dropped
        // even if they are selected. Parity is stored beforehand so that they are still recognised
        // as that run.
        groupOpen = takesPart(t);
        if (!groupOpen) continue;
        std::array<std::uint8_t, kMaxTubes> members{};
        members[static_cast<std::size_t>(t)] = 1;
        groups.ReplicateGroupMember.push_back(members);
        groups.ReplicateGroupType.push_back(frame.TubeUsed[static_cast<std::size_t>(t)]);
        groups.ReplicateGroupWells.push_back(WellName(t, plate));
        groups.ReplicateGroupSample.push_back(frame.TubeName[static_cast<std::size_t>(t)]);
        ++groups.ReplicateGroupCount;
    }
}

void CalculateReplicateStatistics(AnalysisFrameData& frame, int analysisType, const ResultViewState& view,
                                  const PlateGeometry& plate) {
    ReplicateGroupTables& groups = frame.Replicates;
    const int N = frame.TubeCount;
    const bool melting = IsMeltingView(analysisType, view);
    // Results are stored at c * N + g, so a group index of N or more would land in the next
    // channel's cells.
    for (int g = 0; g < groups.ReplicateGroupCount && g < N; ++g) {
        const auto tubes = GroupTubes(groups.ReplicateGroupWells[static_cast<std::size_t>(g)], plate, N);
        if (tubes.empty()) continue;
        // The first tube's channel mask stands for the whole group. Each channel has four bits, so
        // channel 2 is tested on bits 8 to 11; a channel with none set keeps the zeros left by
        // ClearGroups.
        const int mask = frame.TubeChannelMask[static_cast<std::size_t>(tubes.front())];
        for (int c = 0; c < kChannelCount; ++c) {
            if (((mask >> (4 * c)) & 15) == 0) continue;
            std::vector<double> first;
            std::vector<double> second;
            for (int t : tubes) {
                const auto tube = static_cast<std::size_t>(t);
                // In a melting view the first two peaks take the places of Ct and concentration,
                // so the Ct and Conc tables then hold peak statistics.
                const double a = melting ? frame.McPeaks[tube][static_cast<std::size_t>(c)][0] : frame.CtValue[static_cast<std::size_t>(frame.Cell(c, t))];
                const double b = melting ? frame.McPeaks[tube][static_cast<std::size_t>(c)][1] : frame.ConcValue[static_cast<std::size_t>(frame.Cell(c, t))];
                // A tube without a value (none, or a curve that never reached its threshold)
                // counts as 0: the group's mean falls and its variation rises, so a replicate
                // that failed shows as such.
                first.push_back(std::max(a, 0.0));
                second.push_back(std::max(b, 0.0));
            }
            SeriesStats ct = Statistics(first);
            SeriesStats conc = Statistics(second);
            if (melting) {
                ct.cv = RoundToTenth(ct.cv);
                conc.cv = RoundToTenth(conc.cv);
            }
            const auto cell = static_cast<std::size_t>(c * N + g);
            groups.ReplicateMeanCt[cell] = ct.mean;
            groups.ReplicateCvCt[cell] = ct.cv;
            groups.ReplicateMeanConc[cell] = conc.mean;
            groups.ReplicateCvConc[cell] = conc.cv;
        }
    }
}

// The order matters: the statistics loop runs over the groups just built.
void CalculateInfoCopy(AnalysisFrameData& frame, int analysisType, const ResultViewState& view, const PlateGeometry& plate) {
    BuildReplicateGroups(frame, analysisType, plate);
    CalculateReplicateStatistics(frame, analysisType, view, plate);
}

// Fits log10 of the known concentration against the Ct difference, then reads the other tubes off
// that line. Standards at differences 2 and 4 with concentrations 10 and 1000 give slope 1 and
// intercept -1, so a tube at difference 3 gets 10^2 = 100. A content of -1 means no result.
void CalculateGmiContent(AnalysisFrameData& frame, std::vector<AnalysisMessage>* messages) {
    const int N = frame.TubeCount;
    std::vector<double> x;
    std::vector<double> y;
    for (int t = 0; t < N; ++t) {
        const auto tube = static_cast<std::size_t>(t);
        const double A = frame.CtValue[static_cast<std::size_t>(frame.Cell(0, t))];
        const double B = frame.CtValue[static_cast<std::size_t>(frame.Cell(1, t))];
        frame.GmiDeltaCt[tube] = B - A;
        frame.GmiMark[tube] = 0;
        if (B <= 0 && A > 0) {
            // Only channel 0 has a value: the tube gets a fixed small content, which the line does
            // not replace later.
            frame.GmiContent[tube] = 0.001;
            frame.GmiMark[tube] = 1;
        } else if (B > 0 && A <= 0) {
            frame.GmiContent[tube] = -1.0;
            frame.GmiMark[tube] = 1;
        } else if (A > 0 && B > 0) {
            frame.GmiMark[tube] = 1;
            const double conc = frame.TubeConc[static_cast<std::size_t>(0 * kMaxTubes + t)];
            // Tubes of this kind supply the fit points and keep their entered concentration. One
            // without a positive concentration is left out, since its logarithm could not be used.
            if (frame.TubeUsed[tube] == 1) {
                frame.GmiContent[tube] = conc > 0 ? conc : -1.0;
                if (conc > 0) {
                    x.push_back(frame.GmiDeltaCt[tube]);
                    y.push_back(std::log10(conc));
                }
            } else {
                // Zero marks a tube still to be calculated; the last loop fills in only marked
                // tubes that hold exactly this value.
                frame.GmiContent[tube] = 0.0;
            }
        } else {
            frame.GmiContent[tube] = -1.0;
        }
    }
    double intercept = 0.0;
    double slope = 0.0;
    LineFitStatus status = LineFitStatus::Ok;
    if (x.size() == 2) {
        // The two fit functions take intercept and slope in opposite order.
        FitStandardCurveTwoPoints(x.data(), y.data(), intercept, slope, &status);
    } else if (x.size() > 2) {
        FitStandardCurve(x.data(), y.data(), static_cast<int>(x.size()), slope, intercept, &status);
    }
    // Without a usable line every tube is reset, including the fixed 0.001 entries; the Ct
    // differences stay. The warning is given only when there were enough points but the fit was
    // degenerate, not when standards are simply too few.
    if (x.size() < 2 || status == LineFitStatus::Degenerate) {
        if (x.size() >= 2 && messages != nullptr) {
            messages->push_back({AnalysisMessage::Kind::Warning, kIncorrectDataKey, "", -1});
        }
        for (int t = 0; t < N; ++t) {
            frame.GmiContent[static_cast<std::size_t>(t)] = -1.0;
            frame.GmiMark[static_cast<std::size_t>(t)] = 0;
        }
        frame.GmiIntercept = 0.0;
        frame.GmiSlope = 0.0;
        return;
    }
    for (int t = 0; t < N; ++t) {
        const auto tube = static_cast<std::size_t>(t);
        if (frame.GmiMark[tube] == 0 || frame.TubeUsed[tube] == 1 || frame.GmiContent[tube] != 0.0) continue;
        const double content = std::pow(10.0, slope * frame.GmiDeltaCt[tube] + intercept);
        frame.GmiContent[tube] = std::isnan(content) ? 0.0 : content;
    }
    frame.GmiIntercept = intercept;
    frame.GmiSlope = slope;
}

}  // namespace lumora
