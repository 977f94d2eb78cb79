// The biocenosis settings dialog's rules: per target (tube 0..23, channel 0..3, target index
// channel x 24 + tube) the values N_i, E_i, minimum result and final percentage and the
// analysis type, the comment each target carries, the delta, the normalisation, the validity
// factor and the kit, as the two openers fill them and as Apply writes them back.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "testsettings/family_target.h"

namespace lumora {

inline constexpr int kMaxCommentEntries = BiocenoseSlots;  // border rows exist for entries 0..95

// One grid row: a used target, its comment entry and its name.
struct BiocenoseRow {
    uint16_t Position = 0;  // (channel << 8) | tube
    int Comment = 0;        // comment entry, 0 = the default entry
    std::string Name;
    int Tube() const { return Position & 0xFF; }
    int Channel() const { return Position >> 8; }
    int Target() const { return Channel() * BiocenoseRows + Tube(); }
};

// The dialog's working copy.
struct BiocenoseSettings {
    std::vector<BiocenoseRow> Rows;
    std::vector<std::string> GroupNames;
    std::array<double, BiocenoseSlots> Ni{}, Ei{}, MinResult{}, FinalFlame{};
    std::array<int32_t, BiocenoseSlots> TargetType{};
    int Delta = 15;
    std::array<std::array<double, BorderColumns>, BiocenoseSlots> Borders{};
    std::array<std::array<int32_t, BorderColumns>, BiocenoseSlots> Colors{};
    std::vector<std::string> Comments;  // entry 0: the default entry's text
    bool Cbmo = false;
    bool AutoCbmo = false;
    std::string ValidityText = "0.0";
    int KitItem = 0;      // 0 female kit, 1 male kit
    int VariantItem = 0;  // male-kit variant
    bool MaleKit() const { return KitItem == 1; }
};

// The analysis-parameters route: the used targets of the first tubes (8 x Num_Biocenose, 4 for
// 0) with their held values and comments; the held normalisation, validity and kit take the
// test's.
BiocenoseSettings BiocenoseFromHeld(const TEST_INFO& test, HeldSettings& held, const std::string& defaultComment);
// The test editor's route: the targets named in the editor's grid (`cellNames[tube x 4 +
// channel]`, empty or "-" for none) with the test's values.
BiocenoseSettings BiocenoseFromEditor(const TEST_INFO& test, const std::vector<std::string>& cellNames,
                                      const std::string& defaultComment);

// The position of a row's name among the group names (letter case ignored), -1 when absent.
int GroupPosition(const BiocenoseSettings& s, std::size_t row);
// The type page: rows of positions 0..4 (or absent) are fixed; the marked column of a fixed
// row (3 absolute for positions 0 and 1, 2 relative for 4; -1 none).
bool TypeRowFixed(int position);
int MarkedTypeColumn(int position);
// The comments page: rows of position 4 and up take a comment.
bool TakesComment(int position);

// "%d(%d)": tube + 1 and channel + 1.
std::string BiocenoseRowLabel(const BiocenoseRow& row);
// A row's name as shown: "КВМ" written "ГДЧ" with the male kit.
std::string ShownTargetName(const std::string& name, bool maleKit);
// The comment text a row shows: its entry, "-" for the default entry or a number outside.
std::string RowCommentText(const BiocenoseSettings& s, std::size_t row);
// Every comment holding `yeast` rewritten with `yeastNew` (the male kit's wording).
void ReplaceYeastWording(std::vector<std::string>& comments, const std::string& yeast, const std::string& yeastNew);

// The value grid: column 2 N_i, 3 E_i, 4 min_Result, 5 %_Flame.
double& ValueOfCell(BiocenoseSettings& s, std::size_t row, int column);
// A cell's text stored at once (a text that is no number stores 0), and its shown form
// ("%4.1lf", "%4.2lf", "%4.1lf", "%4.0lf"; column 5 empty with the female kit).
void StoreValueCell(BiocenoseSettings& s, std::size_t row, int column, const std::string& text);
std::string ValueCellText(const BiocenoseSettings& s, std::size_t row, int column);

// Apply: tag 1 into the editor's record (Index_Comments rebuilt from the rows), tag 2 into the
// held copies (the comments as one list in row order).
void ApplyBiocenose(const BiocenoseSettings& s, const FamilyTarget& target);

}  // namespace lumora
