/*
 * Copies test records into plain AnalysisTest values and parses the parameters that are stored as
 * text. SnapshotTests calls SnapshotTest for each table entry, which in turn splits the semicolon
 * and line lists into numbers and has ReportSettingsAffLines read the base64 XML. Number lists
 * keep their positions, because later code finds a parameter by its index; an item that cannot be
 * read therefore becomes 0 instead of being dropped.
 */
#include "analysis/analysis_tests.h"

#include "analysis/number_scan.h"
#include "shell/base64.h"
#include "shell/text_lines.h"
#include "testdefs/test_kinds.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <memory>

namespace lumora {

namespace {

// Settings texts are a few kilobytes; anything far larger is not read.
constexpr std::size_t kMaxSettingsBytes = 16u << 20;

// The loop condition allows start to equal the size, so a trailing separator yields one more item:
// "3;4;" gives three values, and an empty text gives one.
std::vector<double> SemicolonValues(const std::string& text) {
    std::vector<double> values;
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t end = text.find(';', start);
        const std::string item = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        double v = 0.0;
        std::size_t used = 0;
        values.push_back(ScanDouble(item, v, used) ? v : 0.0);
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return values;
}

// The search resumes behind the inserted text, so a replacement that contains the searched text is
// not replaced again. The searched text must not be empty, since an empty one matches at every
// position.
void ReplaceAll(std::string& text, std::string_view from, std::string_view to) {
    for (std::size_t pos = text.find(from); pos != std::string::npos; pos = text.find(from, pos + to.size())) {
        text.replace(pos, from.size(), to);
    }
}

bool NameIs(const xmlNode* node, const char* name) {
    return node->type == XML_ELEMENT_NODE && xmlStrcmp(node->name, reinterpret_cast<const xmlChar*>(name)) == 0;
}

// xmlGetProp returns an allocated copy that has to be released with xmlFree, hence the copy into a
// string first. A missing attribute and an empty one both come back as an empty string.
std::string Attribute(const xmlNode* node, const char* name) {
    xmlChar* value = xmlGetProp(node, reinterpret_cast<const xmlChar*>(name));
    if (value == nullptr) return {};
    std::string text(reinterpret_cast<const char*>(value));
    xmlFree(value);
    return text;
}

const xmlNode* FirstChild(const xmlNode* node, const char* name) {
    for (const xmlNode* child = node->children; child != nullptr; child = child->next) {
        if (NameIs(child, name)) return child;
    }
    return nullptr;
}

}  // namespace

std::vector<std::string> ReportSettingsAffLines(std::string_view reportSettings) {
    std::vector<std::string> lines;
    if (reportSettings.empty()) return lines;
    const auto decoded = DecodeBase64(reportSettings);
    // The size limit of 16 MiB also keeps the later cast of the size to int in range.
    if (!decoded || decoded->find("<Name>Aff</Name>") == std::string::npos || decoded->size() > kMaxSettingsBytes) return lines;
    std::string xml = *decoded;
    // The parser has to read the bytes as windows-1251, so a declared UTF-16 or UTF-8 is
    // overwritten. Without a declaration one is put in front, because XML lacking it is taken as
    // UTF-8 by default.
    if (xml.find("?xml version") != std::string::npos) {
        ReplaceAll(xml, "UTF-16", "windows-1251");
        ReplaceAll(xml, "UTF-8", "windows-1251");
    } else {
        xml = "<?xml version='1.0' encoding='windows-1251' standalone='yes'?>" + xml;
    }
    // No network, no external DTD or entities, blank text dropped.
    const int options = XML_PARSE_NONET | XML_PARSE_NOBLANKS | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;
    // The pointer frees the document on every return path. The nodes below belong to it, so only
    // copied strings may leave this function.
    std::unique_ptr<xmlDoc, decltype(&xmlFreeDoc)> doc(
        xmlReadMemory(xml.data(), static_cast<int>(xml.size()), "settings.xml", nullptr, options), &xmlFreeDoc);
    if (!doc) return lines;
    const xmlNode* root = xmlDocGetRootElement(doc.get());
    if (root == nullptr) return lines;
    for (const xmlNode* tube = root->children; tube != nullptr; tube = tube->next) {
        if (!NameIs(tube, "TTube")) continue;
        for (const xmlNode* test = tube->children; test != nullptr; test = test->next) {
            if (!NameIs(test, "TPCRTest")) continue;
            std::string line;
            const std::string channel = Attribute(test, "ChannelID");
            if (const xmlNode* settings = FirstChild(test, "Settings")) {
                for (const xmlNode* p = settings->children; p != nullptr; p = p->next) {
                    if (NameIs(p, "TQZRParameter") && Attribute(p, "Name") == "Aff") {
                        // ChannelID 2 with Value 15 gives "2:15"; the first matching parameter
                        // wins.
                        line = channel + ":" + Attribute(p, "Value");
                        break;
                    }
                }
            }
            // Pushed even when empty, so that line n belongs to the n-th TPCRTest counted across
            // all tubes.
            lines.push_back(line);
        }
    }
    return lines;
}

// The result holds its own values, so later changes to the record do not reach it.
AnalysisTest SnapshotTest(const TEST_INFO& test) {
    AnalysisTest a;
    a.Name = test.Name_Test;
    a.TestKind = test.Type_Analysis;
    a.Type_Fluor = test.Type_Fluor;
    a.DyeNames = test.Name_Fluor;
    a.Temperature_Mutation = test.Temperature_Mutation;
    a.Use_Difference = test.Use_Difference;
    a.Diff_dt = test.Diff_dt;
    a.Use_Abs = test.Use_Abs;
    a.MCurve_dt = test.MCurve_dt;
    a.MCurve_df = test.MCurve_df;
    a.Cp_melting = test.Cp_melting;
    a.AnalysisVariant = test.Type_MC_Analysis;

    const MeltCurve_auto& mc = test.MeltCurve;
    MeltCurveSettings& m = a.MeltCurve_auto;
    // The order of the texts depends on the kind: with standards the heterozygote comes first in
    // each group of three, otherwise it sits in entry 3 and the last two entries stay empty.
    if (test.Type_Analysis == TestKind::SnpMeltingStandards) {
        m.Texts = {mc.Heterozygote, mc.Homozygote_1, mc.Homozygote_2, mc.Heterozygote_second, mc.Homozygote_1_second,
                   mc.Homozygote_2_second};
    } else {
        m.Texts = {mc.Homozygote_1, mc.Homozygote_2, mc.Invalid_type, mc.Heterozygote, std::string(), std::string()};
    }
    m.P = mc.MCauto_P;
    m.Q = mc.MCauto_Q;
    m.R = mc.MCauto_R;
    m.ChannelMask = mc.MCauto_ChannelsAnalysis;
    m.QualitativeChannel = mc.MCauto_QualitativeChannel;
    m.a = mc.MCauto_a;
    m.b = mc.MCauto_b;
    m.c = mc.MCauto_c;
    m.ValidityII = mc.MCauto_validity_II;
    m.Channel = mc.MCauto_channel;

    a.Coeff_HCV = test.Coeff_HCV;
    a.HPV_Ni_Param = SemicolonValues(test.Hpv.HPV_Ni_Param);
    a.HPV_Ei_Param = SemicolonValues(test.Hpv.HPV_Ei_Param);
    for (std::size_t c = 0; c < 4; ++c) {
        for (std::size_t r = 0; r < 24; ++r) {
            // The record stores the table flat with 24 values per channel: channel 2, position 5
            // is entry 2 * 24 + 5 = 53.
            a.Biocenose_Ni_Param[c][r] = test.Biocenose.Biocenose_Ni_Param[c * 24 + r];
            a.Biocenose_Ei_Param[c][r] = test.Biocenose.Biocenose_Ei_Param[c * 24 + r];
        }
    }

    const CPALL_My_Package& own = test.CpAllMy;
    for (const auto& line : SplitLines(own.Tmax)) {
        double v = 0.0;
        std::size_t used = 0;
        // An unreadable line still takes its place as 0.0, which keeps the following temperatures
        // at their index.
        a.Snp4.Temperatures.push_back(ScanDouble(line, v, used) ? v : 0.0);
    }
    a.Snp4.ControlNames = SplitLines(own.Tube_Names);
    a.Snp4.AbsoluteMatch = own.use_abs;
    a.Snp4.DifferenceMatch = own.use_difference;
    a.Snp4.AbsoluteTolerance = own.mc_dt;
    a.Snp4.DifferenceTolerance = own.diff_dt;
    a.Snp4.ControlCheck = own.use_ic != 0;
    a.Snp4.CpLimit = own.value_ic;

    a.AffLines = ReportSettingsAffLines(test.reportSettings);
    return a;
}

std::vector<AnalysisTest> SnapshotTests(const TestTable& table, int count) {
    std::vector<AnalysisTest> tests;
    // Entry i of the result is table entry i. A count beyond the table is cut to its size, and a
    // count of 0 or less gives an empty list.
    for (int i = 0; i < count && i < TestTable::Size(); ++i) tests.push_back(SnapshotTest(table[i]));
    return tests;
}

}  // namespace lumora
