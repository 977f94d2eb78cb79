/*
 * Answers questions about a test's family package from its TEST_INFO. Type_Analysis selects which
 * package member is read, and kinds without a package get an empty text or 0. The colour and tube
 * name helpers work on plain text, so a caller first fetches the package's list and then asks for
 * an item or a line of it. Nothing here keeps state or changes the test.
 */
#include "protocol/test_packages.h"

#include <charconv>

#include "protocol/run_arrays.h"
#include "shell/text_lines.h"
#include "testdefs/test_kinds.h"

namespace lumora {

bool IsFamilyKind(int32_t kind) { return kind == TestKind::Biocenose || IsPackageKind(kind); }

bool IsPackageTubeKind(int32_t kind) { return IsPackageKind(kind); }

// RhD and gender stay family kinds for the choice of grid; only their controls are held to a
// single row.
bool IsControlKindWithTubes(int32_t kind) {
    return IsFamilyKind(kind) && kind != TestKind::Rhd && kind != TestKind::Gender;
}

bool IsHlaKind(int32_t kind) { return kind == TestKind::Hla || kind == TestKind::HlaDq; }


// Hla and HlaDq share one package member. The empty text of other kinds makes PackageColor answer
// kNoTubeColor for every n.
std::string PackageColorText(const TEST_INFO& t) {
    switch (t.Type_Analysis) {
        case TestKind::Hla:
        case TestKind::HlaDq: return t.Hla.HLA_color;
        case TestKind::Rhd: return t.Rhd.RhdPackage_color;
        case TestKind::Gender: return t.Gender.GenderPackage_color;
        case TestKind::QualityPackage: return t.Quality.QualityPackage_color;
        case TestKind::Hpv: return t.Hpv.HPV_color;
        case TestKind::Azf: return t.Azf.AZF_color;
        case TestKind::Immunity: return t.Immunity.ImmunityPackage_color;
        case TestKind::CpAll: return t.CpAll.CpALL_color;
        case TestKind::CpAllMy: return t.CpAllMy.Tubes_color;
        default: return {};
    }
}

int PackageTubeCount(const TEST_INFO& t) {
    switch (t.Type_Analysis) {
        case TestKind::Hla:
        case TestKind::HlaDq: return t.Hla.Count_tubes;
        case TestKind::Rhd: return t.Rhd.Count_tubes;
        case TestKind::Gender: return t.Gender.Count_tubes;
        case TestKind::QualityPackage: return t.Quality.Count_tubes;
        case TestKind::Hpv: return t.Hpv.Count_tubes;
        case TestKind::Azf: return t.Azf.Count_tubes;
        case TestKind::Immunity: return t.Immunity.Count_tubes;
        case TestKind::CpAll: return t.CpAll.Count_tubes;
        case TestKind::CpAllMy: return t.CpAllMy.Count_tubes;
        default: return 0;
    }
}

// Items are counted while the text is scanned, and only the wanted one is parsed: "FF 0x80" with n
// 1 gives 0x80, that is 128. A negative n matches no item.
int32_t PackageColor(const std::string& colorText, int n) {
    int index = 0;
    size_t i = 0;
    while (i < colorText.size()) {
        while (i < colorText.size() && (colorText[i] == ' ' || colorText[i] == '\t')) ++i;
        if (i >= colorText.size()) break;
        size_t end = i;
        while (end < colorText.size() && colorText[end] != ' ' && colorText[end] != '\t') ++end;
        if (index == n) {
            std::string_view item(colorText.data() + i, end - i);
            // from_chars doesn't accept a 0x prefix in base 16, so it is cut off first. A bare
            // "0x" keeps its x and is refused below.
            if (item.size() > 2 && item[0] == '0' && (item[1] == 'x' || item[1] == 'X')) item.remove_prefix(2);
            uint32_t value = 0;
            const auto r = std::from_chars(item.data(), item.data() + item.size(), value, 16);
            // Both tests are needed: ec catches items without digits or above 32 bits, ptr catches
            // trailing characters, as in "12G".
            if (r.ec != std::errc() || r.ptr != item.data() + item.size()) return kNoTubeColor;
            return static_cast<int32_t>(value);
        }
        ++index;
        i = end;
    }
    return kNoTubeColor;
}

std::vector<std::string> TubeLineNames(const std::string& tubeNames, int line) {
    const auto lines = SplitLines(tubeNames);
    if (line < 0 || line >= static_cast<int>(lines.size())) return {};
    std::vector<std::string> names;
    const std::string& text = lines[static_cast<size_t>(line)];
    size_t start = 0;
    while (true) {
        const size_t sep = text.find(';', start);
        if (sep == std::string::npos) {
            // "a;;b;" gives "a", "", "b": an empty item in the middle is kept so that later names
            // hold their positions, and only the end after a closing ";" is dropped.
            if (start < text.size()) names.push_back(text.substr(start));
            break;
        }
        names.push_back(text.substr(start, sep - start));
        start = sep + 1;
    }
    return names;
}

int FamilyTubesPerSample(const TEST_INFO& t) {
    if (t.Type_Analysis == TestKind::Biocenose) {
        // Num_Biocenose 2 and any value not listed fall to 16.
        switch (t.Num_Biocenose) {
            case 0: return 4;
            case 1: return 8;
            case 3: return 24;
            default: return 16;
        }
    }
    return IsPackageKind(t.Type_Analysis) ? PackageTubeCount(t) : 0;
}

}  // namespace lumora
