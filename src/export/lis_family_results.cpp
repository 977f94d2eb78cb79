// The test elements of the LIS package for the families whose tests measure several targets in
// one tube or give a verdict per sample: HLA, RhD, sex, qualitative package, HPV, AZF,
// immunity, biocenosis and the genotypes. They pick what the results table already wrote.
#include <algorithm>

#include "export/lis_package.h"
#include "resultfile/result_file_text.h"
#include "shell/number_format.h"
#include "shell/text_lines.h"
#include "testdefs/test_kinds.h"

namespace lumora::lis_detail {

namespace {

using platform::XmlElement;

// A result text as a list of lines: every tab counts as a line break.
std::vector<std::string> TabLines(const std::string& text) { return SplitLines(ReplaceAll(text, "\t", "\r\n")); }

// An index past the end gives an empty string, so a record with fewer fields than the tube has
// targets yields empty attributes and no read beyond the vector. The callers count on this and
// index without checking.
std::string Line(const std::vector<std::string>& lines, int n) {
    return n >= 0 && n < static_cast<int>(lines.size()) ? lines[static_cast<std::size_t>(n)] : std::string();
}

std::string Dots(const std::string& text) { return ReplaceAll(text, ",", "."); }

// The element is passed by value but acts as a handle: the child added here lands in the caller's
// document.
void AddResult(XmlElement test, std::string_view name, std::string_view value) {
    XmlElement result = test.Add("result");
    result.SetAttribute("name", name);
    result.SetAttribute("value", value);
}

XmlElement AddTest(XmlElement cell, const std::string& id, const std::string& value) {
    XmlElement test = cell.Add("test");
    test.SetAttribute("id", id);
    test.SetAttribute("value", value);
    return test;
}

// Text made of blanks counts as empty too; other text goes back untrimmed.
std::string DashWhenEmpty(const std::string& text) { return TrimText(text).empty() ? std::string("-") : text; }

// The QP verdict of target j: the internal control is "+" or "-" by its Cp.
std::string QpText(const std::string& name, const std::string& text, const std::vector<std::string>& cps, int j) {
    // For the internal control the given text is ignored and the Cp alone decides. A Cp of "31,5"
    // is read as 31.5 and gives "+"; a text that is no number counts as 0 and gives "-".
    if (name == "IC" || name == "ВК") {
        const double cp = ParseNumberText(ReplaceAll(Line(cps, j), ",", "."), ".").value_or(0.0);
        return cp > 0.0 ? "+" : "-";
    }
    return DashWhenEmpty(text);
}

// Index stays -1 for a well that belongs to no sample group, and the callers test that before they
// use the texts.
struct Group {
    int Index = -1;
    std::string Genotype;    // InfoCopy_Genotype
    std::string GridResult;  // InfoCopy_GridResult
};

// A group can be found while the texts stay empty, when there are no records or the group lies
// beyond SampleInfo. AddTargets then still writes the group element, with an empty value.
Group GroupOf(const ExportRun& run, int well) {
    Group g;
    g.Index = run.FindSampleGroup(well);
    if (g.Index >= 0 && run.Records && g.Index < static_cast<int>(run.Records->SampleInfo.size())) {
        g.Genotype = run.Records->SampleInfo[static_cast<std::size_t>(g.Index)].ResultText;
        g.GridResult = run.Records->SampleInfo[static_cast<std::size_t>(g.Index)].Conclusion;
    }
    return g;
}

// Writes at least two items, so a receiver finds both alleles of a sample. "01,!!!_04" gives "01"
// under the suffix \_0 and "04" under \_1; a lone "01" is written twice, as for a homozygote, and
// a genotype without alleles gives "-" twice. Further alleles, if present, get the next numbers.
void AddAlleleItems(XmlElement cell, const TEST_INFO& test, const std::string& genotype) {
    std::vector<std::string> alleles = SplitLines(ReplaceAll(ReplaceAll(genotype, ",", "\r\n"), "!!!_", ""));
    if (alleles.empty()) alleles.push_back("-");
    if (alleles.size() == 1) alleles.push_back(alleles.front());
    for (std::size_t k = 0; k < alleles.size(); ++k) AddTest(cell, test.Name_Test + "\\_" + std::to_string(k), alleles[k]);
}

// Writes one test element per named target of the tube and then, for some kinds, the verdict of
// the whole sample group. Which of the record's texts holds the Cp, the verdict or the logarithm
// depends on the test kind, so the switch below must agree with the code that fills the records.
void AddTargets(XmlElement cell, const ExportRun& run, int well, const TEST_INFO& test) {
    const BIOCENOSE_ANALYSIS empty;
    const BIOCENOSE_ANALYSIS& r = run.Records ? run.Records->TubeResults[static_cast<std::size_t>(well)] : empty;
    // The low byte of the tube code is the 1-based line of the tube in the package's name list.
    // With 0 the tube has no line, and the group verdict is left out as well.
    const int code = run.Frame->TubeCode[static_cast<std::size_t>(well)] & 0xFF;
    if (code == 0) return;
    const std::string* names = PackageTubeNames(test);
    const std::vector<std::string> targets = SplitLines(ReplaceAll(names ? GetLine(*names, code - 1) : std::string(), ";", "\r\n"));
    const std::vector<std::string> t1 = TabLines(r.Text1), t3 = TabLines(r.Text3), t4 = TabLines(r.Text4),
                                   t5 = TabLines(r.Text5);
    const int kind = test.Type_Analysis;
    // j counts named targets, while position counts the places in the name line, because the
    // record texts have no entry for an unnamed place. With targets "A;-;B", B stands at position
    // 2 but reads entry 1. Indexing the texts by position would shift the values behind a gap.
    int j = 0;
    for (int position = 0; position < 4; ++position) {
        const std::string name = Line(targets, position);
        if (name.empty() || name == "-") continue;
        const std::string id = test.Name_Test + "\\" + name;
        switch (kind) {
            case TestKind::Hla:
            case TestKind::HlaDq: AddResult(AddTest(cell, id, Line(t1, j)), "Cp", Line(t1, j)); break;
            case TestKind::Rhd: {
                XmlElement e = AddTest(cell, id, Line(t1, j));
                AddResult(e, "Cp", Line(t1, j));
                AddResult(e, "Result", Line(t3, j));
                break;
            }
            case TestKind::Gender: {
                XmlElement e = AddTest(cell, id, Line(t1, j));
                AddResult(e, "Cp", Line(t1, j));
                AddResult(e, "Result", Line(t4, j));
                break;
            }
            case TestKind::QualityPackage: {
                // With the logarithm view on, the main value comes from Text3 and an extra "Lg"
                // result is written; otherwise it is the verdict from Text4. For the internal
                // control QpText replaces both with the sign taken from its Cp.
                const bool log = test.Quality.QualityPackage_viewLog;
                XmlElement e = AddTest(cell, id, QpText(name, log ? Line(t3, j) : Line(t4, j), t1, j));
                AddResult(e, "Cp", Line(t1, j));
                if (log) AddResult(e, "Lg", DashWhenEmpty(Line(t3, j)));
                AddResult(e, "qualitative", QpText(name, Line(t4, j), t1, j));
                break;
            }
            case TestKind::Hpv: {
                const std::string value = Line(t1, j);
                // "-" means no value here and goes out as the number 0.
                XmlElement e = AddTest(cell, id, value == "-" ? std::string("0") : value);
                // Text4 is split in two steps here: first into lines, one per target, then line j
                // at its tabs into the relative, absolute and qualitative parts. The flat list t4
                // would not do, since it runs the parts of all targets together and j would then
                // pick a part instead of a target.
                const std::vector<std::string> items = SplitLines(ReplaceAll(Line(SplitLines(r.Text4), j), "\t", "\r\n"));
                AddResult(e, "relative", Line(items, 0));
                AddResult(e, "absolute", Line(items, 1));
                AddResult(e, "qualitative", Line(items, 2));
                break;
            }
            case TestKind::Azf: {
                // For this kind Text1 carries the verdict and Text5 the Cp, unlike the kinds
                // above, whose Cp stands in Text1.
                XmlElement e = AddTest(cell, id, Line(t1, j));
                AddResult(e, "qualitative", Line(t1, j));
                AddResult(e, "Cp", Line(t5, j));
                break;
            }
            case TestKind::Immunity: {
                XmlElement e = AddTest(cell, id, Line(t1, j));
                AddResult(e, "Cp", Line(t1, j));
                AddResult(e, "Lg", Line(t3, j));
                break;
            }
            default: break;
        }
        // Advances for kinds without a case too, but not for the places skipped by the continue
        // above.
        ++j;
    }
    // The group verdict comes after the targets; a well outside a sample group ends with its
    // target items.
    const Group group = GroupOf(run, well);
    if (group.Index < 0) return;
    switch (kind) {
        case TestKind::Hla:
        case TestKind::HlaDq: AddAlleleItems(cell, test, group.Genotype); break;
        case TestKind::Rhd: AddTest(cell, test.Name_Test + "\\RHD", group.GridResult); break;
        case TestKind::Gender: AddTest(cell, test.Name_Test + "\\Gender", group.GridResult); break;
        case TestKind::Immunity: AddTest(cell, test.Name_Test + "\\_ИВ", group.GridResult); break;
        default: break;
    }
}

// Writes up to four test elements for a tube, one per non-zero byte of the tube code. The value,
// comment and extra results depend on the probe number, the channel status and the
// FullBiocenoseAnalysis setting.
void AddBiocenosis(XmlElement cell, const ExportRun& run, const LisPackageSettings& settings, int well, const TEST_INFO& test) {
    const BIOCENOSE_ANALYSIS empty;
    const BIOCENOSE_ANALYSIS& r = run.Records ? run.Records->TubeResults[static_cast<std::size_t>(well)] : empty;
    const std::vector<std::string> t1 = TabLines(r.Text1), t3 = TabLines(r.Text3), t4 = TabLines(r.Text4),
                                   t5 = TabLines(r.Text5), t7 = TabLines(r.Text7);
    const int code = run.Frame->TubeCode[static_cast<std::size_t>(well)];
    int j = 0;
    for (int n = 0; n < 4; ++n) {
        // Byte n of the code is the 1-based line of the probe in Names_Biocenose. A code of
        // 0x00000201 means probe 1 in the first place and probe 2 in the second; the two zero
        // bytes are skipped. The mask also removes the sign bits that a shift of a negative code
        // brings in.
        const int m = (code >> (8 * n)) & 0xFF;
        if (m == 0) continue;
        // The status has four bits per place and is indexed by n, not by j, because unused places
        // keep their nibble.
        const int status = (r.Status >> (4 * n)) & 0xF;
        XmlElement e = cell.Add("test");
        e.SetAttribute("id", test.Name_Test + "\\" + TrimText(GetLine(test.Names_Biocenose, m - 1)));
        // Probe 1 in the first place takes its amount from Text7; the same probe in another place
        // is read like the rest, from Text5.
        const bool firstProbe = m == 1 && n == 0;
        const std::string absolute = Dots(firstProbe ? Line(t7, j) : Line(t5, j));
        if (settings.FullBiocenoseAnalysis) {
            // Probes 2 to 4 show their Text1 entry as the value, the others their relative figure
            // from Text3, unless the first probe rule applies. A blank value becomes the
            // configured negative text.
            std::string value = firstProbe ? Line(t7, j) : (m >= 2 && m <= 4) ? Line(t1, j) : Line(t3, j);
            if (TrimText(value).empty()) value = settings.NegativeText;
            e.SetAttribute("value", Dots(value));
            std::string power = Dots(Line(t1, j));
            // Probes below 5 have no power, and "-" stands for none. For probe 7 with "4,2" in
            // Text1 and "35" in Text4 the comment reads "power=4.2; percent=35", and it is written
            // only at status 0.
            if (power == "-" || m < 5) power.clear();
            std::string comment = TrimText(power).empty() ? std::string() : "power=" + power;
            const std::string percent = Dots(Line(t4, j));
            if (!TrimText(percent).empty()) comment += "; percent=" + percent;
            if (!TrimText(comment).empty() && status == 0) e.SetAttribute("comment", comment);
        } else {
            e.SetAttribute("value", absolute);
        }
        AddResult(e, "absolute", absolute);
        // Shares are written for probes from 5 up with status 0; for the others the elements are
        // left out, not written empty.
        if (status == 0 && m > 4) {
            AddResult(e, "relative", Dots(Line(t3, j)));
            AddResult(e, "percent", Dots(Line(t4, j)));
        }
        // As in AddTargets, the texts hold entries for used places only, so j moves on only past a
        // non-zero byte.
        ++j;
    }
}

void AddGenotypes(XmlElement cell, const ExportRun& run, int well, const TEST_INFO& test) {
    const BIOCENOSE_ANALYSIS empty;
    const BIOCENOSE_ANALYSIS& r = run.Records ? run.Records->TubeResults[static_cast<std::size_t>(well)] : empty;
    const std::vector<std::string> names = TabLines(r.Text2), codes = TabLines(r.Text3), alleles = TabLines(r.Text1);
    for (int l = 0; l < static_cast<int>(names.size()); ++l) {
        XmlElement e = cell.Add("test");
        const std::string& name = names[static_cast<std::size_t>(l)];
        if (name.empty() || name == "-") continue;
        e.SetAttribute("id", test.Name_Test + "\\" + name);
        // A missing or unreadable code ends as -1 and so reaches the default case, which writes
        // "?" for both results.
        int code = -1;
        const std::string codeText = TrimText(Line(codes, l));
        if (!codeText.empty() && !ScanLeadingInt(codeText, code)) code = -1;
        const std::string a = Line(alleles, 2 * l), b = Line(alleles, 2 * l + 1);
        std::string characteristic, genotype;
        // With alleles "A" and "G", code 0 gives "A/A", code 1 "G/G" and code 2 "A/G". Codes 3 to
        // 5 have a characteristic but no genotype, so the value attribute is empty; code 6 leaves
        // both empty.
        switch (code) {
            case 0: characteristic = "norma"; genotype = a + "/" + a; break;
            case 1: characteristic = "mutation"; genotype = b + "/" + b; break;
            case 2: characteristic = "heterozygote"; genotype = a + "/" + b; break;
            case 3: characteristic = "+"; break;
            case 4: characteristic = "-"; break;
            case 5: characteristic = "invalid"; break;
            case 6: break;
            case -2: characteristic = genotype = "invalid"; break;
            default: characteristic = genotype = "?"; break;
        }
        e.SetAttribute("value", genotype);
        AddResult(e, "Characteristic", characteristic);
        AddResult(e, "Genotype", genotype);
    }
}

}  // namespace

// Returns true when the test belongs to one of these families, and the caller must then add no
// general test element. The test index has to be valid, since it is used before any check.
bool AddFamilyResults(XmlElement cell, const ExportRun& run, const LisPackageSettings& settings, int well, int test,
                      std::vector<int>& exportedTests) {
    const TEST_INFO& info = run.Test(test);
    switch (info.Type_Analysis) {
        case TestKind::Hla:
        case TestKind::HlaDq:
        case TestKind::Rhd:
        case TestKind::Gender:
        case TestKind::QualityPackage:
        case TestKind::Hpv:
        case TestKind::Azf:
        case TestKind::Immunity: AddTargets(cell, run, well, info); return true;
        case TestKind::Biocenose: AddBiocenosis(cell, run, settings, well, info); return true;
        case TestKind::CpAllMy:
            // Marks the test once, however many wells use it. The package builder reads the list
            // later and keeps the picture report of a marked test even when its ExportReport flag
            // is off.
            if (std::find(exportedTests.begin(), exportedTests.end(), test) == exportedTests.end()) exportedTests.push_back(test);
            AddGenotypes(cell, run, well, info);
            return true;
        default: return false;
    }
}

}  // namespace lumora::lis_detail
