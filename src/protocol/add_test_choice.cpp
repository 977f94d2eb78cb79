/*
 * Decides which tests can join a protocol and what the add-test dialog offers for the one chosen.
 * The protocol's row counts give a target grid and, for the biocenosis grid, a reference test;
 * both values then feed the availability checks and the initial choice. DescribeTestForBlock turns
 * a table entry into a view and takes the tube kinds back from CountControlsFor before it fills in
 * the counts. Nothing is kept between calls, and a chosen index that fails ValidTest gives a
 * refusal or a default view.
 */
#include "protocol/add_test_choice.h"

#include "protocol/test_packages.h"
#include "shell/analysis_items.h"
#include "shell/number_format.h"
#include "shell/text_lines.h"
#include "testdefs/test_editor_kinds.h"
#include "testdefs/test_info.h"
#include "testdefs/test_kinds.h"

namespace lumora {

int TargetGridOfProtocol(const ProtocolState& state) {
    const bool ordinary = state.ProtocolRowCount != 0;
    const bool bio = state.BiocenoseRowCount != 0;
    if (ordinary && !bio) return 0;
    if (bio && !ordinary) return 1;
    return -1;
}

std::optional<int> BiocenoseReferenceTest(const ProtocolState& state) {
    int v = 0;
    // The row count is checked before the cell is read, because a grid with one row has no row 1.
    if (state.Bio.RowCount() > 1 && CellInt(state.Bio.Cell(BioCol::Test, 1), v)) return v;
    return std::nullopt;
}

namespace {

// The three conditions leave one refusal: an HLA test against a reference that is not HLA. A test
// of a kind outside HLA joins whatever the reference is.
bool JoinsBiocenose(const TestTable& tests, int t, int b) {
    const int kind = tests[t].Type_Analysis;
    const int ref = tests[b].Type_Analysis;
    return kind == ref || (IsHlaKind(kind) && IsHlaKind(ref)) || !IsHlaKind(kind);
}

bool BiocenoseCandidate(const TEST_INFO& test) {
    return IsFamilyKind(test.Type_Analysis) || (test.Multi_Test && test.Type_MultiTest == 2);
}

}  // namespace

bool TestMayBeAdded(const TestTable& tests, int count, int t, int targetGrid, std::optional<int> bioReference) {
    if (!ValidTest(t, count)) return false;
    const TEST_INFO& test = tests[t];
    if (targetGrid == 0) return !IsFamilyKind(test.Type_Analysis) && test.Type_MultiTest != 2;
    if (targetGrid != 1) return true;
    if (!BiocenoseCandidate(test)) return false;
    // A missing reference becomes -1, which lies outside the table, so a candidate passes when
    // there is nothing to compare it with.
    const int b = bioReference.value_or(-1);
    return !ValidTest(b, count) || JoinsBiocenose(tests, t, b);
}

bool TestShownAvailable(const TestTable& tests, int count, int t, int targetGrid, std::optional<int> bioReference) {
    if (!ValidTest(t, count)) return false;
    const TEST_INFO& test = tests[t];
    if (targetGrid == 0) return !IsFamilyKind(test.Type_Analysis) && test.Type_MultiTest != 2;
    if (targetGrid != 1) return true;
    if (!BiocenoseCandidate(test)) return false;
    const int b = bioReference.value_or(0);
    return ValidTest(b, count) && JoinsBiocenose(tests, t, b);
}

// Filters 2 and 3 overlap: a multi-test of a family kind appears in both, while filter 1 leaves
// out either sort. An unknown filter value gives an empty list.
std::vector<int> FilterTests(const TestTable& tests, int count, int filter) {
    std::vector<int> out;
    for (int i = 0; i < count && i < MaxTests; ++i) {
        const TEST_INFO& test = tests[i];
        const bool family = IsFamilyKind(test.Type_Analysis);
        const bool keep = filter == 0 || (filter == 1 && !test.Multi_Test && !family) || (filter == 2 && family) ||
                          (filter == 3 && test.Multi_Test);
        if (keep) out.push_back(i);
    }
    return out;
}

int InitialTestIndex(const TestTable& tests, int count, int targetGrid, std::optional<int> bioReference) {
    if (targetGrid == 1) {
        int ref = bioReference.value_or(0);
        if (!ValidTest(ref, count)) ref = 0;
        // If test 0 is not valid either, the answer is still 0, so the result does not prove that
        // such a test exists.
        if (!ValidTest(ref, count)) return 0;
        const int kind = tests[ref].Type_Analysis;
        for (int i = 0; i < count && i < MaxTests; ++i)
            if (IsFamilyKind(tests[i].Type_Analysis) && tests[i].Type_Analysis == kind) return i;
    } else if (targetGrid == 0) {
        for (int i = 0; i < count && i < MaxTests; ++i)
            if (!IsFamilyKind(tests[i].Type_Analysis)) return i;
    }
    return 0;
}

BlockTestView DescribeTestForBlock(const TestTable& tests, int count, int t) {
    BlockTestView v;
    if (!ValidTest(t, count)) return v;
    const TEST_INFO& test = tests[t];
    const int kind = test.Type_Analysis;
    v.IsMultiTest = test.Multi_Test;
    if (v.IsMultiTest) {
        v.Components = SplitLines(test.Multi_Text);
        v.ComponentCount = static_cast<int>(v.Components.size());
        v.MultiTestIndex = t;
        int n = v.ComponentCount;
        // For Type_MultiTest 2 the label counts tubes, not components: two components of 8 and 12
        // tubes give 20 instead of 2. Names must match exactly, the first match in the table
        // counts, and a name not found adds nothing.
        if (test.Type_MultiTest == 2) {
            n = 0;
            for (const auto& name : v.Components)
                for (int i = 0; i < count && i < MaxTests; ++i)
                    if (tests[i].Name_Test == name) {
                        n += tests[i].CpAll.Count_tubes;
                        break;
                    }
            v.ChooseQualityReportForm = true;
        }
        v.ShowTubesLabel = true;
        v.TubesPerSample = n;
        v.NumCopySample = 1;
    }
    const int item = AnalysisItemOfKind(kind);
    // A CpAll test gets no fixed item, but the text below depends on the looked-up item, so it is
    // filled only when the lookup itself finds none.
    v.AnalysisItem = kind == TestKind::CpAll ? -1 : item;
    if (item < 0) v.UnlistedKindName = UnlistedKindText(kind);
    if (kind == TestKind::SnpTwoDyes) {
        v.TwoDyeRoles = true;
        v.StandardKindEnabled = false;
        v.RoleItems = {0, 1, 0, 0, 0};
    } else {
        for (int c = 0; c < 5; ++c) {
            // Nibbles 1 and 2 pick items 0 and 1; another value, 0 included, picks item 2.
            const int nibble = ChannelNibble(test.Type_Fluor, c);
            v.RoleItems[static_cast<size_t>(c)] = nibble == 1 ? 0 : nibble == 2 ? 1 : 2;
        }
    }
    // The low four bits of Type_Pump stand for sample, standard, K+ and K-, so binary 1101 checks
    // everything but the standard.
    for (int k = 0; k < 4; ++k) v.Kinds[static_cast<size_t>(k)] = (test.Type_Pump >> k) & 1;
    if (v.TwoDyeRoles) v.Kinds[1] = false;
    // The count controls check every kind of a CpAll test before the counts are taken, so
    // none of its counts is cleared as unchecked.
    v.Kinds = CountControlsFor(test, v.Kinds).Kinds;
    v.NumStandart = v.Kinds[1] ? TypePumpStandardCount(test.Type_Pump) : 0;
    v.NumCopyStandart = TypePumpStandardCopies(test.Type_Pump);
    v.NumKplus = v.Kinds[2] ? TypePumpPositiveCount(test.Type_Pump) : 0;
    v.NumKminus = v.Kinds[3] ? TypePumpNegativeCount(test.Type_Pump) : 0;
    // With samples checked, NumSample stays unset. The 0 written here is replaced by 1 in the
    // family branch below, so the order matters.
    if (!v.Kinds[0]) v.NumSample = 0;
    if (IsFamilyKind(kind)) {
        v.FamilyKind = true;
        v.NumSample = 1;
        const int n = FamilyTubesPerSample(test);
        if (!v.IsMultiTest) {
            v.TubesPerSample = n;
            v.ShowTubesLabel = true;
        }
        v.ControlFigure = n;
        const std::string method = TrimText(test.CpAll.CpALL_progMethod);
        if (kind == TestKind::Rhd || kind == TestKind::Gender) v.ControlFigure = 1;
        // Must run after the counts were taken from Type_Pump, because it replaces them with 1
        // positive and 3 negative controls.
        if (kind == TestKind::CpAll && (method == "Gender" || method == "RHD")) {
            v.ControlFigure = 1;
            v.NumKplus = 1;
            v.NumKminus = 3;
        }
        v.ShowControlLabels = true;
    }
    return v;
}

CountControls CountControlsFor(const TEST_INFO& test, std::array<bool, 4> kinds) {
    CountControls c;
    const int kind = test.Type_Analysis;
    // Comes first because the flags below are read from kinds.
    if (kind == TestKind::CpAll) kinds = {true, true, true, true};
    c.Kinds = kinds;
    const bool multi2 = test.Multi_Test && test.Type_MultiTest == 2;
    c.StandardsEnabled = kinds[1];
    c.StandardCountEnabled = kinds[1];
    c.StandardCopiesEnabled = kinds[1];
    c.StandardsFileEnabled = kinds[1];
    c.SamplesEnabled = kinds[0] || multi2;
    c.SampleCopiesEnabled = kinds[0] && !test.Multi_Test && !IsFamilyKind(kind);
    if (kind == TestKind::CpAll) {
        c.SampleCopiesEnabled = false;
        c.StandardsFileEnabled = false;
        c.StandardCopiesEnabled = false;
    }
    // For kinds other than these two, StandardsEnabled can stay on while the count, copies and
    // file are closed.
    if (kind != TestKind::Quantitative && kind != TestKind::RelativeNorm) {
        c.StandardCountEnabled = false;
        c.StandardCopiesEnabled = false;
        c.StandardsFileEnabled = false;
    }
    c.PositiveLabel = kinds[2];
    // The label follows the checked kind alone, while the count also needs Change_Test and a test
    // that is not a multi-test of Type_MultiTest 2. A label can therefore stand beside a closed
    // count.
    c.PositiveCount = kinds[2] && test.Change_Test && !multi2;
    c.NegativeLabel = kinds[3];
    c.NegativeCount = kinds[3] && test.Change_Test && !multi2;
    c.ControlsHeading = c.PositiveLabel || c.NegativeLabel;
    return c;
}

std::string StandardConcentrationText(double value) { return FormatGeneral(value, 8, 3); }

}  // namespace lumora
