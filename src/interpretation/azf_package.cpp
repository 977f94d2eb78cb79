// Analysis type 14, the AZF package page, kind 0x5000: per tube of each sample its target
// names, threshold cycles and verdicts; the sample heading on its first shown row and the
// sample's first material-control cycle in its record.
#include "interpretation/azf_package.h"

#include "analysis/standard_curve.h"
#include "interpretation/family_rows.h"
#include "interpretation/name_lookup.h"
#include "interpretation/print_format.h"
#include "shell/text_lines.h"
#include "testdefs/test_kinds.h"

namespace lumora {

namespace {

constexpr const char* kDeleted = "DEL";

// A cycle this low or none means the target did not rise.
bool Rose(double ct) { return ct > 1.0; }

std::string LimitVerdict(const ResultTableInput& frame, double ct, int limit, const char* present, const char* absent) {
    if (!Rose(ct)) return absent;
    return ct <= limit ? std::string(present) : frame.Texts.Invalid;
}

}  // namespace

std::string AzfMarkerText(const ResultTableInput& frame, std::string_view name, const TEST_INFO& test, double ct) {
    if (test.Type_Analysis != TestKind::Azf) return {};
    const std::string& table = frame.Texts.MultiLangValue;
    if (IsNameInList(table, name, kMarkerNames)) return "-";
    const AZF_Package& azf = test.Azf;
    if (IsNameInList(table, name, kMaterialControlNames)) return LimitVerdict(frame, ct, azf.Level_KBM, "+", "-");
    const std::string trimmed = TrimText(name);
    if (trimmed == "SRY" || name == frame.Texts.AzfSry) return LimitVerdict(frame, ct, azf.Level_SRY, "+", "-");
    return LimitVerdict(frame, ct, azf.Level_Result, "N", kDeleted);
}

void FillAzfPage(ResultFill& f) {
    const std::string& table = f.In.Texts.MultiLangValue;
    const auto perTube = [&](WalkedSample& sample, const WalkedTube& tube) {
        const int t = tube.Tube;
        BIOCENOSE_INFO& info = f.SampleInfo(sample.Index);
        const std::vector<std::string> targets = TubeTargets(sample.Test->Azf.Tube_Names, tube.Position);
        // A tube whose internal control did not rise cannot show a deletion: what did not rise
        // beside it is unknown, not deleted.
        bool controlFailed = false;
        for (int k = 0; k < static_cast<int>(targets.size()); ++k)
            if (IsNameInList(table, TrimText(targets[static_cast<std::size_t>(k)]), kInternalControlNames) &&
                !Rose(RoundToTenth(f.Ct(k, t))))
                controlFailed = true;

        std::string names;
        std::string cts;
        std::string verdicts;
        int height = 0;
        for (int k = 0; k < static_cast<int>(targets.size()); ++k) {
            const std::string n = TrimText(targets[static_cast<std::size_t>(k)]);
            if (NoTarget(n)) continue;
            const double c = RoundToTenth(f.Ct(k, t));
            const bool marker = IsNameInList(table, n, kMarkerNames);
            if (!f.In.ShowControlChannel && (marker || IsNameInList(table, n, kInternalControlNames))) continue;
            if (k != 0) {
                names += '\t';
                cts += '\t';
                verdicts += '\t';
            }
            height += kTargetLineHeight;
            names += n;
            std::string verdict = AzfMarkerText(f.In, n, *sample.Test, c);
            if (controlFailed && verdict == kDeleted) verdict = f.In.Texts.Invalid;
            verdicts += verdict;
            if (IsNameInList(table, n, kMaterialControlNames) && !(info.Values[1] > 0.0) && c > 0.0) info.Values[1] = c;
            cts += marker ? std::string("-") : c > 0.0 ? TrimText(PrintFixed(c, 4, 1)) : std::string("-");
        }
        BIOCENOSE_ANALYSIS& record = f.Records.TubeResults[static_cast<std::size_t>(t)];
        record.Text2 = names;
        record.Text5 = cts;
        record.Text1 = verdicts;
        f.Result(1, tube.Row, names);
        f.Result(2, tube.Row, cts);
        f.Result(3, tube.Row, verdicts);
        f.Result(6, tube.Row, {});
        SizeSampleRow(f, sample, tube, height, 6);
    };
    const auto none = [](WalkedSample&) {};
    WalkPackageSamples(f, TestKind::Azf, HeadingForm::Plain, false, none, perTube, none);
}

}  // namespace lumora
