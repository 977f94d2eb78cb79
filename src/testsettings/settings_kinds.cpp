/*
 * Maps an analysis kind to the settings dialog of its family and to the flags that describe that
 * family. The two functions list their kinds separately, so a new family kind has to be added to
 * both or the dialog and the flags disagree.
 */
#include "testsettings/settings_kinds.h"

#include "testdefs/test_kinds.h"

namespace lumora {

FamilyDialog FamilyDialogOfKind(int32_t kind) {
    switch (kind) {
        case TestKind::Hla:
        case TestKind::HlaDq: return FamilyDialog::Hla;
        case TestKind::Rhd: return FamilyDialog::Rhd;
        case TestKind::Gender: return FamilyDialog::Gender;
        case TestKind::Biocenose: return FamilyDialog::Biocenose;
        case TestKind::QualityPackage: return FamilyDialog::Qp;
        case TestKind::Hpv: return FamilyDialog::Hpv;
        case TestKind::Immunity: return FamilyDialog::Immunity;
        case TestKind::CpAll: return FamilyDialog::CpAll;
        // This kind leads to the Snp4 dialog, not to CpAll, and its flag below follows the same
        // split.
        case TestKind::CpAllMy: return FamilyDialog::Snp4;
        default: return FamilyDialog::None;
    }
}

FamilyFlags FamilyFlagsOfKind(int32_t kind) {
    FamilyFlags f;
    // Polymorphism has no counterpart in the switch above: SnpTwoDyes sets this flag yet gets
    // FamilyDialog::None.
    f.Polymorphism = kind == TestKind::SnpTwoDyes || IsMeltingSnpKind(kind);
    f.Biocenose = kind == TestKind::Biocenose;
    f.Hpv = kind == TestKind::Hpv;
    f.Qp = kind == TestKind::QualityPackage;
    f.Immunity = kind == TestKind::Immunity;
    f.Rhd = kind == TestKind::Rhd;
    f.Gender = kind == TestKind::Gender;
    f.Hla = kind == TestKind::Hla || kind == TestKind::HlaDq;
    f.CpAll = kind == TestKind::CpAll;
    f.Snp4 = kind == TestKind::CpAllMy;
    return f;
}

}  // namespace lumora
