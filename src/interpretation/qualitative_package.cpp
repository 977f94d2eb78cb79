// Analysis type 11, the qualitative package page, kind 0x3000: per tube of each sample its
// target names, threshold cycles, optional decimal-log quantities and verdicts, with the share
// of the total mass where the package has one; the sample heading on its first shown row.
#include "interpretation/qualitative_package.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "analysis/standard_curve.h"
#include "interpretation/family_rows.h"
#include "interpretation/name_lookup.h"
#include "interpretation/print_format.h"
#include "interpretation/text_lists.h"
#include "shell/text_lines.h"
#include "testdefs/test_kinds.h"

namespace lumora {

namespace {

// The verdict of a target that did not rise; the plain "-" is used for a missing cycle instead.
constexpr const char* kEnDash = "\u2013";
// The marker fluorescence is read at the second measurement.
constexpr int kMarkerPoint = 1;
// A marker tube must be more than this many times as bright as the sample's other tubes.
constexpr double kMarkerFactor = 5.0;

// Decides which channel's fluorescence is gathered, while QpResultText knows the marker by the
// frame's own word; a name must satisfy both for the marker rule to apply.
bool NamesMarker(const std::string& name) { return Contains(name, "Marker") || Contains(name, "Маркер"); }

double SourceFluor(const ResultFill& f, int channel, int tube) {
    const RunBuffers* run = f.In.Run;
    const int n = f.Frame.TubeCount;
    const int points = f.Frame.PointsCount;
    if (!run || tube < 0 || points <= kMarkerPoint) return 0.0;
    // The buffer runs by channel, then tube, then measurement: with 96 tubes and 40 points,
    // channel 1 of tube 2 is read at (96 + 2) * 40 + 1 = 3921.
    const std::size_t i = (static_cast<std::size_t>(channel) * static_cast<std::size_t>(n) + static_cast<std::size_t>(tube)) *
                              static_cast<std::size_t>(points) + kMarkerPoint;
    return i < run->RunFluor.size() ? run->RunFluor[i] : 0.0;
}

// The percentage of the total mass behind a positive verdict.
std::string MassShare(double quantity, double total) {
    // Both quantities are decimal logs, so their difference is a ratio: 5.0 against a total of 6.0
    // gives 10%.
    const double p = std::pow(10.0, quantity - total) * 100.0;
    if (p > 100.0) return " (>100%)";
    if (p < 1.0) return " (< 1%)";
    return " (" + PrintFixed(RoundToWhole(p), 1, 0) + "%)";
}

}  // namespace

std::string QpQuantityText(const TEST_INFO& test, int entry, double ct) {
    const Quality_Package& q = test.Quality;
    // The blank keeps the target's place in the tab-separated list, and QpResultText trims it to
    // "no quantity".
    if (!q.QualityPackage_viewLog) return " ";
    return LineQuantityText(q.QualityPackage_Ni_Param, q.QualityPackage_Ei_Param, q.QualityPackage_Min_Param, entry, ct);
}

// Works on parallel lists: entry i of the cycles and quantities belongs to name i. Each verdict
// passes through the rules in order, the plain cycle rule, the marker, the control's blank and the
// mass share, and a later rule can replace or extend what an earlier one set.
std::string QpResultText(const ResultTableInput& frame, std::string_view names, std::string_view cts,
                         std::string_view quantities, double totalMass, int markerPosition, int sampleTubes,
                         const std::vector<double>& markerFluor, bool controlFound, std::string_view controlCt) {
    const std::vector<std::string> nameList = SplitListItems(names, "\t");
    const std::vector<std::string> ctList = SplitListItems(cts, "\t");
    const std::vector<std::string> qtyList = SplitListItems(quantities, "\t");
    const auto item = [](const std::vector<std::string>& list, std::size_t i) { return i < list.size() ? list[i] : std::string(); };

    int control = FindNoCase(nameList, frame.Texts.Bk);
    if (control < 0)
        FindNameInList(frame.Texts.MultiLangValue, frame.Texts.Bk, control, true, JoinItems(nameList, kLineBreak),
                       kInternalControlNames);
    bool controlPresent = control >= 0;
    bool controlPositive = controlPresent && NumberOf(item(ctList, static_cast<std::size_t>(control))) > 0.0;
    // A hidden control is missing from the names, so its result comes through the last two
    // parameters. The index stays -1, and no target's verdict is blanked for it.
    if (!controlPresent && !frame.ShowControlChannel && controlFound) {
        controlPresent = true;
        controlPositive = NumberOf(controlCt) > 0.0;
    }

    std::vector<double> ct(nameList.size());
    std::vector<double> qty(nameList.size());
    bool anyPositive = false;
    // This pass must finish before any verdict is made, because the invalid rule asks whether
    // anything in the whole tube rose.
    for (std::size_t i = 0; i < nameList.size(); ++i) {
        ct[i] = NumberOf(item(ctList, i));
        anyPositive = anyPositive || ct[i] > 0.0;
        const std::string q = TrimText(item(qtyList, i));
        // A missing quantity becomes -1 rather than 0, since 0 would bar the "+" below and a
        // package without the log view could never show a positive target.
        qty[i] = q.empty() ? -1.0 : NumberOf(q);
    }

    std::vector<std::string> verdicts;
    for (std::size_t i = 0; i < nameList.size(); ++i) {
        const std::string& name = nameList[i];
        std::string v = kEnDash;
        double share = 0.0;
        if (ct[i] > 0.0 && qty[i] != 0.0) {
            v = "+";
            share = qty[i];
        } else if (!(ct[i] > 0.0) && controlPresent && !controlPositive && !anyPositive && static_cast<int>(i) != control) {
            v = frame.Texts.Invalid;
        }
        if (Contains(name, frame.Texts.Marker) && markerPosition >= 0) {
            double sum = 0.0;
            int others = 0;
            for (int k = 0; k < sampleTubes && k < static_cast<int>(markerFluor.size()); ++k) {
                const double value = markerFluor[static_cast<std::size_t>(k)];
                // NaN stands for a well without a tube, which must not pull the mean down.
                if (k == markerPosition || std::isnan(value)) continue;
                sum += value;
                ++others;
            }
            const double marker = markerPosition < static_cast<int>(markerFluor.size())
                                      ? markerFluor[static_cast<std::size_t>(markerPosition)]
                                      : 0.0;
            // A sample without another tube gives the marker nothing to stand out against.
            if (others == 0) v = "?";
            else v = kMarkerFactor * (sum / others) >= marker ? kEnDash : "+";
        }
        // Set before the share is added, so the blank also keeps a percentage off the control.
        if (controlPresent && static_cast<int>(i) == control) v = " ";
        if (totalMass > 0.0 && TrimText(v) == "+")
            v += Contains(name, frame.Texts.Kbm) ? std::string(" (...)") : MassShare(share, totalMass);
        verdicts.push_back(std::move(v));
    }
    return JoinItems(verdicts, "\t");
}

// Hands WalkPackageSamples one callback that sizes the sample's marker readings and one that
// builds a tube's lists, gets their verdicts, and writes them to both the records and the grid.
void FillQualitativePackagePage(ResultFill& f) {
    const std::string& table = f.In.Texts.MultiLangValue;
    std::vector<double> markerFluor;
    const auto begin = [&](WalkedSample& sample) { markerFluor.assign(sample.Tubes.size(), 0.0); };
    const auto perTube = [&](WalkedSample& sample, const WalkedTube& tube) {
        const int t = tube.Tube;
        const TEST_INFO& test = *sample.Test;
        BIOCENOSE_INFO& info = f.SampleInfo(sample.Index);
        std::string names;
        std::string cts;
        std::string qty;
        int height = 0;
        // Stays -1 in a tube without a marker, so readings left in markerFluor by another tube of
        // the sample are not judged.
        int marker = -1;
        std::string controlCt = "0";
        bool controlFound = false;
        const std::vector<std::string> targets = TubeTargets(test.Quality.Tube_Names, tube.Position);
        for (int k = 0; k < static_cast<int>(targets.size()); ++k) {
            const std::string n = TrimText(targets[static_cast<std::size_t>(k)]);
            if (NoTarget(n)) continue;
            const bool totalMass = IsNameInList(table, n, kTotalMassNames);
            if (totalMass) f.Records.PercentShown = true;
            const double c = RoundToTenth(f.Conc(k, t));
            if (IsNameInList(table, n, kInternalControlNames)) {
                // Noted before the channel may be skipped, so a hidden control can still make the
                // tube invalid.
                controlCt = PrintFixed(c, 4, 1);
                controlFound = true;
                if (!f.In.ShowControlChannel) continue;
            }
            // Skipped channels add no field, so a later channel may be the first one shown and
            // needs no tab. The lists stay aligned only while no field is empty.
            if (k != 0)
                for (std::string* text : {&names, &cts, &qty})
                    if (!text->empty()) *text += '\t';
            height += kTargetLineHeight;
            names += n;
            std::string ctItem;
            if (NamesMarker(n)) {
                ctItem = "...";
                // The position within the sample, not the plate's tube number, because markerFluor
                // is indexed that way.
                marker = tube.Position;
                for (std::size_t i = 0; i < sample.Tubes.size(); ++i)
                    markerFluor[i] = sample.Tubes[i] >= 0 ? SourceFluor(f, k, sample.Tubes[i])
                                                          : std::numeric_limits<double>::quiet_NaN();
            } else {
                ctItem = c > 0.0 ? PrintFixed(c, 4, 1) : std::string("-");
            }
            cts += TrimText(ctItem);
            // Four entries a tube: channel 1 of the tube at position 2 uses entry 9.
            const std::string q = QpQuantityText(test, tube.Position * 4 + k, c);
            qty += q;
            // Kept with the sample rather than the tube, so tubes walked later take their shares
            // from the same total.
            if (totalMass && NumberOf(q) > 0.0) info.Values[3] = NumberOf(q);
        }
        const std::string verdicts = QpResultText(f.In, names, cts, qty, info.Values[3], marker,
                                                  static_cast<int>(sample.Tubes.size()), markerFluor, controlFound, controlCt);
        BIOCENOSE_ANALYSIS& record = f.Records.TubeResults[static_cast<std::size_t>(t)];
        // The record's order differs from the grid's: names go to Text2 and cycles to Text1, but
        // to columns 1 and 2.
        record.Text2 = names;
        record.Text1 = cts;
        record.Text3 = qty;
        record.Text4 = verdicts;
        f.Result(1, tube.Row, names);
        f.Result(2, tube.Row, cts);
        f.Result(3, tube.Row, qty);
        f.Result(4, tube.Row, verdicts);
        f.Result(5, tube.Row, {});
        SizeSampleRow(f, sample, tube, height, 5);
    };
    WalkPackageSamples(f, TestKind::QualityPackage, HeadingForm::TestBlanksAsTildes, true, begin, perTube,
                       [](WalkedSample&) {});
}

}  // namespace lumora
