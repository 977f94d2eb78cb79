/*
 * Holds the plate layouts and computes, well by well, which sample and slot a layout puts there.
 * LayoutWellMap takes the plate size from the catalogue, walks rows and columns and asks WellOf
 * for the place, which is worked out from the small index functions. A layout number is a position
 * in LayoutCatalogue, and WellOf and BindsWellsBySlot switch on that same number, so inserting or
 * moving a catalogue row changes what their cases apply to.
 */
#include "protocol/multitest_layouts.h"

#include <string_view>

namespace lumora {

// Name, offered, wells, plate type, samples, slots, columns, rows, by columns.
const std::array<LOCATION_INFO, kLayoutCount> LayoutCatalogue = {{
    {"SNP24_DNA16", false, 384, 1, 16, 24, 24, 16, true},
    {"SNP12_DNA32", false, 384, 1, 32, 12, 24, 16, true},
    {"SNP6_DNA64", false, 384, 1, 64, 6, 24, 16, true},
    {"SNP6_DNA64_D", false, 384, 1, 64, 6, 24, 16, true},
    {"BIO24_DNA16", false, 384, 1, 16, 24, 24, 16, true},
    {"BIO16_DNA24", true, 384, 1, 24, 16, 24, 16, false},
    {"BIO8_DNA48", false, 384, 1, 48, 8, 24, 16, false},
    {"SNP48_DNA8_V", true, 384, 1, 8, 48, 24, 16, true},
    {"QLT8_DNA48", false, 384, 1, 48, 8, 24, 16, false},
    {"BIO8_DNA48_V", false, 384, 1, 48, 8, 24, 16, false},
    {"MIX1_DNA384_V", false, 384, 1, 384, 1, 24, 16, false},
    {"SNP1_DNA384_V", false, 384, 1, 384, 1, 24, 16, false},
    {"QLT12_DNA32_V", false, 384, 1, 32, 12, 24, 16, true},
    {"SNP16_DNA24_Pr", false, 384, 1, 24, 16, 24, 16, false},
    {"SNP8_DNA48_Pr", false, 384, 1, 48, 8, 24, 16, false},
    {"SNP48_DNA8_Pr", false, 384, 1, 8, 48, 24, 16, false},
    {"HPV8_DNA48_Pr", false, 384, 1, 48, 8, 24, 16, false},
    {"BIO8_DNA48_Pr", false, 384, 1, 48, 8, 24, 16, false},
    {"SNP24_DNA16_Pr", false, 384, 1, 16, 24, 24, 16, true},
    {"DRB16_DNA24_Pr", false, 384, 1, 24, 16, 24, 16, false},
    {"BIO16_DNA24_Pr", false, 384, 1, 24, 16, 24, 16, false},
    {"BIO8_DNA48_new_Pr", false, 384, 1, 48, 8, 24, 16, false},
    {"HLA26_DNA12_Pr", false, 384, 1, 12, 26, 24, 16, false},
    {"SNP8_DNA48_new_Pr", false, 384, 1, 48, 8, 24, 16, false},
    {"SNP8_DNA24_new_Pr", false, 384, 1, 24, 8, 24, 16, false},
    {"SNP4_DNA96_new_Pr", false, 384, 1, 96, 4, 24, 16, false},
    {"HLA10_DNA32_Pr", true, 384, 1, 32, 10, 24, 16, false},
    {"QLT24_DNA16Pr", false, 384, 1, 16, 24, 24, 16, true},
    {"SNP32_DNA12Pr", false, 384, 1, 12, 32, 24, 16, false},
    {"BIO16_DNA12Pr", false, 384, 1, 12, 16, 24, 16, false},
    {"QLT4_DNA96_LG", false, 384, 1, 96, 4, 24, 16, false},
    {"QLT4_DNA48_LG", false, 384, 1, 48, 4, 24, 16, false},
    {"SNP8_DNA48_LG", false, 384, 1, 48, 8, 24, 16, false},
    {"MIX32_DNA12", true, 384, 1, 12, 32, 24, 16, false},
    {"MIX24_DNA16", true, 384, 1, 16, 24, 24, 16, true},
    {"MIX24_DNA8", true, 384, 1, 8, 24, 24, 16, false},
    {"MIX16_DNA24", true, 384, 1, 24, 16, 24, 16, false},
    {"MIX16_DNA12", true, 384, 1, 12, 16, 24, 16, false},
    {"MIX12_DNA32", true, 384, 1, 32, 12, 24, 16, false},
    {"MIX12_DNA16", true, 384, 1, 16, 12, 24, 16, false},
    {"MIX8_DNA48", true, 384, 1, 48, 8, 24, 16, false},
    {"MIX8_DNA24", true, 384, 1, 24, 8, 24, 16, false},
    {"MIX4_DNA96", true, 384, 1, 96, 4, 24, 16, false},
    {"MIX4_DNA48", true, 384, 1, 48, 4, 24, 16, false},
    {"MIX16_DNA12", true, 192, 4, 12, 16, 16, 12, false},
    {"MIX12_DNA32_v2", true, 384, 1, 32, 12, 24, 16, false},
    {"MIX16_DNA24_v2", true, 384, 1, 24, 16, 24, 16, false},
    {"MIX8_DNA48_v2", true, 384, 1, 48, 8, 24, 16, false},
    {"MIX1_DNA384", true, 384, 1, 384, 1, 24, 16, false},
    {"MIX1_DNA384_Ch", true, 384, 1, 384, 1, 24, 16, false},
    {"MIX1_DNA192", true, 384, 1, 192, 1, 24, 16, false},
    {"MIX1_DNA192_Ch", true, 384, 1, 192, 1, 24, 16, false},
    {"MIX1_DNA96", true, 96, 0, 96, 1, 12, 8, false},
}};

// The range is tested before the array is touched. The text may stand anywhere in the name, and
// letter case counts.
bool LayoutNameHolds(int layout, std::string_view text) {
    if (layout < 0 || layout >= kLayoutCount) return false;
    return std::string_view(LayoutCatalogue[static_cast<size_t>(layout)].Name).find(text) != std::string_view::npos;
}

// Takes the first text found, in the order of the table below; a number outside the catalogue
// holds none of them and gives None.
LayoutFamily FamilyOfLayout(int layout) {
    static constexpr std::pair<const char*, LayoutFamily> kFamilies[] = {
        {"SNP", LayoutFamily::Snp}, {"QLT", LayoutFamily::Qlt}, {"BIO", LayoutFamily::Bio}, {"HPV", LayoutFamily::Hpv},
        {"DRB", LayoutFamily::Drb}, {"HLA", LayoutFamily::Hla}, {"MIX", LayoutFamily::Mix}};
    for (const auto& [name, family] : kFamilies)
        if (LayoutNameHolds(layout, name)) return family;
    return LayoutFamily::None;
}

// Spreads consecutive numbers over every second position: even k get the first half of 0..n-1, odd
// k the second half. With n = 16, k = 0, 1, 2, 3 give 0, 8, 1, 9. For an even n and k below n,
// each result occurs once, so no sample or slot is lost or doubled.
int Half(int n, int k) { return k % 2 == 0 ? k / 2 : n / 2 + k / 2; }
// Applies Half separately to positions 0..15 and 16..23, so k = 3 gives 9 and k = 17 gives 16 + 4
// = 20.
int Mix24(int k) { return k < 16 ? Half(16, k) : 16 + Half(8, k - 16); }
// The same split for 12 positions, as 8 and 4: k = 9 gives 8 + 2 = 10.
int Mix12(int k) { return k < 8 ? Half(8, k) : 8 + Half(4, k - 8); }
// Counts from 1, unlike Half, so WellOf adds no 1 to the result. The remainder keeps the index
// inside the table for rows from 0 up.
int Chess16(int r) {
    static constexpr int kChess[16] = {1, 9, 5, 13, 2, 10, 6, 14, 3, 11, 7, 15, 4, 12, 8, 16};
    return kChess[r % 16];
}
// Also counts from 1; used for the layout with 12 rows, where row 0 holds sample 12 and row 11
// sample 1.
int Reverse12(int r) {
    static constexpr int kReverse[12] = {12, 10, 11, 9, 8, 4, 7, 3, 6, 2, 5, 1};
    return kReverse[r % 12];
}

namespace {

struct Place {
    int Sample;
    int Slot;
};
constexpr Place kEmpty{0, -1};

// r and c count from 0. The cases follow a common scheme: one coordinate picks the sample, the
// other the slot, and a remainder such as c % 2 adds a block of samples where several share a
// slot. The sums must stay within DnaCount and SlotCount of the catalogue row, since the placement
// code looks for samples 1..DnaCount.
Place WellOf(int layout, int r, int c) {
    switch (layout) {
        case 0: return {Half(16, r) + 1, c};
        case 1:
        case 12: return {Half(16, r) + 1 + 16 * (c % 2), c / 2};
        case 2: return {Half(16, r) + 1 + 16 * (c % 4), c / 4};
        // Neighbouring wells differ by 32 samples across columns and by 16 across rows: r = 3, c =
        // 13 gives sample 16 + 1 + 1 + 8 + 32 = 58, slot 0.
        case 3: return {16 * (r % 2) + r / 2 + 1 + 8 * (c / 12) + 32 * (c % 2), (c % 12) / 2};
        case 4: return {Half(16, r) + 1, 12 * (c / 12) + Half(12, c % 12)};
        case 5: return {12 * (c / 12) + Half(12, c % 12) + 1, Half(16, r)};
        case 6:
        case 8:
        case 23: return {12 * (c / 12) + Half(12, c % 12) + 1 + 24 * (r % 2), r / 2};
        // Eight samples with 48 slots each: r = 9, c = 13 gives sample 5 and slot 24 + 12 + 0 + 6
        // = 42.
        case 7: return {Half(8, r % 8) + 1, 24 * (c / 12) + 12 * (c % 2) + (c % 12) / 2 + 6 * (r / 8)};
        // The formulas of case 7 with sample and slot exchanged.
        case 9: return {24 * (c / 12) + 12 * (c % 2) + (c % 12) / 2 + 6 * (r / 8) + 1, Half(8, r % 8)};
        case 10:
        case 11: return {96 * (r % 2) + r / 2 + 1 + 8 * (c % 12) + 192 * (c / 12), 0};
        case 13:
        case 19:
        case 20:
        case 36: return {Mix24(c) + 1, Half(16, r)};
        case 14:
        case 16:
        case 17: return {Mix24(c) + 1 + 24 * (r % 2), r / 2};
        case 15: return {r / 2 + 1, Mix24(c) + 24 * (r % 2)};
        case 18:
        case 27:
        case 34: return {Half(16, r) + 1, Mix24(c)};
        case 21:
            // Columns 0 to 15 hold samples 1 to 32, two to a slot; the last eight columns hold
            // samples 33 to 48 with the slots running across.
            if (c < 16) return {Half(16, r) + 1 + 16 * (c % 2), c / 2};
            return {33 + Half(16, r), Half(8, c - 16)};
        case 22:
            // These wells would get slots past the 26 of this layout: r = 5 gives 16 + Half(16, 5)
            // = 26, while the last slot is 25.
            if (c >= 12 && r % 2 == 1 && r >= 5) return kEmpty;
            return {Half(12, c % 12) + 1, 16 * (c / 12) + Half(16, r)};
        case 24:
            if (c >= 12) return kEmpty;
            return {Half(12, c) + 1 + 12 * (r % 2), r / 2};
        case 25: return {4 * c + r % 4 + 1, r / 4};
        case 26:
            if (c >= 20) return kEmpty;
            return {Half(16, r) + 1 + 16 * (c % 2), c / 2};
        case 28:
        case 33: return {Mix12(c % 12) + 1, 16 * (c / 12) + Half(16, r)};
        case 29:
        case 37:
            if (c >= 12) return kEmpty;
            return {Mix12(c) + 1, Half(16, r)};
        case 30:
        case 42:
            // Samples 1 to 64 fill the first 16 columns and 65 to 96 the other eight, four rows to
            // a slot: r = 1, c = 17 gives sample 65 + 4 + 8 = 77.
            if (c < 16) return {Half(16, c) + 1 + 16 * (r % 4), r / 4};
            return {65 + Half(8, c - 16) + 8 * (r % 4), r / 4};
        case 31:
        case 43:
            if (c >= 12) return kEmpty;
            if (c < 8) return {Half(8, c) + 1 + 8 * (r % 4), r / 4};
            return {33 + Half(4, c - 8) + 4 * (r % 4), r / 4};
        case 32:
        case 40:
            if (c < 16) return {Half(16, c) + 1 + 16 * (r % 2), r / 2};
            return {33 + Half(8, c - 16) + 8 * (r % 2), r / 2};
        case 35:
            if (c >= 12) return kEmpty;
            // Two rows share a sample, so the odd row carries the next slots: 0 to 15 lie in the
            // first eight columns, 16 to 23 in the next four.
            if (c < 8) return {r / 2 + 1, Half(8, c) + 8 * (r % 2)};
            return {r / 2 + 1, 16 + Half(4, c - 8) + 4 * (r % 2)};
        case 38: return {Half(16, r) + 1 + 16 * (c / 12), Mix12(c % 12)};
        case 39:
            if (c >= 12) return kEmpty;
            return {Half(16, r) + 1, Mix12(c)};
        case 41:
            if (c >= 12) return kEmpty;
            if (c < 8) return {Half(8, c) + 1 + 8 * (r % 2), r / 2};
            return {17 + Half(4, c - 8) + 4 * (r % 2), r / 2};
        case 44: return {Reverse12(r), Half(16, c)};
        case 45: return {r / 2 + 1 + 16 * (r % 2) + 8 * (c % 2), c / 2};
        case 46:
            // The right-hand block packs 16 slots into eight columns by using two rows for a
            // sample: r = 3, c = 18 gives sample 18, slot 2 + 8 = 10.
            if (c < 16) return {Half(16, r) + 1, c};
            return {17 + r / 2, c - 16 + 8 * (r % 2)};
        case 47:
            if (c < 8) return {Half(16, r) + 1, c};
            // Even rows give samples 17 to 24 and odd rows 41 to 48; the last eight columns fill
            // the gap with 25 to 40.
            if (c < 16) return {17 + r / 2 + 24 * (r % 2), c - 8};
            return {25 + r / 2 + 8 * (r % 2), c - 16};
        case 48: return {16 * c + Half(16, r) + 1, 0};
        // Differs from case 48 in the order down the column: r = 2, c = 2 gives 32 + 5 = 37 here
        // and 34 there.
        case 49: return {16 * c + Chess16(r), 0};
        case 50:
            if (c >= 12) return kEmpty;
            return {16 * c + Half(16, r) + 1, 0};
        case 51:
            if (c >= 12) return kEmpty;
            return {16 * c + Chess16(r), 0};
        case 52: return {8 * c + Half(8, r) + 1, 0};
        default: return kEmpty;
    }
}

}  // namespace

WellMap LayoutWellMap(int layout) {
    WellMap map;
    if (layout < 0 || layout >= kLayoutCount) return map;
    const LOCATION_INFO& info = LayoutCatalogue[static_cast<size_t>(layout)];
    map.Sample.assign(static_cast<size_t>(info.WellCount), 0);
    map.Slot.assign(static_cast<size_t>(info.WellCount), -1);
    for (int r = 0; r < info.RowCount; ++r)
        for (int c = 0; c < info.ColCount; ++c) {
            // Wells are numbered along the rows even when ByColumns is set; that flag does not
            // alter the map.
            const size_t w = static_cast<size_t>(r * info.ColCount + c);
            if (w >= map.Sample.size()) continue;
            const Place place = WellOf(layout, r, c);
            map.Sample[w] = place.Sample;
            map.Slot[w] = place.Slot;
        }
    return map;
}

// The answer matters where slots do not rise along a row. In layout 4 the second well of sample 1
// has slot 6, so it belongs to row 7, not to the second row written.
bool BindsWellsBySlot(int layout) {
    switch (layout) {
        case 4: case 5: case 9: case 19: case 20: case 21: case 29: case 34: case 36: case 37: case 38: case 39: case 45:
            return true;
        default:
            return false;
    }
}

}  // namespace lumora
