/*
 * Takes a working copy of a test and later writes back only the members that belong to the family
 * of the analysis kind. The biocenosis comment numbers leave the packed words as a plain list when
 * the copy is made and are packed again on the way back. Both directions walk the tubes and
 * channels in the same order and skip the same unused positions, which is what ties a list item to
 * its target.
 */
#include "testsettings/held_settings.h"

#include "testdefs/test_kinds.h"
#include "testsettings/settings_kinds.h"

namespace lumora {

// From here on the list, not the copied Index_Comments, carries the comment numbers:
// WriteHeldSettings takes them from BiocenoseComments, so a change made to Index_Comments inside
// the held record would not reach the test.
HeldSettings HoldSettings(const TEST_INFO& test) {
    HeldSettings held;
    held.Test = test;
    held.BiocenoseComments = UsedTargetComments(test);
    return held;
}

void WriteHeldSettings(const HeldSettings& held, int32_t analysisKind, TEST_INFO& test) {
    const TEST_INFO& h = held.Test;
    switch (FamilyDialogOfKind(analysisKind)) {
        case FamilyDialog::Hla:
            // The HLA dialog family can cover more kinds than this one; for a kind other than
            // HlaDq the test is left as it is.
            if (analysisKind != TestKind::HlaDq) break;
            test.Hla.HLA_MC = h.Hla.HLA_MC;
            test.Hla.HLA_MC_Names = h.Hla.HLA_MC_Names;
            test.Use_Difference = h.Use_Difference;
            test.Use_Abs = h.Use_Abs;
            test.MCurve_dt = h.MCurve_dt;
            test.MCurve_df = h.MCurve_df;
            test.Diff_dt = h.Diff_dt;
            break;
        case FamilyDialog::Rhd:
            test.Rhd.RHD_Borders = h.Rhd.RHD_Borders;
            test.Rhd.RHD_Kplus = h.Rhd.RHD_Kplus;
            test.Rhd.RHD_Kminus = h.Rhd.RHD_Kminus;
            break;
        case FamilyDialog::Gender:
            test.Gender.Gender_Borders = h.Gender.Gender_Borders;
            test.Gender.Gender_Kplus = h.Gender.Gender_Kplus;
            test.Gender.Gender_Kminus = h.Gender.Gender_Kminus;
            break;
        case FamilyDialog::Qp:
            test.Quality.QualityPackage_Ni_Param = h.Quality.QualityPackage_Ni_Param;
            test.Quality.QualityPackage_Ei_Param = h.Quality.QualityPackage_Ei_Param;
            test.Quality.QualityPackage_Min_Param = h.Quality.QualityPackage_Min_Param;
            test.Quality.QualityPackage_viewLog = h.Quality.QualityPackage_viewLog;
            break;
        case FamilyDialog::Immunity:
            test.Immunity.ImmunityPackage_Ni_Param = h.Immunity.ImmunityPackage_Ni_Param;
            test.Immunity.ImmunityPackage_Ei_Param = h.Immunity.ImmunityPackage_Ei_Param;
            test.Immunity.ImmunityPackage_Min_Param = h.Immunity.ImmunityPackage_Min_Param;
            test.Immunity.ImmunityPackage_border = h.Immunity.ImmunityPackage_border;
            test.Immunity.ImmunityPackage_borderColor = h.Immunity.ImmunityPackage_borderColor;
            break;
        case FamilyDialog::Hpv:
            test.Hpv.HPV_Ni_Param = h.Hpv.HPV_Ni_Param;
            test.Hpv.HPV_Ei_Param = h.Hpv.HPV_Ei_Param;
            test.Hpv.HPV_type_analysis = h.Hpv.HPV_type_analysis;
            test.Hpv.Coef_Norm = h.Hpv.Coef_Norm;
            test.Hpv.Type_Result = h.Hpv.Type_Result;
            test.Hpv.Min_Border = h.Hpv.Min_Border;
            test.Hpv.Type_Min_Border = h.Hpv.Type_Min_Border;
            test.Hpv.Sum_HPV = h.Hpv.Sum_HPV;
            break;
        case FamilyDialog::CpAll:
            test.CpAll.CpALL_property = h.CpAll.CpALL_property;
            break;
        case FamilyDialog::Snp4:
            test.CpAllMy.Property = h.CpAllMy.Property;
            break;
        case FamilyDialog::Biocenose: {
            auto& b = test.Biocenose;
            const auto& hb = h.Biocenose;
            b.Biocenose_Ni_Param = hb.Biocenose_Ni_Param;
            b.Biocenose_Ei_Param = hb.Biocenose_Ei_Param;
            b.Biocenose_Min_Param = hb.Biocenose_Min_Param;
            b.FinalFlame_Param = hb.FinalFlame_Param;
            b.Biocenose_type_analysis = hb.Biocenose_type_analysis;
            b.Border_Colors = hb.Border_Colors;
            b.Borders = hb.Borders;
            b.Biocenose_Delta_Param = hb.Biocenose_Delta_Param;
            // The used positions are read from the destination's own Index_Biocenose, which this
            // function does not copy. The list must therefore have been made from a test with the
            // same used targets, or the numbers land on other channels.
            PutUsedTargetComments(test, held.BiocenoseComments);
            test.Names_Comments = h.Names_Comments;
            b.auto_report = hb.auto_report;
            b.Auto_CBMO = hb.Auto_CBMO;
            b.coef_validity = hb.coef_validity;
            b.Biocenose_Type = hb.Biocenose_Type;
            break;
        }
        case FamilyDialog::None:
            break;
    }
}

std::vector<int> UsedTargetComments(const TEST_INFO& test) {
    std::vector<int> comments;
    for (int t = 0; t < BiocenoseRows; ++t)
        for (int c = 0; c < 4; ++c)
            if (WordByte(test.Index_Biocenose[static_cast<std::size_t>(t)], c) != 0)
                comments.push_back(WordByte(test.Index_Comments[static_cast<std::size_t>(t)], c));
    return comments;
}

void PutUsedTargetComments(TEST_INFO& test, const std::vector<int>& comments) {
    std::size_t k = 0;
    for (int t = 0; t < BiocenoseRows; ++t) {
        // Each word is built from zero, so the bytes of unused channels are cleared and no old
        // number stays behind.
        uint32_t word = 0;
        for (int c = 0; c < 4; ++c) {
            // An unused channel takes no number from the list. With Index_Biocenose bytes 3, 0, 5,
            // 0 and the list {2, 7}, channel 0 gets 2, channel 2 gets 7, and the word becomes
            // 0x00070002.
            if (WordByte(test.Index_Biocenose[static_cast<std::size_t>(t)], c) == 0) continue;
            // Only the low 8 bits are kept, so that a number cannot spill into the next channel's
            // byte: 300 would be stored as 44.
            if (k < comments.size()) word |= (static_cast<uint32_t>(comments[k]) & 0xFF) << (8 * c);
            ++k;
        }
        test.Index_Comments[static_cast<std::size_t>(t)] = static_cast<int32_t>(word);
    }
}

}  // namespace lumora
