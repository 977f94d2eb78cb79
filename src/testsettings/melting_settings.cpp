/*
 * Carries the melting-curve settings from a TEST_INFO to the page's texts and back.
 * ShowMeltingPage formats the stored values, ChooseInternalControl keeps the Cp box in step with
 * the chosen channel, and ApplyMeltingPage parses the texts again, so a value comes back with the
 * decimals the page showed. BadTemperatureCell has to run before Apply, which stores an unreadable
 * temperature as -1 without reporting it.
 */
#include "testsettings/melting_settings.h"

#include "shell/text_lines.h"
#include "testdefs/test_editor_load.h"
#include "testdefs/test_editor_melting.h"
#include "testdefs/test_editor_single.h"
#include "testdefs/test_kinds.h"
#include "testsettings/package_values.h"

namespace lumora {

namespace {

std::string F31(double v) { return FixedText(v, 3, 1); }

// "%lf" of an edit: the number at its start, 0 when there is none.
double EditValue(const std::string& text) { return CellNumber(text).value_or(0.0); }
int EditInt(const std::string& text) {
    int v = 0;
    return ScanLeadingInt(text, v) ? v : 0;
}

}  // namespace

MeltingPage ShowMeltingPage(const TEST_INFO* test, int32_t analysisKind, const std::array<double, 6>& temperatures,
                            const std::array<std::string, 2>& alleles) {
    MeltingPage page;
    // Only temperatures above 0 are shown. The unset value -1 gives a blank cell, which Apply
    // turns into -1 again; a stored 0 also shows blank and so comes back as -1.
    for (std::size_t i = 0; i < 6; ++i) page.Temperatures[i] = temperatures[i] > 0 ? FixedDigitsText(temperatures[i], 15, 1) : std::string();
    page.Alleles = alleles;
    if (!test) return page;
    page.UseDifference = test->Use_Difference;
    page.UseAbs = test->Use_Abs;
    page.Dt = F31(test->MCurve_dt);
    page.DiffDt = F31(test->Diff_dt);
    page.Df = F31(test->MCurve_df);
    const auto& mc = test->MeltCurve;
    // The dialog's kind and the test's own type must both match. The two modes share MCauto_P and
    // MCauto_Q, so without the second check the criteria of one mode would appear as those of the
    // other; on a mismatch the page keeps its defaults.
    if (analysisKind == TestKind::SnpMelting && test->Type_Analysis == TestKind::SnpMelting) {
        page.AutoPage = true;
        page.P = F31(mc.MCauto_P);
        // Q has two decimals in this mode and one in the standards mode, so 0.25 stays 0.25 only
        // here.
        page.Q = FixedText(mc.MCauto_Q, 4, 2);
        page.A = std::to_string(mc.MCauto_a);
        page.B = std::to_string(mc.MCauto_b);
        page.C = std::to_string(mc.MCauto_c);
        page.ValidityII = mc.MCauto_validity_II;
        page.McChannel = mc.MCauto_channel;
    }
    if (analysisKind == TestKind::SnpMeltingStandards && test->Type_Analysis == TestKind::SnpMeltingStandards) {
        page.StandardsPage = true;
        page.Pst = F31(mc.MCauto_P);
        page.Qst = F31(mc.MCauto_Q);
        page.Rst = F31(mc.MCauto_R);
        // Bit 0 stands for Fam and bit 1 for Hex: a stored 3 ticks both boxes, a 2 only Hex. Apply
        // builds the word from the same bits.
        page.FamChannel = (mc.MCauto_ChannelsAnalysis & 1) != 0;
        page.HexChannel = (mc.MCauto_ChannelsAnalysis & 2) != 0;
        page.QualitativeChannel = mc.MCauto_QualitativeChannel;
    }
    // The stored type counts from 1 and the list from 0: type 3 selects item 2, and a type of 0 or
    // less selects item 0.
    page.ReportItem = std::max(test->Type_MC_Analysis, 1) - 1;
    // The first channel whose role nibble is 2 is taken as the internal control. Item 0 means
    // none, so channel index 0 becomes item 1. Without such a channel the Cp box stays disabled at
    // 0.0.
    for (int c = 0; c < ChannelCount; ++c) {
        if (ChannelNibble(test->Type_Fluor, c) == 2) {
            page.IcItem = c + 1;
            page.CpMeltingEnabled = true;
            page.CpMelting = F31(test->Cp_melting);
            break;
        }
    }
    return page;
}

// An item outside 1..ChannelCount counts as no internal control. The caller gets the role word
// back and has to keep it, as the page holds only the item.
int32_t ChooseInternalControl(MeltingPage& page, int item) {
    page.IcItem = item > 0 && item <= ChannelCount ? item : 0;
    page.CpMeltingEnabled = page.IcItem > 0;
    if (page.IcItem > 0) {
        // A blank or unreadable Cp also reads as 0 and becomes 32.0; any other number already
        // typed is kept when the channel changes.
        if (EditValue(page.CpMelting) == 0.0) page.CpMelting = "32.0";
    } else {
        page.CpMelting = "0.0";
    }
    return TypeFluorForInternalControl(page.IcItem);
}

// Blank cells pass because they mean an unset temperature.
std::optional<int> BadTemperatureCell(const MeltingPage& page) {
    for (int i = 0; i < 6; ++i) {
        const std::string cell = TrimText(page.Temperatures[static_cast<std::size_t>(i)]);
        if (!cell.empty() && !CellNumber(cell)) return i;
    }
    return std::nullopt;
}

void ApplyMeltingPage(const MeltingPage& page, bool oneTest, int32_t analysisKind, const TEST_INFO& held,
                      std::array<double, 6>& temperatures, std::array<std::string, 2>& alleles, TEST_INFO* test) {
    for (std::size_t i = 0; i < 6; ++i) {
        const std::string cell = TrimText(page.Temperatures[i]);
        temperatures[i] = cell.empty() ? -1.0 : CellNumber(cell).value_or(-1.0);
    }
    alleles = page.Alleles;
    // The temperatures and allele names are already written at this point; everything below
    // belongs to a single test and needs one.
    if (!oneTest || !test) return;
    test->Use_Difference = page.UseDifference;
    test->Use_Abs = page.UseAbs;
    test->MCurve_dt = EditValue(page.Dt);
    test->Diff_dt = EditValue(page.DiffDt);
    test->MCurve_df = EditValue(page.Df);
    test->Cp_melting = EditValue(page.CpMelting);
    // The role word comes from `held`, not from page.IcItem, so a newly chosen internal control
    // reaches the test only if the word from ChooseInternalControl was put there first.
    test->Type_Fluor = held.Type_Fluor;
    test->Type_MC_Analysis = page.ReportItem + 1;
    auto& mc = test->MeltCurve;
    const auto& h = held.MeltCurve;
    // Just the fields of the chosen mode are written. For kinds other than these two, the criteria
    // and genotype texts in the test stay untouched.
    if (analysisKind == TestKind::SnpMeltingStandards) {
        mc.Homozygote_1 = h.Homozygote_1;
        mc.Homozygote_2 = h.Homozygote_2;
        mc.Heterozygote = h.Heterozygote;
        mc.Homozygote_1_second = h.Homozygote_1_second;
        mc.Homozygote_2_second = h.Homozygote_2_second;
        mc.Heterozygote_second = h.Heterozygote_second;
        mc.MCauto_P = EditValue(page.Pst);
        mc.MCauto_Q = EditValue(page.Qst);
        mc.MCauto_R = EditValue(page.Rst);
        mc.MCauto_ChannelsAnalysis = (page.FamChannel ? 1 : 0) | (page.HexChannel ? 2 : 0);
        mc.MCauto_QualitativeChannel = page.QualitativeChannel;
    }
    if (analysisKind == TestKind::SnpMelting) {
        mc.Homozygote_1 = h.Homozygote_1;
        mc.Homozygote_2 = h.Homozygote_2;
        mc.Invalid_type = h.Invalid_type;
        mc.Heterozygote = h.Heterozygote;
        mc.MCauto_P = EditValue(page.P);
        mc.MCauto_Q = EditValue(page.Q);
        mc.MCauto_validity_II = page.ValidityII;
        mc.MCauto_a = EditInt(page.A);
        mc.MCauto_b = EditInt(page.B);
        mc.MCauto_c = EditInt(page.C);
        mc.MCauto_channel = page.McChannel;
    }
}

std::string HeterozygoteName(const std::string& allele1, const std::string& allele2) { return allele1 + allele2; }

}  // namespace lumora
