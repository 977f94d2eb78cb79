// The catalogue of ready-made plate layouts of the multi-test dialog and their well maps:
// which sample (by number) and which slot (sub-test or tube of the kit) every well of a
// layout's plate receives, and how the wells are bound to the protocol rows written for them.
#pragma once

#include <array>
#include <string_view>
#include <vector>

namespace lumora {

struct LOCATION_INFO {
    const char* Name;
    bool Offered;     // shown in the layout list (the others stay in it, out of reach)
    int WellCount;    // plate size the layout needs
    int PlateType;    // device type Ok gives the plate-type box
    int DnaCount;     // samples
    int SlotCount;    // tubes per sample
    int ColCount;
    int RowCount;
    bool ByColumns;   // the wells are counted down the columns (Order_Pump)
};

inline constexpr int kLayoutCount = 53;
extern const std::array<LOCATION_INFO, kLayoutCount> LayoutCatalogue;

enum class LayoutFamily { None, Snp, Qlt, Bio, Hpv, Drb, Hla, Mix };
// The one of "SNP", "QLT", "BIO", "HPV", "DRB", "HLA", "MIX" that the layout's name holds.
LayoutFamily FamilyOfLayout(int layout);
// The layout's name holds the text.
bool LayoutNameHolds(int layout, std::string_view text);

// Index functions of the maps.
int Half(int n, int k);
int Mix24(int k);
int Mix12(int k);
int Chess16(int r);
int Reverse12(int r);

// Sample (1.., 0 empty) and slot (0.., -1 empty) of every well of the layout's picture, the
// well index r x ColCount + c.
struct WellMap {
    std::vector<int> Sample;
    std::vector<int> Slot;
};
WellMap LayoutWellMap(int layout);

// Layouts whose tube rows bind a well to the row of its slot's tube.
bool BindsWellsBySlot(int layout);

}  // namespace lumora
