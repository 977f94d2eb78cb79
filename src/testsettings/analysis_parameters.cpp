/*
 * Moves analysis parameters between the stored data and the controls of a dialog. The context's
 * tag decides where the values live, and DialogTest and EditedBlock turn it into pointers that may
 * be null; showing and applying both go through them. ShowParameters returns a session with the
 * view and with copies of settings that can be edited apart from the data. ApplyParameters needs
 * that same session back along with the control values. It checks the texts first and then writes,
 * so a refusal leaves the stored data alone.
 */
#include "testsettings/analysis_parameters.h"

#include <algorithm>
#include <cmath>

#include "shell/text_lines.h"
#include "testdefs/test_editor_load.h"
#include "testdefs/test_editor_melting.h"
#include "testdefs/test_kinds.h"
#include "testsettings/package_values.h"

namespace lumora {

namespace {

// An index must lie within both the context's count and the table's fixed size, because either one
// may be the smaller.
bool ValidIndex(const ParametersContext& c, int index) {
    return c.Tests && index >= 0 && index < c.TestCount && index < TestTable::Size();
}

bool MeltingPolymorphism(int32_t kind) { return IsMeltingSnpKind(kind); }

std::string ScaleText(double v) { return FixedDigitsText(v, 4, 1); }

// A scale edit's number; nothing for a text that is no number or lies beyond what the file
// keeps.
std::optional<double> ScaleValue(const std::string& text) {
    const auto v = CellNumber(text);
    if (!v || std::fabs(*v) > kScaleLimit) return std::nullopt;
    return v;
}

}  // namespace

MutationValues FrameMutationValues;

// Outside the editor this is the chosen test, whatever the tag, so a run over all tests can have
// one too. An index out of range gives null.
TEST_INFO* DialogTest(const ParametersContext& c) {
    if (c.Tag == ParametersTag::Editor) return c.EditorTest;
    return ValidIndex(c, c.ChosenTest) ? &(*c.Tests)[c.ChosenTest] : nullptr;
}

// Finds the preference block to edit: the editor's test, the chosen test, or the run's own block
// for the other tags. A single test that cannot be found gives null and doesn't fall back to the
// run's block.
TestPreference* EditedBlock(const ParametersContext& c) {
    if (c.Tag == ParametersTag::Editor) return c.EditorTest ? &c.EditorTest->Preference : nullptr;
    if (c.Tag == ParametersTag::OneTest) {
        TEST_INFO* t = DialogTest(c);
        return t ? &t->Preference : nullptr;
    }
    return c.RunPreference;
}

// Builds the view from the test, the frame values and the preference block. Later steps override
// earlier ones, so their order matters, above all for the height and the enabled flags.
ParametersSession ShowParameters(ParametersContext& c) {
    ParametersSession s;
    ParametersView& v = s.View;
    TEST_INFO* test = DialogTest(c);
    const bool editor = c.Tag == ParametersTag::Editor;
    const bool oneTest = c.Tag == ParametersTag::OneTest && test;
    const int32_t kind = editor ? 0 : c.AnalysisKind;
    if (!editor) v.Flags = FamilyFlagsOfKind(kind);

    // Levels, temperatures and alleles: the test's or the frame's.
    MutationValues frame = c.FrameMutation ? *c.FrameMutation : MutationValues{};
    // The levels come from the test for the editor and the single-test case, as 0 if the editor
    // has no test, and otherwise from the frame.
    const double level1 = oneTest || editor ? (test ? test->Level1_Mutation : 0.0) : frame.Level1;
    const double level2 = oneTest || editor ? (test ? test->Level2_Mutation : 0.0) : frame.Level2;
    std::array<double, 6> temperatures = frame.Temperatures;
    std::array<std::string, 2> alleles = frame.Alleles;
    // Unlike the levels, temperatures and alleles come from the test whenever there is one, under
    // any tag. ApplyParameters writes them back by the same rule.
    if (test) {
        temperatures = test->Temperature_Mutation;
        alleles = {test->Names_Mutation[0], test->Names_Mutation[1]};
    }

    if (!editor) {
        if (MeltingPolymorphism(kind)) {
            v.Page = PolymorphismPage::Melting;
            v.Melting = ShowMeltingPage(test, kind, temperatures, alleles);
        } else if (v.Flags.Biocenose) {
            v.Page = PolymorphismPage::Biocenose;
        }
        v.PageVisible = !v.Flags.PackageLike();
        if (v.Flags.Biocenose && test) {
            v.BioMax = ScaleText(test->Biocenose.Max_Scale_Bio);
            v.BioMin = ScaleText(test->Biocenose.Min_Scale_Bio);
            v.BioLevel = ScaleText(test->Biocenose.Level_Scale_Bio);
            v.BioLevelChecked = test->Biocenose.Level_Scale_Bio > 0;
        }
        // The session takes its settings from the test here; ApplyParameters hands them to
        // WriteHeldSettings once the values are accepted.
        if (test) s.Held = HoldSettings(*test);
    } else {
        v.Melting.Alleles = alleles;
    }

    TestPreference* block = EditedBlock(c);
    if (block) {
        // A criterion below the minimum is raised in the block itself, as soon as the dialog is
        // shown. One above the maximum is limited in the view alone.
        if (block->Criteria_PCR < kCriterionMin) block->Criteria_PCR = kCriterionMin;
        v.Criterion = std::clamp(block->Criteria_PCR, kCriterionMin, kCriterionMax);
        v.ThresholdStd = std::clamp(block->CoefThreshold_Default, kThresholdStdMin, kThresholdStdMax);
        v.AmplitudeNorm = block->Sts_AmplNorm;
        v.CalibratedData = block->View_CalibrationData_Analysis;
        // The file's coefficients count only along with calibrated data, so a set flag shows as
        // off without it.
        v.CoefFromFile = v.CalibratedData && c.CalCoefFromFile && *c.CalCoefFromFile;
        v.High = std::clamp(block->Threshold_PositiveResult, kValidityMin, kValidityMax);
        v.Low = std::clamp(block->Threshold_ValidityResult, kValidityMin, kValidityMax);
        // A stored threshold of 0 means that validation is off; ApplyParameters writes 0 to both
        // thresholds for an unchecked box.
        v.Validate = block->Threshold_PositiveResult != 0;
    }

    v.LevelsEnabled = v.Flags.Polymorphism;
    if (v.LevelsEnabled) {
        v.Level1 = LevelText(level1);
        v.Level2 = LevelText(level2);
    }

    // The last condition that holds decides: a Biocenose kind gets 420 for a single test, but 242
    // under any other tag.
    v.ClientHeight = v.Flags.Polymorphism ? 384 : 242;
    if (v.Flags.Biocenose) v.ClientHeight = 420;
    if (v.Flags.PackageLike()) v.ClientHeight = 280;
    if (c.Tag != ParametersTag::OneTest) v.ClientHeight = 242;
    v.AdditionalSettings = oneTest && FamilyDialogOfKind(kind) != FamilyDialog::None;

    if (!editor && (MeltingPolymorphism(kind) || kind == TestKind::Melting)) {
        v.PanelEnabled = false;
        v.PageEnabled = true;
    }
    // Overrides the melting case above: with these two tags the page is disabled as well.
    if (c.Tag == ParametersTag::AllTests || c.Tag == ParametersTag::NoRun) {
        v.PanelEnabled = false;
        v.PageEnabled = false;
    }
    if (c.ReportForms) s.ReportFormsCopy = *c.ReportForms;
    return s;
}

// Moves one level by the step and limits it against the other, which stays where it is. A step of
// 0 just brings the typed value into range. A level number other than 1 means the second level.
std::string ClampedLevelText(int level, const std::string& level1, const std::string& level2, double step) {
    const DecisionLevels l = ReadDecisionLevels(level1, level2);
    const double value = level == 1 ? ClampLevel1(l.Level1 + step, l.Level2) : ClampLevel2(l.Level2 + step, l.Level1);
    return LevelText(value);
}

// Returns nothing on success, or the name of the refused control with the key of its message.
std::optional<ParametersRefusal> ApplyParameters(ParametersContext& c, const ParametersSession& s,
                                                 const ParametersControls& k) {
    const ParametersView& v = s.View;
    TEST_INFO* test = DialogTest(c);
    const bool editor = c.Tag == ParametersTag::Editor;
    const bool oneTest = c.Tag == ParametersTag::OneTest && test;
    const int32_t kind = editor ? 0 : c.AnalysisKind;

    // Every value is read first; a refusal writes nothing.
    std::optional<double> level1, level2;
    // The flags come from the session's view, so the levels are checked exactly when
    // ShowParameters offered them for editing.
    if (v.Flags.Polymorphism) {
        level1 = CellNumber(TrimText(k.Level1));
        level2 = CellNumber(TrimText(k.Level2));
        if (!level1) return ParametersRefusal{"Edit_Level1", kValueNotNumberKey};
        if (!level2) return ParametersRefusal{"Edit_Level2", kValueNotNumberKey};
    }
    const bool melting = !editor && MeltingPolymorphism(kind) && k.GridEnabled;
    if (melting) {
        if (const auto bad = BadTemperatureCell(k.Melting)) return ParametersRefusal{"Polimorfizm_Grid", kValueNotNumberKey};
    }
    // The kind in the context and the kind in the test must both be Biocenose before the scale is
    // checked or written.
    const bool bioPage = oneTest && kind == TestKind::Biocenose && test->Type_Analysis == TestKind::Biocenose;
    std::optional<double> bioMax, bioMin, bioLevel;
    if (bioPage) {
        bioMax = ScaleValue(k.BioMax);
        bioMin = ScaleValue(k.BioMin);
        if (!bioMax) return ParametersRefusal{"Edit_Max", kValueOutOfRangeKey};
        if (!bioMin) return ParametersRefusal{"Edit_min0", kValueOutOfRangeKey};
        // The level's text is checked only while its box is ticked. Unticked, the level is stored
        // as 0, which ShowParameters shows as unticked again.
        if (k.BioLevelChecked) {
            bioLevel = ScaleValue(k.BioLevel);
            if (!bioLevel) return ParametersRefusal{"Edit_Level", kValueOutOfRangeKey};
        }
    }

    TestPreference* block = EditedBlock(c);
    if (block) {
        block->Criteria_PCR = std::max(k.Criterion, 2);
        block->CoefThreshold_Default = std::clamp(k.ThresholdStd, kThresholdStdMin, kThresholdStdMax);
        block->Sts_AmplNorm = k.AmplitudeNorm;
        block->View_CalibrationData_Analysis = k.CalibratedData;
    }
    if (v.Flags.Polymorphism) {
        if (oneTest) {
            // Both optionals hold a value here: they were filled under the same flag, and an empty
            // one has already returned a refusal.
            test->Level1_Mutation = *level1;
            test->Level2_Mutation = *level2;
        } else if (c.FrameMutation) {
            c.FrameMutation->Level1 = *level1;
            c.FrameMutation->Level2 = *level2;
        }
    }
    if (melting) {
        std::array<double, 6> temperatures{};
        std::array<std::string, 2> alleles;
        // Fills the local temperatures and alleles, which then go to the test if there is one and
        // otherwise to the frame values.
        ApplyMeltingPage(k.Melting, oneTest, kind, s.Held.Test, temperatures, alleles, oneTest ? test : nullptr);
        if (test) {
            test->Temperature_Mutation = temperatures;
            test->Names_Mutation[0] = alleles[0];
            test->Names_Mutation[1] = alleles[1];
        } else if (c.FrameMutation) {
            c.FrameMutation->Temperatures = temperatures;
            c.FrameMutation->Alleles = alleles;
        }
    }
    if (oneTest) {
        if (bioPage) {
            test->Biocenose.Max_Scale_Bio = *bioMax;
            test->Biocenose.Min_Scale_Bio = *bioMin;
            test->Biocenose.Level_Scale_Bio = k.BioLevelChecked ? *bioLevel : 0.0;
        }
        WriteHeldSettings(s.Held, kind, *test);
    }
    if (c.CalCoefFromFile) *c.CalCoefFromFile = k.CoefFromFile;
    if (block) {
        block->Threshold_PositiveResult = k.Validate ? std::clamp(k.High, kValidityMin, kValidityMax) : 0;
        block->Threshold_ValidityResult = k.Validate ? std::clamp(k.Low, kValidityMin, kValidityMax) : 0;
    }
    // The run's block is copied into the listed tests last, after its thresholds are written, so
    // that they get the complete set. Indexes out of range are skipped, and the copy resets
    // Sign_State to 0 in each test it changes.
    if (c.Tag == ParametersTag::AllTests && block) {
        for (int index : c.ListedTests) {
            if (!ValidIndex(c, index)) continue;
            TEST_INFO& listed = (*c.Tests)[index];
            listed.Preference = *block;
            listed.Sign_State = 0;
        }
    } else if ((c.Tag == ParametersTag::OneTest || c.Tag == ParametersTag::NoRun) && test) {
        test->Sign_State = 0;
    }
    if (c.ReportForms) *c.ReportForms = s.ReportFormsCopy;
    return std::nullopt;
}

}  // namespace lumora
