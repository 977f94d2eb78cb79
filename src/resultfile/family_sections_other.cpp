// Settings sections of the own SNP family, the qualitative, AZF, HPV, HLA and Cp_ALL tests.
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <memory>

#include "resultfile/family_lines.h"
#include "shell/base64.h"
#include "testdefs/test_kinds.h"

namespace lumora::sections {

namespace {

// Converts the per-test settings of several test families between titled sections of a result file
// and the package structs held in TEST_INFO. OtherFamilySections maps each section title to a
// reader. A reader hands FamilyLines a lambda, which checks the test index at the start of a line
// before storing anything in ctx.out.Tests. WriteOtherFamilySections is the counterpart: it emits
// the same titles through WriteFamilySection, so titles, value order and text escapes have to
// agree on both sides. The own SNP family differs in that its property line is also decoded from
// base64 XML into separate fields.
template <class Package>
std::size_t ReadNames(ReadContext& ctx, std::size_t i, Package TEST_INFO::*package) {
    return FamilyLines(ctx, i, [&](std::string_view rest) {
        int v[2];
        // v[0] is the test index and v[1] the tube count. The index check has to come before the
        // access to Tests below, and a line failing either test changes nothing.
        if (!LeadingInts(rest, v) || !TestIndexOf(ctx, v[0])) return false;
        TEST_INFO& t = ctx.out.Tests[v[0]];
        auto& p = t.*package;
        p.Count_tubes = v[1];
        // The names share one line in the file, with "~~" standing for a line break: "A~~B"
        // becomes A and B on two lines.
        p.Tube_Names = ReplaceAll(TailText(rest), "~~", "\r\n");
        // The branch is compiled only for HPV_Package, so the other packages need not have these
        // fields. It also makes the section order matter: a names line read after "$HPV
        // Preferences_additional:$" would wipe the three values that section had stored. The
        // writer emits the names first.
        if constexpr (std::is_same_v<Package, HPV_Package>) {
            p.Coef_Norm = 0;
            p.Type_Result = 0;
            p.Min_Border = 0.0;
        }
        return true;
    });
}

// Shared reader for settings that are a single text per test. The two member pointers pick the
// package inside TEST_INFO and the string inside that package, so a new text setting needs only
// another table entry. Escaped line breaks are turned back into real ones, the reverse of what
// TextLine does.
template <class Package>
std::size_t ReadText(ReadContext& ctx, std::size_t i, Package TEST_INFO::*package, std::string Package::*field) {
    return FamilyLines(ctx, i, [&](std::string_view rest) {
        int index = 0;
        if (!IndexLine(ctx, rest, index)) return false;
        ctx.out.Tests[index].*package.*field = UnescapeLineBreaks(TailText(rest));
        return true;
    });
}

std::size_t ReadQualityAdditional(ReadContext& ctx, std::size_t i) {
    return FamilyLines(ctx, i, [&](std::string_view rest) {
        int index = 0;
        if (!IndexLine(ctx, rest, index)) return false;
        // The result of ScanInt is not checked, so a line without the number is no error; v starts
        // at 0 for that case. Any nonzero number switches the flag on.
        int v = 0;
        ScanInt(rest, v);
        ctx.out.Tests[index].Quality.QualityPackage_viewLog = v != 0;
        return true;
    });
}

std::size_t ReadAzfAdditional(ReadContext& ctx, std::size_t i) {
    return FamilyLines(ctx, i, [&](std::string_view rest) {
        int index = 0;
        if (!IndexLine(ctx, rest, index)) return false;
        // Defaults for Level_Result, Level_SRY and Level_KBM, in the order the writer emits them.
        int v[3] = {37, 37, 32};
        // Scanning stops at the first value that cannot be read, so those after it keep their
        // defaults. With only one value on the line, the second scan fails, the third never runs
        // and Level_KBM becomes 32.
        for (int k = 0; k < 3 && ScanInt(rest, v[k]); ++k) {
        }
        auto& p = ctx.out.Tests[index].Azf;
        p.Level_Result = v[0];
        p.Level_SRY = v[1];
        p.Level_KBM = v[2];
        return true;
    });
}

std::size_t ReadHpvAdditional(ReadContext& ctx, std::size_t i) {
    return FamilyLines(ctx, i, [&](std::string_view rest) {
        int index = 0;
        if (!IndexLine(ctx, rest, index)) return false;
        int coef = 0, type = 0, typeMin = 0, sum = 0;
        double border = 0.0;
        // The && chain keeps the values in step with their positions: after a failed scan nothing
        // further is read. All five fields are assigned below in any case, so a short line resets
        // the rest. With "1 2" after the index, coef is 1 and type is 2, while typeMin and sum
        // stay 0 and Sum_HPV becomes false.
        if (ScanInt(rest, coef) && ScanInt(rest, type) && ScanDouble(rest, border) && ScanInt(rest, typeMin))
            ScanInt(rest, sum);
        auto& p = ctx.out.Tests[index].Hpv;
        p.Coef_Norm = coef;
        p.Type_Result = type;
        p.Min_Border = border;
        p.Type_Min_Border = typeMin;
        p.Sum_HPV = sum != 0;
        return true;
    });
}

std::size_t ReadHlaInfo(ReadContext& ctx, std::size_t i) {
    return FamilyLines(ctx, i, [&](std::string_view rest) {
        int index = 0;
        if (!IndexLine(ctx, rest, index)) return false;
        TEST_INFO& t = ctx.out.Tests[index];
        // These two trailing values get defaults first because a line may end before them.
        // Use_Difference, MCurve_dt and MCurve_df are not preset, so they keep what the test
        // already holds when the line lacks them.
        t.Use_Abs = true;
        t.Diff_dt = 1.5;
        int useDiff = 0, useAbs = 0;
        double dt = 0, df = 0, diffDt = 0;
        // Each value is scanned only if the one before it was found, so a short line fills a
        // prefix of the fields and never shifts a value into the wrong one.
        if (ScanInt(rest, useDiff)) {
            t.Use_Difference = useDiff != 0;
            if (ScanDouble(rest, dt)) {
                t.MCurve_dt = dt;
                if (ScanDouble(rest, df)) {
                    t.MCurve_df = df;
                    if (ScanInt(rest, useAbs)) {
                        t.Use_Abs = useAbs != 0;
                        if (ScanDouble(rest, diffDt)) t.Diff_dt = diffDt;
                    }
                }
            }
        }
        // Zero counts as not set, whether it was read from the line or was there before. The
        // values "1 0 4" give Use_Difference true, MCurve_dt 1.5 instead of 0, MCurve_df 4, and
        // the defaults true and 1.5 for the last two. A stored 0 therefore does not survive
        // writing and reading back.
        if (t.MCurve_dt == 0.0) t.MCurve_dt = 1.5;
        if (t.MCurve_df == 0.0) t.MCurve_df = 5.0;
        if (t.Diff_dt == 0.0) t.Diff_dt = 1.5;
        return true;
    });
}

std::size_t ReadCpAllAlgorithms(ReadContext& ctx, std::size_t i) {
    return FamilyLines(ctx, i, [&](std::string_view rest) {
        int index = 0;
        if (!IndexLine(ctx, rest, index)) return false;
        std::string_view method;
        std::string_view name;
        auto& p = ctx.out.Tests[index].CpAll;
        // Both texts are stored as single words with "~" in place of blanks, so "two~words" reads
        // as "two words". A missing word clears the field rather than keeping its old value.
        p.CpALL_progMethod = ScanWord(rest, method) ? ReplaceAll(ReadContext::Text(method), "~", " ") : std::string();
        p.CpALL_progName = ScanWord(rest, name) ? ReplaceAll(ReadContext::Text(name), "~", " ") : std::string();
        return true;
    });
}

// The settings XML of the own SNP family: base64 of a document whose elements Tmax, MC_dt,
// MC_diff, MC_df and MC_ic carry the values.
struct XmlDocFree {
    // A libxml2 tree is released as a whole with xmlFreeDoc; its nodes must not be used
    // afterwards.
    void operator()(xmlDoc* d) const { xmlFreeDoc(d); }
};
// Strings returned by xmlGetProp and xmlNodeGetContent belong to the caller and have to go back
// through xmlFree, not delete.
struct XmlFree {
    void operator()(xmlChar* p) const { xmlFree(p); }
};

// Looks at direct children only and returns the first element with that exact, case-sensitive
// name, or nullptr. Text and comment nodes are passed over. The node still belongs to the
// document.
xmlNode* Child(xmlNode* root, const char* name) {
    for (xmlNode* n = root->children; n; n = n->next)
        if (n->type == XML_ELEMENT_NODE && xmlStrcmp(n->name, reinterpret_cast<const xmlChar*>(name)) == 0) return n;
    return nullptr;
}

// Copies the attribute into a std::string so that the libxml2 buffer can be freed here. A missing
// attribute clears ok and yields an empty string, while one that is present but empty leaves ok
// alone. ok is never set back to true, so one flag can collect the outcome of many calls.
std::string Attribute(xmlNode* node, const char* name, bool& ok) {
    std::unique_ptr<xmlChar, XmlFree> v(xmlGetProp(node, reinterpret_cast<const xmlChar*>(name)));
    if (!v) {
        ok = false;
        return {};
    }
    return reinterpret_cast<const char*>(v.get());
}

// Clears ok when no number can be scanned and, like Attribute, never sets it. Whatever follows the
// number in the text is not examined.
double Real(const std::string& text, bool& ok) {
    std::string_view t = text;
    double v = 0.0;
    if (!ScanDouble(t, v)) ok = false;
    return v;
}

// Any other spelling, such as "yes" or an empty text, counts as false without being reported as an
// error.
bool Flag(const std::string& text) {
    const std::string_view t = TrimView(text);
    return t == "true" || t == "True" || t == "TRUE" || t == "1" || t == "-1";
}

// Decodes p.Property and fills the separate fields of p from it. The checks rely on ctx.Fail not
// returning, since the lines after each one use the value just tested.
void ApplySnpProperty(ReadContext& ctx, std::size_t line, CPALL_My_Package& p) {
    const std::optional<std::string> xml = DecodeBase64(p.Property);
    if (!xml || xml->empty()) ctx.Fail(line, "the settings text is not base64 of an XML document");
    // NONET keeps the parser off the network, and NOERROR and NOWARNING stop libxml2 from printing
    // messages itself, leaving the report to ctx.Fail.
    const int options = XML_PARSE_NONET | XML_PARSE_NOBLANKS | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;
    std::unique_ptr<xmlDoc, XmlDocFree> doc(xmlReadMemory(xml->data(), static_cast<int>(xml->size()), nullptr, nullptr, options));
    xmlNode* root = doc ? xmlDocGetRootElement(doc.get()) : nullptr;
    if (!root) ctx.Fail(line, "the settings text is no XML document");
    bool ok = true;
    xmlNode* tmax = Child(root, "Tmax");
    xmlNode* dt = Child(root, "MC_dt");
    xmlNode* diff = Child(root, "MC_diff");
    xmlNode* df = Child(root, "MC_df");
    xmlNode* ic = Child(root, "MC_ic");
    if (!tmax || !dt || !diff || !df || !ic) ctx.Fail(line, "the settings XML lacks one of Tmax, MC_dt, MC_diff, MC_df, MC_ic");
    // Values go into a copy first, so a document that fails halfway leaves the fields of p as they
    // were. The copy also carries over Property and the names read earlier.
    CPALL_My_Package read = p;
    std::unique_ptr<xmlChar, XmlFree> tmaxText(xmlNodeGetContent(tmax));
    read.Tmax = tmaxText ? reinterpret_cast<const char*>(tmaxText.get()) : "";
    read.mc_dt = Real(Attribute(dt, "mc_dt", ok), ok);
    read.use_abs = Flag(Attribute(dt, "use_abs", ok));
    read.diff_dt = Real(Attribute(diff, "diff_dt", ok), ok);
    read.use_difference = Flag(Attribute(diff, "use_difference", ok));
    read.mc_df = Real(Attribute(df, "mc_df", ok), ok);
    read.value_ic = Real(Attribute(ic, "value_ic", ok), ok);
    read.use_ic = Flag(Attribute(ic, "use_ic", ok)) ? 1 : 0;
    // One check covers all the attributes read above, so the message cannot say which of them was
    // at fault.
    if (!ok) ctx.Fail(line, "the settings XML lacks one of its attributes or holds no number there");
    p = std::move(read);
}

std::size_t ReadSnpProperty(ReadContext& ctx, std::size_t i) {
    std::size_t line = i;
    return FamilyLines(ctx, i, [&](std::string_view rest) {
        // Counted before any check, so the number stays in step even when a line is turned down.
        // The first line handled gets i + 1.
        ++line;
        int index = 0;
        if (!IndexLine(ctx, rest, index)) return false;
        auto& p = ctx.out.Tests[index].CpAllMy;
        p.Property = TailText(rest);
        // An empty property is allowed: the XML step is skipped and the separate fields keep their
        // present values.
        if (!p.Property.empty()) ApplySnpProperty(ctx, line, p);
        return true;
    });
}

// Writers.
void TextLine(ResultWriter& w, int i, const std::string& text) {
    WriteIndex(w, i);
    w.Raw(" ");
    // Escaping comes first so that a text with line breaks still fills just one line of the
    // section. Blanks at either end are lost. TrimView works on the temporary string from
    // EscapeLineBreaks, which lives only until this statement ends, so the view should not be kept
    // in a variable.
    w.Text(TrimView(EscapeLineBreaks(text)));
    w.EndLine();
}

}  // namespace

const std::vector<FamilySection>& OtherFamilySections() {
    // Built once, on the first call, so the returned reference stays valid for the rest of the
    // program. The unary plus turns each lambda into a plain function pointer, which works only as
    // long as the lambdas capture nothing.
    static const std::vector<FamilySection> table = {
        {"$My_Package Names:$", +[](ReadContext& c, std::size_t i) { return ReadNames(c, i, &TEST_INFO::CpAllMy); }},
        {"$My_Package Property:$", ReadSnpProperty},
        {"$Qualitate_Package Names:$", +[](ReadContext& c, std::size_t i) { return ReadNames(c, i, &TEST_INFO::Quality); }},
        {"$Qualitate_Package Preferences_additional:$", ReadQualityAdditional},
        {"$Qualitate_Package Preferences_Ni:$",
         +[](ReadContext& c, std::size_t i) { return ReadText(c, i, &TEST_INFO::Quality, &Quality_Package::QualityPackage_Ni_Param); }},
        {"$Qualitate_Package Preferences_Ei:$",
         +[](ReadContext& c, std::size_t i) { return ReadText(c, i, &TEST_INFO::Quality, &Quality_Package::QualityPackage_Ei_Param); }},
        {"$Qualitate_Package Preferences_Min:$",
         +[](ReadContext& c, std::size_t i) { return ReadText(c, i, &TEST_INFO::Quality, &Quality_Package::QualityPackage_Min_Param); }},
        {"$AZF_Package Names:$", +[](ReadContext& c, std::size_t i) { return ReadNames(c, i, &TEST_INFO::Azf); }},
        {"$AZF Preferences_additional:$", ReadAzfAdditional},
        {"$HPV_Package Names:$", +[](ReadContext& c, std::size_t i) { return ReadNames(c, i, &TEST_INFO::Hpv); }},
        {"$HPV Preferences_Ni:$",
         +[](ReadContext& c, std::size_t i) { return ReadText(c, i, &TEST_INFO::Hpv, &HPV_Package::HPV_Ni_Param); }},
        {"$HPV Preferences_Ei:$",
         +[](ReadContext& c, std::size_t i) { return ReadText(c, i, &TEST_INFO::Hpv, &HPV_Package::HPV_Ei_Param); }},
        {"$HPV Preferences_type_analysis:$",
         +[](ReadContext& c, std::size_t i) { return ReadText(c, i, &TEST_INFO::Hpv, &HPV_Package::HPV_type_analysis); }},
        {"$HPV Preferences_additional:$", ReadHpvAdditional},
        {"$HLA_Package Names:$", +[](ReadContext& c, std::size_t i) { return ReadNames(c, i, &TEST_INFO::Hla); }},
        {"$HLA MC_TempValue:$", +[](ReadContext& c, std::size_t i) { return ReadText(c, i, &TEST_INFO::Hla, &HLA_Package::HLA_MC); }},
        {"$HLA MC_Names:$",
         +[](ReadContext& c, std::size_t i) { return ReadText(c, i, &TEST_INFO::Hla, &HLA_Package::HLA_MC_Names); }},
        {"$HLA MC_Info:$", ReadHlaInfo},
        {"$Cp_ALL_Package Names:$", +[](ReadContext& c, std::size_t i) { return ReadNames(c, i, &TEST_INFO::CpAll); }},
        {"$Cp_ALL_Package algorithms:$", ReadCpAllAlgorithms},
        {"$Cp_ALL_Package property:$",
         +[](ReadContext& c, std::size_t i) { return ReadText(c, i, &TEST_INFO::CpAll, &CPALL_Package::CpALL_property); }},
    };
    return table;
}

void WriteOtherFamilySections(ResultWriter& w, const ResultFileSource& s) {
    using namespace TestKind;
    // The bare names in braces are test kinds from TestKind, while t.CpAllMy and the like are
    // members of TEST_INFO, despite the equal spelling. The titles must match those in
    // OtherFamilySections character for character.
    WriteFamilySection(w, s, "$My_Package Names:$", {CpAllMy},
            [&](int i, const TEST_INFO& t) { WritePackageNames(w, i, t.CpAllMy.Count_tubes, t.CpAllMy.Tube_Names); });
    WriteFamilySection(w, s, "$My_Package Property:$", {CpAllMy}, [&](int i, const TEST_INFO& t) { TextLine(w, i, t.CpAllMy.Property); });
    WriteFamilySection(w, s, "$Qualitate_Package Names:$", {QualityPackage},
            [&](int i, const TEST_INFO& t) { WritePackageNames(w, i, t.Quality.Count_tubes, t.Quality.Tube_Names); });
    WriteFamilySection(w, s, "$Qualitate_Package Preferences_additional:$", {QualityPackage}, [&](int i, const TEST_INFO& t) {
        WriteIndex(w, i);
        w.Raw(" ");
        w.Int(t.Quality.QualityPackage_viewLog ? 1 : 0);
        w.EndLine();
    });
    WriteFamilySection(w, s, "$Qualitate_Package Preferences_Ni:$", {QualityPackage},
            [&](int i, const TEST_INFO& t) { TextLine(w, i, t.Quality.QualityPackage_Ni_Param); });
    WriteFamilySection(w, s, "$Qualitate_Package Preferences_Ei:$", {QualityPackage},
            [&](int i, const TEST_INFO& t) { TextLine(w, i, t.Quality.QualityPackage_Ei_Param); });
    WriteFamilySection(w, s, "$Qualitate_Package Preferences_Min:$", {QualityPackage},
            [&](int i, const TEST_INFO& t) { TextLine(w, i, t.Quality.QualityPackage_Min_Param); });
    WriteFamilySection(w, s, "$AZF_Package Names:$", {Azf}, [&](int i, const TEST_INFO& t) { WritePackageNames(w, i, t.Azf.Count_tubes, t.Azf.Tube_Names); });
    WriteFamilySection(w, s, "$AZF Preferences_additional:$", {Azf}, [&](int i, const TEST_INFO& t) {
        WriteIndex(w, i);
        // Same order as the array v in ReadAzfAdditional, which tells the values apart by position
        // alone.
        for (int v : {t.Azf.Level_Result, t.Azf.Level_SRY, t.Azf.Level_KBM}) {
            w.Raw(" ");
            w.Int(v);
        }
        w.EndLine();
    });
    WriteFamilySection(w, s, "$HPV_Package Names:$", {Hpv}, [&](int i, const TEST_INFO& t) { WritePackageNames(w, i, t.Hpv.Count_tubes, t.Hpv.Tube_Names); });
    WriteFamilySection(w, s, "$HPV Preferences_Ni:$", {Hpv}, [&](int i, const TEST_INFO& t) { TextLine(w, i, t.Hpv.HPV_Ni_Param); });
    WriteFamilySection(w, s, "$HPV Preferences_Ei:$", {Hpv}, [&](int i, const TEST_INFO& t) { TextLine(w, i, t.Hpv.HPV_Ei_Param); });
    WriteFamilySection(w, s, "$HPV Preferences_type_analysis:$", {Hpv},
            [&](int i, const TEST_INFO& t) { TextLine(w, i, t.Hpv.HPV_type_analysis); });
    // The five values are positional, so their order has to stay that of the scan chain in
    // ReadHpvAdditional.
    WriteFamilySection(w, s, "$HPV Preferences_additional:$", {Hpv}, [&](int i, const TEST_INFO& t) {
        WriteIndex(w, i);
        w.Raw(" ");
        w.Int(t.Hpv.Coef_Norm);
        w.Raw(" ");
        w.Int(t.Hpv.Type_Result);
        w.Raw(" ");
        w.Fixed(t.Hpv.Min_Border, 1, 4);
        w.Raw(" ");
        w.Int(t.Hpv.Type_Min_Border);
        w.Raw(" ");
        w.Int(t.Hpv.Sum_HPV ? 1 : 0);
        w.EndLine();
    });
    // Both HLA kinds keep their tubes in t.Hla and share this section; the three MC sections that
    // follow are written for HlaDq only.
    WriteFamilySection(w, s, "$HLA_Package Names:$", {Hla, HlaDq}, [&](int i, const TEST_INFO& t) { WritePackageNames(w, i, t.Hla.Count_tubes, t.Hla.Tube_Names); });
    WriteFamilySection(w, s, "$HLA MC_TempValue:$", {HlaDq}, [&](int i, const TEST_INFO& t) { TextLine(w, i, t.Hla.HLA_MC); });
    WriteFamilySection(w, s, "$HLA MC_Names:$", {HlaDq}, [&](int i, const TEST_INFO& t) { TextLine(w, i, t.Hla.HLA_MC_Names); });
    WriteFamilySection(w, s, "$HLA MC_Info:$", {HlaDq}, [&](int i, const TEST_INFO& t) {
        WriteIndex(w, i);
        // For RunStart the values are separated by a tab plus a blank, and no blank is added after
        // the index. Other kinds use single blanks throughout, including one before the first
        // value.
        const bool tabs = s.Kind == ResultWriterKind::RunStart;
        const char* sep = tabs ? "\t " : " ";
        if (!tabs) w.Raw(" ");
        w.Int(t.Use_Difference ? 1 : 0);
        w.Raw(sep);
        w.Fixed(t.MCurve_dt, 1, 4);
        w.Raw(sep);
        w.Fixed(t.MCurve_df, 1, 4);
        w.Raw(sep);
        w.Int(t.Use_Abs ? 1 : 0);
        w.Raw(sep);
        w.Fixed(t.Diff_dt, 1, 4);
        w.EndLine();
    });
    WriteFamilySection(w, s, "$Cp_ALL_Package Names:$", {CpAll},
            [&](int i, const TEST_INFO& t) { WritePackageNames(w, i, t.CpAll.Count_tubes, t.CpAll.Tube_Names); });
    WriteFamilySection(w, s, "$Cp_ALL_Package algorithms:$", {CpAll}, [&](int i, const TEST_INFO& t) {
        WriteIndex(w, i);
        for (const std::string* text : {&t.CpAll.CpALL_progMethod, &t.CpAll.CpALL_progName}) {
            w.Raw(" ");
            // Tabs become blanks before blanks become "~", so each text ends up as one word: "a\tb
            // c" is written as "a~b~c". ReadCpAllAlgorithms turns every "~" into a blank, so an
            // original tab or "~" comes back as a blank.
            w.Text(ReplaceAll(ReplaceAll(TrimView(SingleLine(*text)), "\t", " "), " ", "~"));
        }
        w.EndLine();
    });
    WriteFamilySection(w, s, "$Cp_ALL_Package property:$", {CpAll}, [&](int i, const TEST_INFO& t) { TextLine(w, i, t.CpAll.CpALL_property); });
}

}  // namespace lumora::sections
