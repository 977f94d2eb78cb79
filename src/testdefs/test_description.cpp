/*
 * Describes a test as XML for the report library's setup dialog and stores the settings the user
 * accepts back into the test. EditCpAllSettings first asks the library for its algorithm list,
 * which BuildTestDescriptionXml needs to match target names to algorithms, and then runs the
 * dialog. EditHla2Settings runs it without a description. Both change the TEST_INFO passed in and
 * report through Changed and Message whether anything was stored or went wrong.
 */
#include "testdefs/test_description.h"

#include <cstdio>

#include "platform/codepage.h"
#include "shell/base64.h"
#include "shell/text_lines.h"
#include "shell/xml_text.h"
#include "testdefs/report_library.h"
#include "testdefs/report_setup.h"
#include "testdefs/test_editor_load.h"
#include "testdefs/tests_file_values.h"

namespace lumora {

int DyeFamilyCode(const std::string& dyeName) {
    static const char* const table[5][2] = {{"Fam", nullptr}, {"Hex", "R6G"}, {"Rox", "R610"}, {"Cy5", nullptr},
                                            {"Cy5.5", nullptr}};
    // The second column holds alternative names, whose codes start at 5: "Hex" gives 1 and "R6G"
    // gives 1 + 5 = 6. A name found in neither column gives 0, the same as "Fam".
    for (int column = 0; column < 2; ++column)
        for (int row = 0; row < 5; ++row)
            if (table[row][column] && platform::EqualNoCaseUtf8(table[row][column], dyeName)) return row + 5 * column;
    return 0;
}

// The first matching item wins: "A1=GeneX" gives "A1" for "GeneX". The item's parts are trimmed,
// `name` is compared as given.
std::string AlgorithmOfName(const std::vector<std::string>& nameListItems, const std::string& name) {
    for (const auto& item : nameListItems) {
        const size_t eq = item.find('=');
        if (eq == std::string::npos) continue;
        if (TrimText(item.substr(eq + 1)) == name) return TrimText(item.substr(0, eq));
    }
    return "-";
}

namespace {

std::string Hex(uint32_t value, int minDigits) {
    char text[16];
    // `minDigits` pads but never cuts: with 2, the value 5 gives "05" and 255 gives "FF".
    std::snprintf(text, sizeof text, "%0*X", minDigits, value);
    return text;
}

}  // namespace

std::string BuildTestDescriptionXml(const TEST_INFO& t, int index, const std::vector<std::string>& nameListItems) {
    const CPALL_Package& p = t.CpAll;
    std::string program = t.Text_Program;
    std::string lines;
    // Each ";" becomes a line break, so the program's steps reach the dialog as separate lines.
    for (char c : program) lines += c == ';' ? std::string("\r\n") : std::string(1, c);

    std::string xml = "<?xml version=\"1.0\" encoding=\"windows-1251\" standalone=\"yes\"?>\r\n";
    xml += "<item IDTest=\"" + std::to_string(index) + "\" nameTest=\"" + XmlAttributeText(t.Name_Test) + "\" method=\"" +
           std::to_string(t.Type_Analysis) + "\" volumeTube=\"" + std::to_string(t.Volume_Pump) +
           "\" activeChannels=\"" + Hex(static_cast<uint32_t>(t.Type_Fluor), 1) + "\" amProgramm=\"" + XmlAttributeText(lines) +
           "\">\r\n";
    xml += "  <QZReport FormID=\"" + XmlAttributeText(p.CpALL_progMethod) + "\" ProgName=\"" + XmlAttributeText(p.CpALL_progName) + "\">\r\n";
    xml += "    <ReportSettings value=\"" + XmlAttributeText(p.CpALL_property) + "\"/>\r\n  </QZReport>\r\n";
    xml += "  <channels>\r\n";
    // Channels with a zero nibble in Type_Fluor are left out; the others keep their own index, so
    // the numbers may have gaps.
    for (int c = 0; c < ChannelCount; ++c)
        if (ChannelNibble(t.Type_Fluor, c) != 0)
            xml += "    <item IDChannel=\"" + std::to_string(c) + "\" number=\"" + std::to_string(c) + "\" ffor=\"" +
                   std::to_string(DyeFamilyCode(t.Name_Fluor[static_cast<size_t>(c)])) + "\"/>\r\n";
    xml += "  </channels>\r\n  <templates>\r\n";
    const auto colors = SplitWords(p.CpALL_color);
    const auto tubes = SplitLines(p.Tube_Names);
    // Count_tubes alone sets the number of tubes. A tube without a colour gets 255 ("FF"), and one
    // without a names line gets an empty channel list.
    for (int k = 0; k < p.Count_tubes; ++k) {
        const auto uk = static_cast<size_t>(k);
        const auto color = uk < colors.size() ? ColorOfCell(std::string(colors[uk])) : std::nullopt;
        xml += "    <item IDTube=\"" + std::to_string(k) + "\" TubeColor=\"" + Hex(color.value_or(255), 2) + "\">\r\n";
        xml += "      <channels>\r\n";
        const auto names = uk < tubes.size() ? TubeItems(tubes[uk]) : std::vector<std::string>{};
        for (size_t j = 0; j < names.size() && j < 5; ++j) {
            const std::string trimmed = TrimText(names[j]);
            // Skipped names still use up their position: "A", "-", "B" give the channels 0 and 2.
            if (trimmed.empty() || trimmed == "-") continue;
            xml += "        <item IDChannel=\"" + std::to_string(j) + "\" name=\"" + XmlAttributeText(names[j]) + "\">\r\n";
            xml += "          <QZReport ProgName=\"" + XmlAttributeText(AlgorithmOfName(nameListItems, names[j])) + "\"/>\r\n";
            xml += "        </item>\r\n";
        }
        xml += "      </channels>\r\n    </item>\r\n";
    }
    xml += "  </templates>\r\n</item>\r\n";
    return xml;
}

ReportSettingsEdit EditCpAllSettings(TEST_INFO& t, int index, const ReportLibrary& library) {
    ReportSettingsEdit edit;
    CPALL_Package& p = t.CpAll;
    // The empty algorithm name asks for every algorithm, so any target can be looked up.
    const ReportFormInfo info = library.GetReportFormInfo(p.CpALL_progMethod, "");
    const std::string xml = BuildTestDescriptionXml(t, index, TubeItems(info.NameList));
    const ReportSetupOutcome r =
        RunReportSetup(&library, p.CpALL_progMethod, p.CpALL_progName, t.Name_Test, p.CpALL_property, xml);
    edit.Message = r.Error;
    // Blank settings count as no change, so the stored ones are kept.
    if (r.Settings && !TrimText(*r.Settings).empty()) {
        p.CpALL_property = *r.Settings;
        edit.Changed = true;
    }
    return edit;
}

ReportSettingsEdit EditHla2Settings(TEST_INFO& t, const ReportLibrary& library) {
    ReportSettingsEdit edit;
    const ReportSetupOutcome r = RunReportSetup(&library, "hla2", t.progName, t.Name_Test, t.reportSettings);
    edit.Message = r.Error;
    // Any accepted settings are stored here, even blank ones.
    if (r.Settings) {
        t.reportSettings = *r.Settings;
        edit.Changed = true;
    }
    return edit;
}

}  // namespace lumora
