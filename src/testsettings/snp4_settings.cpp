/*
 * Turns the SNP4 settings into their stored text and back, and applies the rules of the
 * melting-temperature grid. Reading fills a struct with placeholders first and then lays the
 * decoded document over it, so bad text still returns a complete struct. Writing builds the XML
 * and encodes it. Steps that read as 0 stay 0 until ApplySnp4Defaults is called separately. Grid
 * edits reach Tmax through Snp4Entry, which maps tube, row and column to a position.
 */
#include "testsettings/snp4_settings.h"

#include <charconv>

#include "platform/codepage.h"
#include "platform/xml.h"
#include "shell/base64.h"
#include "shell/text_lines.h"
#include "testsettings/package_values.h"

namespace lumora {

namespace {

// Numbers are written with a point (the result file reads them so); a comma is read too.
std::string NumberText(double v) {
    char buffer[64];
    // to_chars ignores the locale and gives the shortest text that reads back as the same double:
    // 5.0 becomes 5.
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, v);
    return ec == std::errc() ? std::string(buffer, end) : std::string("0");
}

bool ReadNumber(const platform::XmlElement& e, const char* attribute, double& out) {
    const auto text = e.Attribute(attribute);
    if (!text) return false;
    const auto v = CellNumber(*text);
    // With a missing or unreadable attribute, out is left alone, so the caller's earlier value
    // stands.
    if (!v) return false;
    out = *v;
    return true;
}

void ReadFlag(const platform::XmlElement& e, const char* attribute, bool& out) {
    const auto text = e.Attribute(attribute);
    if (!text) return;
    const std::string t = TrimText(*text);
    // -1 counts as true although Snp4Document writes true and false; an unknown word leaves the
    // flag as it was.
    if (t == "1" || t == "-1" || t == "true" || t == "True" || t == "TRUE") out = true;
    else if (t == "0" || t == "false" || t == "False" || t == "FALSE") out = false;
}

}  // namespace

Snp4Property ReadSnp4Settings(std::string_view storedText, int tubes) {
    Snp4Property s;
    s.Tmax.assign(static_cast<std::size_t>(std::max(tubes, 0) * kSnp4EntriesPerTube), "-");
    if (TrimText(storedText).empty()) return s;
    const auto text = DecodeBase64(TrimText(storedText));
    if (!text || text->empty()) return s;
    try {
        const platform::XmlDocument doc = platform::XmlDocument::Parse(*text);
        const platform::XmlElement root = doc.Root();
        if (root.Name() != "Property_snp4") return s;
        if (const auto tmax = root.Find("Tmax")) {
            const auto lines = SplitLines(tmax.Text());
            // The tube count fixes the size: 2 tubes give 24 entries, so a 25th line is ignored
            // and missing lines leave "-" in place.
            for (std::size_t i = 0; i < lines.size() && i < s.Tmax.size(); ++i) s.Tmax[i] = lines[i];
        }
        if (const auto e = root.Find("MC_dt")) {
            ReadNumber(e, "mc_dt", s.Dt);
            ReadFlag(e, "use_abs", s.UseAbs);
        }
        if (const auto e = root.Find("MC_diff")) {
            ReadNumber(e, "diff_dt", s.DiffDt);
            ReadFlag(e, "use_difference", s.UseDifference);
        }
        if (const auto e = root.Find("MC_df")) ReadNumber(e, "mc_df", s.Df);
        if (const auto e = root.Find("MC_ic")) {
            ReadNumber(e, "value_ic", s.Ic);
            ReadFlag(e, "use_ic", s.UseIc);
        }
    } catch (const platform::XmlError&) {
        // A damaged text opens with what it gave before the damage: nothing.
    }
    return s;
}

void ApplySnp4Defaults(Snp4Property& s) {
    if (s.DiffDt == 0.0) s.DiffDt = 1.5;
    if (s.Dt == 0.0) s.Dt = 1.5;
    if (s.Df == 0.0) s.Df = 5.0;
}

std::string Snp4Document(const Snp4Property& s) {
    platform::XmlDocument doc = platform::XmlDocument::Create("Property_snp4");
    platform::XmlElement root = doc.Root();
    root.Add("Tmax", JoinLinesCrLf(s.Tmax));
    auto dt = root.Add("MC_dt");
    dt.SetAttribute("mc_dt", NumberText(s.Dt));
    dt.SetAttribute("use_abs", s.UseAbs ? "true" : "false");
    auto diff = root.Add("MC_diff");
    diff.SetAttribute("diff_dt", NumberText(s.DiffDt));
    diff.SetAttribute("use_difference", s.UseDifference ? "true" : "false");
    auto df = root.Add("MC_df");
    df.SetAttribute("mc_df", NumberText(s.Df));
    auto ic = root.Add("MC_ic");
    ic.SetAttribute("value_ic", NumberText(s.Ic));
    ic.SetAttribute("use_ic", s.UseIc ? "true" : "false");
    return doc.Serialize("windows-1251");
}

std::string Snp4StoredText(const Snp4Property& s) { return EncodeBase64(Snp4Document(s)); }

// Tubes count from 0 but rows and columns from 1: tube 1, row 2, column 3 gives 12 + 4 + 2 = 18.
int Snp4Entry(int tube, int row, int column) { return kSnp4EntriesPerTube * tube + 4 * (row - 1) + (column - 1); }

std::string Snp4CellText(const std::string& entry) {
    const auto v = CellNumber(entry);
    return v && *v != 0.0 ? entry : std::string();
}

std::string EditSnp4Cell(Snp4Property& s, int tube, int row, int column, const std::string& text) {
    const int entry = Snp4Entry(tube, row, column);
    // The index test alone is not enough: row 4, column 1 of tube 0 gives 12, which is the first
    // entry of tube 1.
    if (entry < 0 || entry >= static_cast<int>(s.Tmax.size()) || row < 1 || row > 3 || column < 1 || column > 4) return text;
    // Empty text and text that is no number skip the limits and are stored as typed; Snp4CellText
    // then shows them as empty.
    if (!TrimText(text).empty()) {
        if (const auto v = CellNumber(text)) {
            if (*v <= 0.0) return std::string();
            if (*v > kSnp4MaxTemperature) return "100";
        }
    }
    s.Tmax[static_cast<std::size_t>(entry)] = text;
    return text;
}

}  // namespace lumora
