// Settings sections of the biocenosis, RhD, gender and immunity tests, with the older
// biocenosis sections the reader still accepts.
#include <algorithm>
#include <cmath>

#include "resultfile/family_lines.h"
#include "shell/text_lines.h"
#include "testdefs/test_kinds.h"

namespace lumora::sections {

namespace {

constexpr int kRows = BiocenoseRows;
constexpr int kSlots = BiocenoseSlots;

// How many values a per-tube list holds in one line. Files before format 7.2 have 16; asking for
// kRows there could take the fields after the list for tube values.
int PerTubeCount(const ReadContext& ctx) { return ctx.out.Content.Header.FormatVersion >= 7.2 ? kRows : 16; }

double Tenths(int v) { return std::round(v) / 10.0; }

// Stops at the first field that is no hex number and leaves it in rest, so the text behind a short
// list can still be read. Entries that were not reached keep what the caller put there.
template <class Store>
void HexValues(std::string_view& rest, int count, Store&& store) {
    for (int k = 0; k < count; ++k) {
        std::uint32_t v = 0;
        if (!FieldHex(rest, v)) return;
        store(k, static_cast<int>(v));
    }
}

// The same walk for reals: store is called only for fields that were read, so defaults have to be
// set by the caller beforehand.
template <class Store>
void RealValues(std::string_view& rest, int count, Store&& store) {
    for (int k = 0; k < count; ++k) {
        double v = 0.0;
        if (!FieldDouble(rest, v)) return;
        store(k, v);
    }
}

// Turns the tail of a line back into a list with one name to a line. Blanks become "_", text after
// the first tab is dropped, and ";" separates the names: "A b;C" gives "A_b" and "C". The tab has
// to survive the trimming and the blank replacement to be found.
std::string NamesText(std::string_view tail) {
    std::string text = ReplaceAll(TailText(tail), " ", "_");
    const std::size_t tab = text.find('\t');
    if (tab != std::string::npos) text.erase(tab);
    return ReplaceAll(text, ";", "\r\n");
}

std::size_t ReadParameters(ReadContext& ctx, std::size_t i) {
    return FamilyLines(ctx, i, [&](std::string_view rest) {
        int v[2];
        if (!LeadingInts(rest, v) || !TestIndexOf(ctx, v[0])) return false;
        TEST_INFO& t = ctx.out.Tests[v[0]];
        t.Num_Biocenose = v[1];
        // Cleared first, because an old file fills only the first 16 entries and a short line even
        // fewer.
        t.Index_Biocenose.fill(0);
        HexValues(rest, PerTubeCount(ctx), [&](int k, int x) { t.Index_Biocenose[static_cast<std::size_t>(k)] = x; });
        t.Names_Biocenose = NamesText(rest);
        return true;
    });
}

std::size_t ReadBioComments(ReadContext& ctx, std::size_t i) {
    return FamilyLines(ctx, i, [&](std::string_view rest) {
        int index = 0;
        if (!IndexLine(ctx, rest, index)) return false;
        TEST_INFO& t = ctx.out.Tests[index];
        // This list is not cleared before, so entries the line does not give keep their earlier
        // values.
        HexValues(rest, PerTubeCount(ctx), [&](int k, int x) { t.Index_Comments[static_cast<std::size_t>(k)] = x; });
        std::string text = TailText(rest);
        // A line without comments takes the default list from the options. The replacements below
        // run after this, so they apply to the default text as well.
        if (text.empty()) text = ctx.options.Texts.BiocenoseComments_str;
        text = ReplaceAll(text, "Heamophilus", "Haemophilus");
        t.Names_Comments = ReplaceAll(text, ";", "\r\n");
        return true;
    });
}

std::size_t ReadPreferencesMain(ReadContext& ctx, std::size_t i) {
    return FamilyLines(ctx, i, [&](std::string_view rest) {
        // Test index, type and value of the upper scale, type and value of the lower scale, level
        // and delta. The three scale values are stored in tenths. All seven numbers must be there,
        // or the section ends at this line.
        int v[7];
        if (!LeadingInts(rest, v) || !TestIndexOf(ctx, v[0])) return false;
        auto& b = ctx.out.Tests[v[0]].Biocenose;
        b.Type_MaxScale_Bio = v[1];
        b.Max_Scale_Bio = Tenths(v[2]);
        b.Type_MinScale_Bio = v[3];
        b.Min_Scale_Bio = Tenths(v[4]);
        b.Level_Scale_Bio = Tenths(v[5]);
        b.Biocenose_Delta_Param = v[6];
        HexValues(rest, PerTubeCount(ctx), [&](int k, int x) { b.Biocenose_Colors[static_cast<std::size_t>(k)] = x; });
        return true;
    });
}

// Shared reader for the four slot tables of a test; field selects the table. zeroMeans stands both
// for slots missing from the line and for a stored 0, so a short line leaves no slot from an
// earlier state.
std::size_t ReadSlots(ReadContext& ctx, std::size_t i, std::array<double, kSlots> BIOCENOSE_PREFERENCE::*field,
                      double zeroMeans) {
    return FamilyLines(ctx, i, [&](std::string_view rest) {
        int index = 0;
        if (!IndexLine(ctx, rest, index)) return false;
        auto& values = ctx.out.Tests[index].Biocenose.*field;
        values.fill(zeroMeans);
        RealValues(rest, kSlots, [&](int k, double x) { values[static_cast<std::size_t>(k)] = x == 0.0 ? zeroMeans : x; });
        return true;
    });
}

// A stored 0 is read as 45.0 here and as 3.4 for Ei. For the two tables after them the replacement
// is 0.0, so a zero stays a zero.
std::size_t ReadNi(ReadContext& ctx, std::size_t i) { return ReadSlots(ctx, i, &BIOCENOSE_PREFERENCE::Biocenose_Ni_Param, 45.0); }
std::size_t ReadEi(ReadContext& ctx, std::size_t i) { return ReadSlots(ctx, i, &BIOCENOSE_PREFERENCE::Biocenose_Ei_Param, 3.4); }
std::size_t ReadMin(ReadContext& ctx, std::size_t i) { return ReadSlots(ctx, i, &BIOCENOSE_PREFERENCE::Biocenose_Min_Param, 0.0); }
std::size_t ReadFinalFlame(ReadContext& ctx, std::size_t i) { return ReadSlots(ctx, i, &BIOCENOSE_PREFERENCE::FinalFlame_Param, 0.0); }

std::size_t ReadTypeAnalysis(ReadContext& ctx, std::size_t i) {
    return FamilyLines(ctx, i, [&](std::string_view rest) {
        int index = 0;
        if (!IndexLine(ctx, rest, index)) return false;
        auto& types = ctx.out.Tests[index].Biocenose.Biocenose_type_analysis;
        types.fill(0);
        // Each hex word packs the types of one tube, four bits for each channel with channel 0
        // lowest. 0x4321 gives 1, 2, 3 and 4 for channels 0 to 3, stored kRows entries apart.
        HexValues(rest, PerTubeCount(ctx), [&](int t, int x) {
            for (int c = 0; c < 4; ++c) types[static_cast<std::size_t>(c * kRows + t)] = (x >> (4 * c)) & 0xF;
        });
        return true;
    });
}

// Reads one set of borders and colours and copies it into each of the given rows. Missing borders
// become 0 and missing colours 255. The lists are told apart only by count, BorderColumns reals
// and then the colours, since a colour such as 80 would scan as a real too.
void BorderRow(std::string_view& rest, BIOCENOSE_PREFERENCE& b, std::initializer_list<int> rows) {
    std::array<double, BorderColumns> values{};
    std::array<int32_t, BorderColumns> colors;
    colors.fill(255);
    RealValues(rest, BorderColumns, [&](int k, double x) { values[static_cast<std::size_t>(k)] = x; });
    HexValues(rest, BorderColumns, [&](int k, int x) { colors[static_cast<std::size_t>(k)] = x; });
    for (int r : rows) {
        b.Borders[static_cast<std::size_t>(r)] = values;
        b.Border_Colors[static_cast<std::size_t>(r)] = colors;
    }
}

std::size_t ReadColorBorder(ReadContext& ctx, std::size_t i) {
    return FamilyLines(ctx, i, [&](std::string_view rest) {
        int v[2];
        // The row number comes from the file and indexes Borders directly, so a row outside 0 to
        // kSlots - 1 ends the section just as an unknown test does.
        if (!LeadingInts(rest, v) || !TestIndexOf(ctx, v[0]) || v[1] < 0 || v[1] >= kSlots) return false;
        BorderRow(rest, ctx.out.Tests[v[0]].Biocenose, {v[1]});
        return true;
    });
}

std::size_t ReadAutoReport(ReadContext& ctx, std::size_t i) {
    return FamilyLines(ctx, i, [&](std::string_view rest) {
        int index = 0;
        if (!ScanInt(rest, index) || !TestIndexOf(ctx, index)) return false;
        auto& b = ctx.out.Tests[index].Biocenose;
        int autoReport = 0;
        std::string_view lang;
        double coef = 2.4;
        int type = 0;
        int cbmo = 1;
        // ok carries along the line: after the first field that cannot be read, all later ones
        // take their defaults. A line with only the index and "1" gives auto_report true, "rus",
        // 2.4, type 0 and Auto_CBMO true.
        bool ok = ScanInt(rest, autoReport);
        b.auto_report = ok && autoReport != 0;
        ok = ok && ScanWord(rest, lang);
        b.lang_Comments = ok ? ReadContext::Text(lang) : std::string("rus");
        ok = ok && ScanDouble(rest, coef);
        b.coef_validity = ok ? coef : 2.4;
        ok = ok && ScanInt(rest, type);
        b.Biocenose_Type = ok ? type : 0;
        // The writer adds this last field only when saving, so a file without it is normal and
        // counts as true.
        ok = ok && ScanInt(rest, cbmo);
        b.Auto_CBMO = ok ? cbmo != 0 : true;
        return true;
    });
}

// Serves the three package types through a pointer to the member of TEST_INFO; a type only needs
// Count_tubes and Tube_Names. The names are the whole rest of the line, with "~~" standing for a
// line break.
template <class Package>
std::size_t ReadPackageNames(ReadContext& ctx, std::size_t i, Package TEST_INFO::*package) {
    return FamilyLines(ctx, i, [&](std::string_view rest) {
        int v[2];
        if (!LeadingInts(rest, v) || !TestIndexOf(ctx, v[0])) return false;
        auto& p = ctx.out.Tests[v[0]].*package;
        p.Count_tubes = v[1];
        p.Tube_Names = ReplaceAll(TailText(rest), "~~", "\r\n");
        return true;
    });
}

// Reads the borders, then Kplus and Kminus, strictly by position. It returns true on each path, so
// a short line does not end the section; the fields it lacks keep the values the test already had.
template <std::size_t N>
bool ReadBorders(std::string_view& rest, std::array<double, N>& borders, int32_t& kplus, int32_t& kminus) {
    for (auto& b : borders) {
        double v = 0.0;
        if (!FieldDouble(rest, v)) return true;
        b = v;
    }
    int k = 0;
    if (!FieldInt(rest, k)) return true;
    kplus = k;
    if (FieldInt(rest, k)) kminus = k;
    return true;
}

std::size_t ReadRhdPreferences(ReadContext& ctx, std::size_t i) {
    return FamilyLines(ctx, i, [&](std::string_view rest) {
        int index = 0;
        if (!IndexLine(ctx, rest, index)) return false;
        auto& p = ctx.out.Tests[index].Rhd;
        return ReadBorders(rest, p.RHD_Borders, p.RHD_Kplus, p.RHD_Kminus);
    });
}

std::size_t ReadGenderPreferences(ReadContext& ctx, std::size_t i) {
    return FamilyLines(ctx, i, [&](std::string_view rest) {
        int index = 0;
        if (!IndexLine(ctx, rest, index)) return false;
        auto& p = ctx.out.Tests[index].Gender;
        return ReadBorders(rest, p.Gender_Borders, p.Gender_Kplus, p.Gender_Kminus);
    });
}

// One escaped text for each test, put into the member that field names. The table of sections
// below supplies that member for each of the five immunity headings.
std::size_t ReadImmunityText(ReadContext& ctx, std::size_t i, std::string Immunity_Package::*field) {
    return FamilyLines(ctx, i, [&](std::string_view rest) {
        int index = 0;
        if (!IndexLine(ctx, rest, index)) return false;
        ctx.out.Tests[index].Immunity.*field = UnescapeLineBreaks(TailText(rest));
        return true;
    });
}

// The older sections.
bool Older(const ReadContext& ctx) { return ctx.out.Content.Header.FormatBuild >= 7320; }

// This layout has one set of borders for a whole test, where the present one has a set for each
// row. The set is therefore copied into all kSlots rows. Unlike the other old sections it is read
// whatever the build of the file.
std::size_t ReadOldColorBorder(ReadContext& ctx, std::size_t i) {
    return FamilyLines(ctx, i, [&](std::string_view rest) {
        int index = 0;
        if (!IndexLine(ctx, rest, index)) return false;
        std::array<double, BorderColumns> values{};
        std::array<int32_t, BorderColumns> colors;
        colors.fill(255);
        RealValues(rest, BorderColumns, [&](int k, double x) { values[static_cast<std::size_t>(k)] = x; });
        HexValues(rest, BorderColumns, [&](int k, int x) { colors[static_cast<std::size_t>(k)] = x; });
        // Keeps column 6 from lying below column 5: with 0.8 in column 5 and 0.5 in column 6, both
        // become 0.8. This also covers a line that ends before column 6.
        if (values[6] < values[5]) values[6] = values[5];
        auto& b = ctx.out.Tests[index].Biocenose;
        for (int r = 0; r < kSlots; ++r) {
            for (int k = 0; k < BorderColumns; ++k) {
                b.Borders[static_cast<std::size_t>(r)][static_cast<std::size_t>(k)] = values[static_cast<std::size_t>(k)];
                b.Border_Colors[static_cast<std::size_t>(r)][static_cast<std::size_t>(k)] = colors[static_cast<std::size_t>(k)];
            }
        }
        return true;
    });
}

std::size_t ReadOldPreferences(ReadContext& ctx, std::size_t i) {
    // Older is true for builds from 7320 on. For those only the heading is stepped over and the
    // lines below it are not applied, so they cannot overwrite what the present sections set.
    if (Older(ctx)) return i + 1;
    return FamilyLines(ctx, i, [&](std::string_view rest) {
        // Two numbers, v[1] and v[2], stand between the index and the scale values and are not
        // used. They still have to be read, because the others are found by position. The delta is
        // not in this line; ReadOldAddPreferences sets it.
        int v[8];
        if (!LeadingInts(rest, v) || !TestIndexOf(ctx, v[0])) return false;
        auto& b = ctx.out.Tests[v[0]].Biocenose;
        b.Type_MaxScale_Bio = v[3];
        b.Max_Scale_Bio = Tenths(v[4]);
        b.Type_MinScale_Bio = v[5];
        b.Min_Scale_Bio = Tenths(v[6]);
        b.Level_Scale_Bio = Tenths(v[7]);
        const int n = PerTubeCount(ctx);
        // Clears only as many colours as a line of this format can hold; any beyond n keep their
        // values.
        for (int k = 0; k < n; ++k) b.Biocenose_Colors[static_cast<std::size_t>(k)] = 0;
        HexValues(rest, n, [&](int k, int x) { b.Biocenose_Colors[static_cast<std::size_t>(k)] = x; });
        return true;
    });
}

// Old files have one value for a tube where the slots have one for each channel, so it goes to all
// four. The slots of a tube lie kRows apart: tube 2 uses 2, kRows + 2, 2 * kRows + 2 and 3 * kRows
// + 2.
void AllChannels(std::array<double, kSlots>& slots, int tube, double value) {
    for (int c = 0; c < 4; ++c) slots[static_cast<std::size_t>(c * kRows + tube)] = value;
}

std::size_t ReadOldAddPreferences(ReadContext& ctx, std::size_t i) {
    if (Older(ctx)) return i + 1;
    return FamilyLines(ctx, i, [&](std::string_view rest) {
        int index = 0;
        if (!IndexLine(ctx, rest, index)) return false;
        auto& b = ctx.out.Tests[index].Biocenose;
        const int n = PerTubeCount(ctx);
        // The line holds the Ni values of all n tubes first, then the n Ei values, then the delta.
        // The order of this list has to follow the file.
        for (auto* slots : {&b.Biocenose_Ni_Param, &b.Biocenose_Ei_Param}) {
            for (int t = 0; t < n; ++t) {
                double v = 0.0;
                // A field that is no number is not dropped, so the tubes after it meet the same
                // field again.
                FieldDouble(rest, v);
                AllChannels(*slots, t, v);
            }
        }
        // 15 is used when the line ends before the delta.
        int delta = 15;
        FieldInt(rest, delta);
        b.Biocenose_Delta_Param = delta;
        return true;
    });
}

std::size_t ReadOldMinResult(ReadContext& ctx, std::size_t i) {
    if (Older(ctx)) return i + 1;
    return FamilyLines(ctx, i, [&](std::string_view rest) {
        int index = 0;
        if (!IndexLine(ctx, rest, index)) return false;
        auto& b = ctx.out.Tests[index].Biocenose;
        // The slots are not filled beforehand, so tubes missing from the line keep their present
        // minimum. A stored 0 is taken as it is.
        RealValues(rest, PerTubeCount(ctx), [&](int t, double x) { AllChannels(b.Biocenose_Min_Param, t, x); });
        return true;
    });
}

std::size_t ReadOldTypeAnalysis(ReadContext& ctx, std::size_t i) {
    if (Older(ctx)) return i + 1;
    return FamilyLines(ctx, i, [&](std::string_view rest) {
        int index = 0;
        if (!IndexLine(ctx, rest, index)) return false;
        auto& types = ctx.out.Tests[index].Biocenose.Biocenose_type_analysis;
        const int n = PerTubeCount(ctx);
        for (int t = 0; t < n; ++t) {
            int v = 0;
            // Here the type is a plain decimal number that holds for the whole tube, not four
            // packed channel types as in ReadTypeAnalysis, so the loop below gives the same value
            // to each channel.
            FieldInt(rest, v);
            for (int c = 0; c < 4; ++c) types[static_cast<std::size_t>(c * kRows + t)] = v;
        }
        return true;
    });
}

std::size_t ReadOldColorBorderRows(ReadContext& ctx, std::size_t i) {
    if (Older(ctx)) return i + 1;
    return FamilyLines(ctx, i, [&](std::string_view rest) {
        int v[2];
        if (!LeadingInts(rest, v) || !TestIndexOf(ctx, v[0]) || v[1] < 0 || v[1] >= 16) return false;
        const int r = v[1];
        // An old row stands for four present ones, 24 apart: row 3 fills rows 3, 27, 51 and 75.
        // The limit of 16 checked above keeps the groups apart, and the highest row reached is 15
        // + 72 = 87.
        BorderRow(rest, ctx.out.Tests[v[0]].Biocenose, {r, r + 24, r + 48, r + 72});
        return true;
    });
}

// Writers.
void HexList(ResultWriter& w, const std::array<int32_t, kRows>& values) {
    for (int v : values) {
        w.Raw(" ");
        w.Hex(static_cast<std::uint32_t>(v));
    }
}

// Puts a list with one item to a line into a single line, with ";" between the items. Tabs become
// blanks first, because tabs separate fields and NamesText cuts the text at the first one.
std::string ListText(const std::string& text) {
    return ReplaceLineBreaks(TrimView(ReplaceAll(text, "\t", " ")), ";");
}

}  // namespace

const std::vector<FamilySection>& BiocenoseFamilySections() {
    // Pairs each heading with its reader. The headings have to match the strings in
    // WriteBiocenoseFamilySections character for character, or a saved section would not find its
    // reader. The unary plus turns a lambda without captures into a plain function pointer; the
    // lambdas supply the member that the shared readers need. The last six headings are read but
    // not written here.
    static const std::vector<FamilySection> table = {
        {"$Biocenose Parameters:$", ReadParameters},
        {"$Biocenose Comments:$", ReadBioComments},
        {"$Biocenose Preferences_main:$", ReadPreferencesMain},
        {"$Biocenose Preferences_Ni:$", ReadNi},
        {"$Biocenose Preferences_Ei:$", ReadEi},
        {"$Biocenose Preferences_minResult:$", ReadMin},
        {"$Biocenose Preferences_FinalFlame:$", ReadFinalFlame},
        {"$Biocenose Preferences_typeAnalysis:$", ReadTypeAnalysis},
        {"$Biocenose Color_Border:$", ReadColorBorder},
        {"$Biocenose autoReport:$", ReadAutoReport},
        {"$RHD_Package Names:$", +[](ReadContext& c, std::size_t i) { return ReadPackageNames(c, i, &TEST_INFO::Rhd); }},
        {"$RHD_Package Preferences:$", ReadRhdPreferences},
        {"$Gender_Package Names:$", +[](ReadContext& c, std::size_t i) { return ReadPackageNames(c, i, &TEST_INFO::Gender); }},
        {"$Gender_Package Preferences:$", ReadGenderPreferences},
        {"$Immunity_Package Names:$",
         +[](ReadContext& c, std::size_t i) { return ReadPackageNames(c, i, &TEST_INFO::Immunity); }},
        {"$Immunity_Package Preferences_Ni:$",
         +[](ReadContext& c, std::size_t i) { return ReadImmunityText(c, i, &Immunity_Package::ImmunityPackage_Ni_Param); }},
        {"$Immunity_Package Preferences_Ei:$",
         +[](ReadContext& c, std::size_t i) { return ReadImmunityText(c, i, &Immunity_Package::ImmunityPackage_Ei_Param); }},
        {"$Immunity_Package Preferences_Min:$",
         +[](ReadContext& c, std::size_t i) { return ReadImmunityText(c, i, &Immunity_Package::ImmunityPackage_Min_Param); }},
        {"$Immunity_Package Preferences_Borders:$",
         +[](ReadContext& c, std::size_t i) { return ReadImmunityText(c, i, &Immunity_Package::ImmunityPackage_border); }},
        {"$Immunity_Package Preferences_BorderColors:$",
         +[](ReadContext& c, std::size_t i) {
             return ReadImmunityText(c, i, &Immunity_Package::ImmunityPackage_borderColor);
         }},
        {"$Biocenose Preferences_colorBorder:$", ReadOldColorBorder},
        {"$Biocenose Preferences:$", ReadOldPreferences},
        {"$Biocenose AddPreferences:$", ReadOldAddPreferences},
        {"$Biocenose MinResult:$", ReadOldMinResult},
        {"$Biocenose Type_Analysis:$", ReadOldTypeAnalysis},
        {"$Biocenose ColorBorder:$", ReadOldColorBorderRows},
    };
    return table;
}

// Writes the present layouts only, each section with lines for tests of its own kind. The readers
// above find fields by position, so a field added, moved or removed here needs the same change in
// its reader, and files already saved have the old order.
void WriteBiocenoseFamilySections(ResultWriter& w, const ResultFileSource& s) {
    const int bio = TestKind::Biocenose;
    WriteFamilySection(w, s, "$Biocenose Parameters:$", {bio}, [&](int i, const TEST_INFO& t) {
        WriteIndex(w, i);
        w.Raw(" ");
        w.Int(t.Num_Biocenose);
        w.Raw("\t");
        HexList(w, t.Index_Biocenose);
        w.Raw(" ");
        // Blanks become "_" here because NamesText does the same on reading; a name with blanks
        // therefore comes back with "_".
        w.Text(ReplaceAll(ListText(t.Names_Biocenose), " ", "_"));
        w.Raw(" ");
        w.EndLine();
    });
    WriteFamilySection(w, s, "$Biocenose Comments:$", {bio}, [&](int i, const TEST_INFO& t) {
        WriteIndex(w, i);
        HexList(w, t.Index_Comments);
        w.Raw(" ");
        // Comments keep their blanks, since their reader takes the whole rest of the line as text.
        w.Text(ListText(t.Names_Comments));
        w.Raw(" ");
        w.EndLine();
    });
    WriteFamilySection(w, s, "$Biocenose Preferences_main:$", {bio}, [&](int i, const TEST_INFO& t) {
        const auto& b = t.Biocenose;
        WriteIndex(w, i);
        // The same order as v[1] to v[6] in ReadPreferencesMain. The three scale values are
        // written as whole tenths, 3.7 as 37, so finer digits are lost on saving.
        for (int v : {b.Type_MaxScale_Bio, RoundToInt(b.Max_Scale_Bio * 10), b.Type_MinScale_Bio,
                      RoundToInt(b.Min_Scale_Bio * 10), RoundToInt(b.Level_Scale_Bio * 10), b.Biocenose_Delta_Param}) {
            w.Raw(" ");
            w.Int(v);
        }
        HexList(w, b.Biocenose_Colors);
        w.EndLine();
    });
    // Lets one loop write the four slot tables, which differ only in heading, member and decimals.
    // Ei keeps two decimals and the others one.
    struct Slots {
        const char* heading;
        std::array<double, kSlots> BIOCENOSE_PREFERENCE::*field;
        int decimals;
    };
    for (const Slots& slots : {Slots{"$Biocenose Preferences_Ni:$", &BIOCENOSE_PREFERENCE::Biocenose_Ni_Param, 1},
                               Slots{"$Biocenose Preferences_Ei:$", &BIOCENOSE_PREFERENCE::Biocenose_Ei_Param, 2},
                               Slots{"$Biocenose Preferences_minResult:$", &BIOCENOSE_PREFERENCE::Biocenose_Min_Param, 1},
                               Slots{"$Biocenose Preferences_FinalFlame:$", &BIOCENOSE_PREFERENCE::FinalFlame_Param, 1}}) {
        WriteFamilySection(w, s, slots.heading, {bio}, [&](int i, const TEST_INFO& t) {
            WriteIndex(w, i);
            for (double v : t.Biocenose.*slots.field) {
                w.Raw(" ");
                w.Fixed(v, slots.decimals, 4);
            }
            w.EndLine();
        });
    }
    WriteFamilySection(w, s, "$Biocenose Preferences_typeAnalysis:$", {bio}, [&](int i, const TEST_INFO& t) {
        WriteIndex(w, i);
        for (int tube = 0; tube < kRows; ++tube) {
            // Packs the four channel types of a tube into one word, the reverse of
            // ReadTypeAnalysis: types 1, 2, 3 and 4 give 0x4321. The mask 0xF keeps a larger type
            // from running into the bits of the next channel.
            std::uint32_t v = 0;
            for (int c = 0; c < 4; ++c)
                v |= static_cast<std::uint32_t>(t.Biocenose.Biocenose_type_analysis[static_cast<std::size_t>(c * kRows + tube)] & 0xF)
                     << (4 * c);
            w.Raw(" ");
            w.Hex(v);
        }
        w.EndLine();
    });
    WriteFamilySection(w, s, "$Biocenose Color_Border:$", {bio}, [&](int i, const TEST_INFO& t) {
        // The loop includes its upper bound, so one row more than the number of comments is
        // written: three comments give rows 0 to 3. The cap of kSlots - 1 keeps the last row
        // inside Borders. Rows beyond are not saved.
        const int rows = std::min(CountListItems(t.Names_Comments), kSlots - 1);
        for (int r = 0; r <= rows; ++r) {
            w.Raw(" ");
            w.Int(i);
            w.Raw(" ");
            w.Int(r);
            w.Raw("\t");
            for (double v : t.Biocenose.Borders[static_cast<std::size_t>(r)]) {
                // Exactly BorderColumns borders have to come before the colours, as BorderRow
                // separates the two lists by count.
                w.Raw(" ");
                w.Fixed(v, 3, 5);
            }
            for (int c : t.Biocenose.Border_Colors[static_cast<std::size_t>(r)]) {
                w.Raw(" ");
                w.Hex(static_cast<std::uint32_t>(c));
            }
            w.EndLine();
        }
    });
    WriteFamilySection(w, s, "$Biocenose autoReport:$", {bio}, [&](int i, const TEST_INFO& t) {
        const auto& b = t.Biocenose;
        WriteIndex(w, i);
        w.Raw(" ");
        w.Int(b.auto_report ? 1 : 0);
        w.Raw("\t ");
        // An empty language would leave nothing between two tabs, which a reader cannot tell
        // from a missing field; the default stands for it.
        const std::string lang = ReplaceAll(TrimView(SingleLine(b.lang_Comments)), " ", "_");
        w.Text(lang.empty() ? std::string("rus") : lang);
        w.Raw("\t ");
        w.Fixed(b.coef_validity, 1, 3);
        w.Raw("\t ");
        w.Int(b.Biocenose_Type);
        w.Raw("\t");
        // Other kinds of writing leave this field out, and ReadAutoReport then takes it as true.
        // It has to stay the last field, because a reader could not notice a gap in the middle.
        if (s.Kind == ResultWriterKind::Saving) {
            w.Raw(" ");
            w.Int(b.Auto_CBMO ? 1 : 0);
            w.Raw("\t");
        }
        w.EndLine();
    });
    WriteFamilySection(w, s, "$RHD_Package Names:$", {TestKind::Rhd},
            [&](int i, const TEST_INFO& t) { WritePackageNames(w, i, t.Rhd.Count_tubes, t.Rhd.Tube_Names); });
    WriteFamilySection(w, s, "$RHD_Package Preferences:$", {TestKind::Rhd}, [&](int i, const TEST_INFO& t) {
        WriteIndex(w, i);
        // Borders first, then Kplus and Kminus, the order in which ReadBorders takes them; the
        // gender section below shares that reader and so this order.
        for (double v : t.Rhd.RHD_Borders) {
            w.Raw(" ");
            w.Fixed(v, 1, 4);
        }
        w.Raw(" ");
        w.Int(t.Rhd.RHD_Kplus);
        w.Raw(" ");
        w.Int(t.Rhd.RHD_Kminus);
        w.EndLine();
    });
    WriteFamilySection(w, s, "$Gender_Package Names:$", {TestKind::Gender},
            [&](int i, const TEST_INFO& t) { WritePackageNames(w, i, t.Gender.Count_tubes, t.Gender.Tube_Names); });
    WriteFamilySection(w, s, "$Gender_Package Preferences:$", {TestKind::Gender}, [&](int i, const TEST_INFO& t) {
        WriteIndex(w, i);
        for (double v : t.Gender.Gender_Borders) {
            w.Raw(" ");
            w.Fixed(v, 1, 4);
        }
        w.Raw(" ");
        w.Int(t.Gender.Gender_Kplus);
        w.Raw(" ");
        w.Int(t.Gender.Gender_Kminus);
        w.EndLine();
    });
    WriteFamilySection(w, s, "$Immunity_Package Names:$", {TestKind::Immunity},
            [&](int i, const TEST_INFO& t) { WritePackageNames(w, i, t.Immunity.Count_tubes, t.Immunity.Tube_Names); });
    // The five immunity texts have the same line layout, so a heading and a member are all that
    // tells them apart.
    struct ImmunityText {
        const char* heading;
        std::string Immunity_Package::*field;
    };
    for (const ImmunityText& it :
         {ImmunityText{"$Immunity_Package Preferences_Ni:$", &Immunity_Package::ImmunityPackage_Ni_Param},
          ImmunityText{"$Immunity_Package Preferences_Ei:$", &Immunity_Package::ImmunityPackage_Ei_Param},
          ImmunityText{"$Immunity_Package Preferences_Min:$", &Immunity_Package::ImmunityPackage_Min_Param},
          ImmunityText{"$Immunity_Package Preferences_Borders:$", &Immunity_Package::ImmunityPackage_border},
          ImmunityText{"$Immunity_Package Preferences_BorderColors:$", &Immunity_Package::ImmunityPackage_borderColor}}) {
        WriteFamilySection(w, s, it.heading, {TestKind::Immunity}, [&](int i, const TEST_INFO& t) {
            WriteIndex(w, i);
            w.Raw(" ");
            // A text may hold line breaks, but each line of a section is a record with its own
            // test index. Escaping keeps the text on one line, and ReadImmunityText reverses it.
            // Blanks at both ends are not kept.
            w.Text(TrimView(EscapeLineBreaks(t.Immunity.*it.field)));
            w.EndLine();
        });
    }
}

}  // namespace lumora::sections
