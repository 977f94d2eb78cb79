// Which additional-settings dialog a test kind has, and the family flags the analysis-parameters
// dialog derives from the kind of the analysis frame's chosen kind-list item.
#pragma once

#include <cstdint>

namespace lumora {

// The family dialog of a test kind (None for every kind without one).
enum class FamilyDialog { None, Hla, Rhd, Gender, Biocenose, Qp, Hpv, Immunity, CpAll, Snp4 };
FamilyDialog FamilyDialogOfKind(int32_t kind);

// The family flags of an analysis kind.
struct FamilyFlags {
    bool Polymorphism = false;  // 0x200, 0x300, 0x310, 0x500
    bool Biocenose = false;
    bool Hpv = false;
    bool Qp = false;
    bool Immunity = false;
    bool Rhd = false;
    bool Gender = false;
    bool Hla = false;           // 0x400, 0x410
    bool CpAll = false;
    bool Snp4 = false;
    // The kinds whose dialog shows neither the dCp levels nor the melting page, only the
    // additional-settings button.
    bool PackageLike() const { return Hpv || Hla || Qp || Rhd || Gender || Immunity || CpAll || Snp4; }
};
FamilyFlags FamilyFlagsOfKind(int32_t kind);

}  // namespace lumora
