/*
 * Builds a working copy of one test's biocenosis settings, serves the dialog's cells and labels
 * from it, and writes it back on Apply. A row carries only position, name and comment number; the
 * numeric values sit in arrays indexed by the row's target. Comment number 0 means the default
 * text, which the saved list leaves out, so loading and applying must keep the same shift by one.
 * On the held route the comment numbers travel as a bare list in row order, which ties the scan in
 * BiocenoseFromHeld to the list built by ApplyBiocenose.
 */
#include "testsettings/biocenose_settings.h"

#include "platform/codepage.h"
#include "shell/text_lines.h"
#include "testdefs/tests_file_formats.h"
#include "testsettings/package_values.h"

namespace lumora {

namespace {

// Puts the default text in front, so line n of the stored list, counted from 1, becomes entry n.
std::vector<std::string> CommentEntries(const std::string& comments, const std::string& defaultComment) {
    std::vector<std::string> entries{defaultComment};
    for (const auto& line : SplitLines(comments)) entries.push_back(line);
    return entries;
}

void TakeValues(BiocenoseSettings& s, const TEST_INFO& source) {
    const auto& b = source.Biocenose;
    s.Ni = b.Biocenose_Ni_Param;
    s.Ei = b.Biocenose_Ei_Param;
    s.MinResult = b.Biocenose_Min_Param;
    s.FinalFlame = b.FinalFlame_Param;
    s.TargetType = b.Biocenose_type_analysis;
    s.Borders = b.Borders;
    s.Colors = b.Border_Colors;
}

void TakeOptions(BiocenoseSettings& s, const TEST_INFO& test) {
    const auto& b = test.Biocenose;
    s.Delta = b.Biocenose_Delta_Param;
    s.Cbmo = b.auto_report;
    s.AutoCbmo = b.Auto_CBMO;
    s.ValidityText = FormatFixed(b.coef_validity, 3, 1);
    // Two four-bit fields share the number: 0x21 gives kit item 1 and variant item 2.
    // ApplyBiocenose packs them the same way and leaves the higher bits zero.
    s.KitItem = b.Biocenose_Type & 0xF;
    s.VariantItem = (b.Biocenose_Type >> 4) & 0xF;
}

}  // namespace

// Values, borders and comment texts come from the held record, while options, target names and
// used positions come from the test.
BiocenoseSettings BiocenoseFromHeld(const TEST_INFO& test, HeldSettings& held, const std::string& defaultComment) {
    BiocenoseSettings s;
    TakeValues(s, held.Test);
    TakeOptions(s, test);
    // TakeOptions read these three from the test, so the held record is brought into step with
    // what the dialog shows.
    held.Test.Biocenose.auto_report = test.Biocenose.auto_report;
    held.Test.Biocenose.coef_validity = test.Biocenose.coef_validity;
    held.Test.Biocenose.Biocenose_Type = test.Biocenose.Biocenose_Type;
    s.GroupNames = SplitLines(test.Names_Biocenose);
    s.Comments = CommentEntries(held.Test.Names_Comments, defaultComment);
    // A count of 1 gives 8 tubes and 3 gives 24. The cap keeps t within the tube range for larger
    // counts.
    const int tubes = std::min(test.Num_Biocenose == 0 ? 4 : 8 * test.Num_Biocenose, BiocenoseRows);
    std::size_t k = 0;
    for (int t = 0; t < tubes; ++t) {
        for (int c = 0; c < 4; ++c) {
            // Each byte is a line number counted from 1 in Names_Biocenose, with 0 for an unused
            // channel; hence line - 1 below.
            const int line = WordByte(test.Index_Biocenose[static_cast<std::size_t>(t)], c);
            if (line == 0) continue;
            BiocenoseRow row;
            row.Position = static_cast<uint16_t>((c << 8) | t);
            row.Name = GetLine(test.Names_Biocenose, line - 1);
            // k counts used targets only, because the held list carries no positions. The scan
            // must stay tube first, then channel, or comments move to other targets. A list that
            // is too short gives 0.
            row.Comment = k < held.BiocenoseComments.size() ? held.BiocenoseComments[k] : 0;
            ++k;
            s.Rows.push_back(row);
        }
    }
    return s;
}

BiocenoseSettings BiocenoseFromEditor(const TEST_INFO& test, const std::vector<std::string>& cellNames,
                                      const std::string& defaultComment) {
    BiocenoseSettings s;
    TakeValues(s, test);
    TakeOptions(s, test);
    s.GroupNames = SplitLines(test.Names_Biocenose);
    s.Comments = CommentEntries(test.Names_Comments, defaultComment);
    for (std::size_t j = 0; j < cellNames.size() && j < static_cast<std::size_t>(4 * BiocenoseRows); ++j) {
        const std::string name = TrimText(cellNames[j]);
        if (name.empty() || name == "-") continue;
        // Four channels per tube: j = 22 is tube 5, channel 2, stored as position 0x205 and later
        // addressed as target 2 x 24 + 5 = 53.
        const int c = static_cast<int>(j % 4), t = static_cast<int>(j / 4);
        BiocenoseRow row;
        row.Position = static_cast<uint16_t>((c << 8) | t);
        row.Name = name;
        // The comment is looked up by tube and channel, so skipped cells cannot shift it.
        row.Comment = WordByte(test.Index_Comments[static_cast<std::size_t>(t)], c);
        s.Rows.push_back(row);
    }
    return s;
}

// The first of several equal names wins. A row outside the list also gives -1, which TypeRowFixed
// counts as fixed.
int GroupPosition(const BiocenoseSettings& s, std::size_t row) {
    if (row >= s.Rows.size()) return -1;
    for (std::size_t i = 0; i < s.GroupNames.size(); ++i)
        if (platform::EqualNoCaseUtf8(s.GroupNames[i], s.Rows[row].Name)) return static_cast<int>(i);
    return -1;
}

bool TypeRowFixed(int position) { return position <= 4; }

int MarkedTypeColumn(int position) {
    if (position == 0 || position == 1) return 3;
    if (position == 4) return 2;
    return -1;
}

// Position 4 falls in both groups: its type is fixed, yet it takes a comment.
bool TakesComment(int position) { return position >= 4; }

std::string BiocenoseRowLabel(const BiocenoseRow& row) {
    return std::to_string(row.Tube() + 1) + "(" + std::to_string(row.Channel() + 1) + ")";
}

std::string ShownTargetName(const std::string& name, bool maleKit) {
    if (!maleKit) return name;
    static const std::string from = "\xD0\x9A\xD0\x92\xD0\x9C", to = "\xD0\x93\xD0\x94\xD0\xA7";  // КВМ, ГДЧ
    std::string out = name;
    // The search resumes behind the text just written, so a replacement is not examined again.
    for (std::size_t pos = out.find(from); pos != std::string::npos; pos = out.find(from, pos + to.size()))
        out.replace(pos, from.size(), to);
    return out;
}

std::string RowCommentText(const BiocenoseSettings& s, std::size_t row) {
    if (row >= s.Rows.size()) return "-";
    const int entry = s.Rows[row].Comment;
    if (entry <= 0 || entry >= static_cast<int>(s.Comments.size())) return "-";
    return s.Comments[static_cast<std::size_t>(entry)];
}

void ReplaceYeastWording(std::vector<std::string>& comments, const std::string& yeast, const std::string& yeastNew) {
    // An empty search text matches everywhere, so without this return the loop below would never
    // end.
    if (yeast.empty()) return;
    for (std::string& c : comments)
        for (std::size_t pos = c.find(yeast); pos != std::string::npos; pos = c.find(yeast, pos + yeastNew.size()))
            c.replace(pos, yeast.size(), yeastNew);
}

// Checks nothing: the row must exist, and a column other than 2 to 4 lands in FinalFlame. Both
// callers here test the ranges first. The reference points into the working copy, so assigning to
// it is the edit.
double& ValueOfCell(BiocenoseSettings& s, std::size_t row, int column) {
    const auto a = static_cast<std::size_t>(s.Rows[row].Target());
    switch (column) {
        case 2: return s.Ni[a];
        case 3: return s.Ei[a];
        case 4: return s.MinResult[a];
        default: return s.FinalFlame[a];
    }
}

void StoreValueCell(BiocenoseSettings& s, std::size_t row, int column, const std::string& text) {
    if (row >= s.Rows.size() || column < 2 || column > 5) return;
    ValueOfCell(s, row, column) = CellNumber(text).value_or(0.0);
}

std::string ValueCellText(const BiocenoseSettings& s, std::size_t row, int column) {
    if (row >= s.Rows.size() || column < 2 || column > 5) return {};
    if (column == 5 && !s.MaleKit()) return {};
    const double v = ValueOfCell(const_cast<BiocenoseSettings&>(s), row, column);
    // Indexed by column - 2: 0.5 shows as 0.50 in column 3, but with one decimal in columns 2 and
    // 4.
    static const int decimals[] = {1, 2, 1, 0};
    return FormatFixed(v, 4, decimals[column - 2]);
}

// Values are written only for targets that have a row, so the record's other targets keep theirs;
// borders, colours and comment texts are replaced whole.
void ApplyBiocenose(const BiocenoseSettings& s, const FamilyTarget& target) {
    TEST_INFO* record = target.Record();
    if (!record) return;
    auto& b = record->Biocenose;
    std::vector<int> comments;
    // Cleared first, so a target that no longer has a row does not keep its old comment number.
    if (target.Tag == FamilyTag::Editor) record->Index_Comments.fill(0);
    for (const BiocenoseRow& row : s.Rows) {
        const auto a = static_cast<std::size_t>(row.Target());
        if (a >= static_cast<std::size_t>(BiocenoseSlots)) continue;
        b.Biocenose_Ni_Param[a] = s.Ni[a];
        b.Biocenose_Ei_Param[a] = s.Ei[a];
        b.Biocenose_Min_Param[a] = s.MinResult[a];
        b.FinalFlame_Param[a] = s.FinalFlame[a];
        b.Biocenose_type_analysis[a] = s.TargetType[a];
        if (target.Tag == FamilyTag::Editor) {
            auto& word = record->Index_Comments[static_cast<std::size_t>(row.Tube())];
            // Replaces one byte and leaves the tube's other three: channel 2 with comment 5 clears
            // the bits 0xFF0000 and sets 0x050000.
            const uint32_t shift = 8u * static_cast<uint32_t>(row.Channel());
            word = static_cast<int32_t>((static_cast<uint32_t>(word) & ~(0xFFu << shift)) |
                                        ((static_cast<uint32_t>(row.Comment) & 0xFF) << shift));
        }
        comments.push_back(row.Comment);
    }
    if (target.Tag == FamilyTag::Parameters) target.Held->BiocenoseComments = comments;
    b.Borders = s.Borders;
    b.Border_Colors = s.Colors;
    std::string list;
    // Starts at 1 because CommentEntries adds the default text again on loading; the entries
    // default, a, b are saved as a and b with one line break between.
    for (std::size_t i = 1; i < s.Comments.size(); ++i) list += (i > 1 ? "\r\n" : "") + s.Comments[i];
    record->Names_Comments = list;
    b.Biocenose_Delta_Param = s.Delta;
    b.auto_report = s.Cbmo;
    b.Auto_CBMO = s.AutoCbmo;
    // Text that is no number leaves the record's factor as it was, whereas StoreValueCell turns
    // such text into 0.
    if (const auto v = CellNumber(s.ValidityText)) b.coef_validity = *v;
    b.Biocenose_Type = (s.KitItem & 0xF) | ((s.VariantItem & 0xF) << 4);
}

}  // namespace lumora
