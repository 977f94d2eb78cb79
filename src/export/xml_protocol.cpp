/*
 * Turns an analysed run into the protocol XML tree. ProtocolBuilder writes the heading, then the
 * distinct tests, the samples with their tubes and channel results, the correction coefficients,
 * the device data and the raw measurements. Test indexes written with the tests are repeated at
 * the samples and tie the two together, while TubeChannelSet decides which channels a sample's
 * tube shows. The channel mask gathered for the heading later filters the measurements. XML from
 * the report library is parsed and copied in, and a parse error there ends the build with an
 * exception. SaveProtocolXml writes the finished tree as a separate step.
 */
#include "export/xml_protocol.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "analysis/standard_curve.h"
#include "interpretation/print_format.h"
#include "platform/codepage.h"
#include "platform/file_io.h"
#include "platform/utf8.h"
#include "resultfile/result_file_text.h"
#include "shell/base64.h"
#include "shell/list_helpers.h"
#include "shell/result_text.h"
#include "shell/text_lines.h"
#include "testdefs/test_kinds.h"

namespace lumora {

namespace {

using platform::XmlDocument;
using platform::XmlElement;
using platform::XmlError;

std::string Dec(long long value) { return std::to_string(value); }
// The hex helpers cast to unsigned first, so a word with its top bit set is formatted by its bit
// pattern and not as a negative number.
std::string Hex(std::int32_t value) { return FormatHexUpper(static_cast<std::uint32_t>(value), 1); }
std::string Hex2(std::int32_t value) { return FormatHexUpper(static_cast<std::uint32_t>(value), 2); }
std::string LowHex(std::int32_t value) { return FormatHexLower(static_cast<std::uint32_t>(value)); }
std::string Fixed(double value, int width, int decimals) { return PrintFixed(value, width, decimals); }

// Lines of a text; a missing line reads as empty.
std::string LineOf(const std::vector<std::string>& lines, int n) {
    return n >= 0 && n < static_cast<int>(lines.size()) ? lines[static_cast<std::size_t>(n)] : std::string();
}

// The encoding named in an XML declaration at the start of the text, empty when none.
std::string DeclaredEncoding(std::string_view text) {
    const std::size_t start = text.find("<?xml");
    if (start == std::string_view::npos) return {};
    const std::size_t end = text.find("?>", start);
    const std::string_view decl = text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    const std::size_t at = decl.find("encoding");
    if (at == std::string_view::npos) return {};
    std::size_t q = decl.find_first_of("'\"", at);
    if (q == std::string_view::npos) return {};
    const std::size_t close = decl.find(decl[q], q + 1);
    if (close == std::string_view::npos) return {};
    return std::string(decl.substr(q + 1, close - q - 1));
}

// Report XML handed over by the report library (its settings of a test, the report data): the
// text is read in the encoding it really has, so that no character changes on the way. A text
// without a declaration, or one declaring a wide encoding that an 8-bit channel has narrowed,
// is UTF-8 when it is valid UTF-8 and code page 1251 otherwise.
XmlDocument ParseReportXml(std::string_view text, const std::string& what) {
    platform::XmlReadOptions options;
    const std::string declared = DeclaredEncoding(text);
    std::string upper = declared;
    std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    // Real UTF-16 text with markup in it contains zero bytes, because each ASCII character takes
    // two bytes. A declared UTF-16 without a single zero byte therefore shows that the text was
    // narrowed on the way and its declaration no longer holds. The prefix test also covers the LE
    // and BE names.
    const bool narrowed = upper.rfind("UTF-16", 0) == 0 && text.find('\0') == std::string_view::npos;
    if (declared.empty() || narrowed) options.Encoding = platform::IsValidUtf8(text) ? "UTF-8" : "windows-1251";
    try {
        return XmlDocument::Parse(text, options);
    } catch (const XmlError& error) {
        // The parser's message alone would not say which of the several library texts was bad, so
        // the source is put in front.
        throw XmlError(what + ": " + error.what());
    }
}

// Decodes a stored report settings text (base64; blanks and line breaks in it are ignored).
std::string DecodeSettings(std::string_view stored, const std::string& testName) {
    std::string compact;
    for (const char c : stored)
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n') compact += c;
    const std::optional<std::string> decoded = DecodeBase64(compact);
    if (!decoded) throw XmlError("the report settings of the test \"" + testName + "\" are not base64");
    return *decoded;
}

// Blank settings still leave an empty ReportSettings element. Otherwise the root of the parsed
// settings goes under "value" as a copy, since the parsed document ends with this method.
void AddReportSettings(XmlElement qzReport, const std::string& decoded, const std::string& testName) {
    XmlElement settings = qzReport.Add("ReportSettings");
    if (TrimText(decoded).empty()) return;
    const XmlDocument parsed = ParseReportXml(decoded, "the report settings of the test \"" + testName + "\"");
    settings.Add("value").AppendCopy(parsed.Root());
}

void AddProperty(XmlElement parent, std::string_view name, std::string_view value) {
    XmlElement item = parent.Add("item");
    item.Add("name", name);
    item.Add("value", value);
}

// The 80 dye slots, 16 per channel.
const std::array<std::string_view, 80>& DyeSlots() {
    static const std::array<std::string_view, 80> slots = [] {
        std::array<std::string_view, 80> s{};
        s.fill(" ");
        s[0] = "Fam";
        s[16] = "Hex";
        s[17] = "R6G";
        s[32] = "Rox";
        s[33] = "R610";
        s[48] = "Cy5";
        s[64] = "Cy5.5";
        return s;
    }();
    return slots;
}

bool Used(const TEST_INFO& test, int channel) { return ChannelNibble(test.Type_Fluor, channel) != 0; }

// One probe number per byte, channel 0 lowest: 0x00000205 gives 5 for channel 0 and 2 for channel
// 1. The channel must be 0 to 3, as the word has four bytes only.
int ProbeByte(std::int32_t word, int channel) { return (word >> (8 * channel)) & 0xFF; }

// Per-probe settings are kept per channel d and tube r, 24 tubes a channel.
template <typename T, std::size_t N>
T ProbeValue(const std::array<T, N>& table, int channel, int tube) {
    // Channel 2, tube 5 is entry 2 * 24 + 5 = 53. An index past the table reads as zero.
    const std::size_t i = static_cast<std::size_t>(channel * BiocenoseRows + tube);
    return i < N ? table[i] : T{};
}

// Keeps references to the run and the options, so both must outlive the builder. run.Frame must be
// set, because Build reads it without a check. One builder serves one Build, since activeChannels_
// is gathered by OR and not reset.
class ProtocolBuilder {
public:
    ProtocolBuilder(const ExportRun& run, const XmlProtocolOptions& options) : run_(run), options_(options) {}

    XmlDocument Build() {
        XmlDocument doc = XmlDocument::Create("protocol");
        XmlElement root = doc.Root();
        const AnalysisFrameData& f = *run_.Frame;
        if (!run_.ReportData.empty()) {
            const XmlDocument data = ParseReportXml(run_.ReportData, "the report data of the run");
            root.AppendCopy(data.Root());
        }
        if (!run_.ReportHash.empty()) root.Add("QZReportHash", run_.ReportHash);
        root.Add("barcode", run_.Barcode);
        root.Add("regNumber", run_.ProtocolNumberCaption);
        root.Add("nameOperator", run_.OperatorCaption);
        root.Add("created", run_.DateCaption);
        root.Add("status", "analysis_ready");
        // Has to come before AddMeasurements, which leaves out readings of channels missing from
        // this mask.
        for (int t = 0; t < Tubes(); ++t) activeChannels_ |= f.TubeChannelMask[static_cast<std::size_t>(t)];
        root.Add("activeChannels", Hex(activeChannels_));
        root.Add("xsize", Dec(run_.Plate.PlateColumns));
        root.Add("ysize", Dec(run_.Plate.PlateRows));
        root.Add("volumeTube", "...");
        std::string program;
        // Each line gets its own line break, the last one too.
        for (const std::string& line : run_.ProgramLines) program += line + "\r\n";
        root.Add("amProgramm", program);
        AddTests(root.Add("tests"));
        AddSourceSet(root.Add("sourceSet"));
        AddSpectralCoefficients(root.Add("Coeff_Spectral"));
        AddUnequalCoefficients(root.Add("Coeff_UnequalCh"));
        AddOpticCoefficients(root.Add("Coeff_Optic"));
        AddDeviceInfo(root.Add("device"));
        AddMeasurements(root.Add("measurements"));
        return doc;
    }

private:
    // Bounds the loops over wells, so a plate description with a negative or too large count
    // cannot lead past the per-tube tables.
    int Tubes() const { return std::clamp(run_.Plate.TubeCount, 0, kMaxTubes); }

    void Progress(int percent) const {
        if (options_.Progress) options_.Progress(percent);
    }

    // Lists the tests in the order in which the wells first use them: wells with tests 3, 3, 1, 3
    // give 3 and then 1. The progress here runs to 100 over this list, and AddMeasurements later
    // counts to 100 again.
    void AddTests(XmlElement tests) {
        std::vector<int> list;
        for (int t = 0; t < Tubes(); ++t) {
            const int test = run_.Frame->TubeTest[static_cast<std::size_t>(t)];
            if (std::find(list.begin(), list.end(), test) == list.end()) list.push_back(test);
        }
        for (std::size_t n = 0; n < list.size(); ++n) {
            // A tube without a test adds none; an index outside the table names none either.
            if (run_.ValidTest(list[n])) AddTest(tests.Add("item"), list[n]);
            Progress(static_cast<int>((n + 1) * 100 / list.size()));
        }
    }

    // IDTest is the index in the test table, the same number AddSample writes for its sample. The
    // properties, channels and templates elements are added for all kinds of test, but properties
    // and templates are filled only for the kinds named at their calls, so for the rest they stay
    // empty.
    void AddTest(XmlElement item, int index) {
        const TEST_INFO& test = run_.Test(index);
        const int kind = test.Type_Analysis;
        item.Add("IDTest", Dec(index));
        item.Add("nameTest", test.Name_Test);
        item.Add("method", Dec(kind));
        item.Add("volumeTube", Dec(test.Volume_Pump));
        item.Add("activeChannels", Hex(test.Type_Fluor));
        if (kind == TestKind::Hla || kind == TestKind::HlaDq) {
            XmlElement report = item.Add("QZReport");
            report.Add("FormID", "hla2");
            report.Add("ProgName", test.progName);
            const std::string decoded =
                TrimText(test.reportSettings).empty() ? std::string() : DecodeSettings(test.reportSettings, test.Name_Test);
            AddReportSettings(report, decoded, test.Name_Test);
        }
        // The program is stored as one text with ";" between its steps; the protocol carries one
        // step per line.
        item.Add("amProgramm", ReplaceAll(test.Text_Program, ";", "\r\n"));
        if (kind == TestKind::CpAll) {
            XmlElement report = item.Add("QZReport");
            report.Add("FormID", test.CpAll.CpALL_progMethod);
            report.Add("ProgName", test.CpAll.CpALL_progName);
            const std::string decoded =
                test.CpAll.CpALL_property.empty() ? std::string() : DecodeSettings(test.CpAll.CpALL_property, test.Name_Test);
            AddReportSettings(report, decoded, test.Name_Test);
        }
        XmlElement properties = item.Add("properties");
        if (kind == TestKind::SnpMeltingEarly) AddMeltingProperties(properties, test);
        if (kind == TestKind::Biocenose) AddBiocenosisProperties(properties, test);
        AddTestChannels(item.Add("channels"), test);
        XmlElement templates = item.Add("templates");
        if (kind == TestKind::SnpMeltingEarly) AddMeltingTemplates(templates, test);
        if (kind == TestKind::Biocenose) AddBiocenosisTemplates(templates, test);
        if (kind == TestKind::CpAll) AddCpAllTemplates(templates, test);
    }

    void AddTestChannels(XmlElement channels, const TEST_INFO& test) {
        for (int c = 0; c < 5; ++c) {
            if (!Used(test, c)) continue;
            XmlElement item = channels.Add("item");
            item.Add("IDChannel", Dec(c));
            item.Add("number", Dec(c));
            item.Add("ffor", Dec(ProtocolDyeCode(test.Name_Fluor[static_cast<std::size_t>(c)])));
        }
    }

    void AddMeltingProperties(XmlElement properties, const TEST_INFO& test) {
        for (int i = 0; i < 6; ++i)
            AddProperty(properties, "TemperaturePeak_" + Dec(i), Fixed(test.Temperature_Mutation[static_cast<std::size_t>(i)], 4, 1));
        AddProperty(properties, "name_MC_0", test.Names_Mutation[0]);
        AddProperty(properties, "name_MC_1", test.Names_Mutation[1]);
        AddProperty(properties, "dF", Fixed(test.MCurve_df, 3, 1));
        AddProperty(properties, "value_IC", Fixed(test.Cp_melting, 4, 1));
        // One channel whose nibble in Type_Fluor is 2 or more is enough to switch use_IC on; a
        // test with only 0 and 1 there writes "0".
        bool control = false;
        for (int c = 0; c < 5; ++c) control = control || ChannelNibble(test.Type_Fluor, c) >= 2;
        AddProperty(properties, "use_IC", control ? "1" : "0");
        AddProperty(properties, "use_diff", Dec(test.Use_Difference ? 1 : 0));
        AddProperty(properties, "use_abs", Dec(test.Use_Abs ? 1 : 0));
        AddProperty(properties, "abs_dT", Fixed(test.MCurve_dt, 3, 1));
        AddProperty(properties, "diff_dT", Fixed(test.Diff_dt, 3, 1));
        AddProperty(properties, "type_MCanalysis", Dec(test.Type_MC_Analysis));
    }

    void AddBiocenosisProperties(XmlElement properties, const TEST_INFO& test) {
        const BIOCENOSE_PREFERENCE& b = test.Biocenose;
        AddProperty(properties, "max_Scale", Fixed(b.Max_Scale_Bio, 4, 1));
        AddProperty(properties, "min_Scale", Fixed(b.Min_Scale_Bio, 4, 1));
        AddProperty(properties, "Comments", ReplaceAll(test.Names_Comments, "\r\n", ";"));
        AddProperty(properties, "level_Scale", Dec(b.Biocenose_Delta_Param));
        XmlElement item = properties.Add("item");
        item.Add("name", "Groups");
        XmlElement value = item.Add("value");
        const std::vector<std::string> names = SplitLines(test.Names_Comments);
        // Group 0 is the default group and has no line in Names_Comments, so group i takes line i
        // - 1 and the loop runs once more than there are names. Two names give the ids 0, 1 and 2.
        for (int i = 0; i <= static_cast<int>(names.size()); ++i) {
            XmlElement group = value.Add("group");
            group.SetAttribute("id", Dec(i));
            group.SetAttribute("name", i == 0 ? std::string("default") : names[static_cast<std::size_t>(i - 1)]);
            AddRanges(group, b, i, "qual", 2, 0, 12);
            AddRanges(group, b, i, "abs", 3, 5, 7);
            AddRanges(group, b, i, "rel", 4, 0, 0);
        }
    }

    // Writes n ranges of one scale, taking limits from borderBase and colours from colorBase on.
    // The last range is the open upper one and repeats the limit before it with ">=". For "abs"
    // (3, 5, 7) that gives below border 5, below border 6, then from border 6 up, with colours 7,
    // 8 and 9. "rel" uses borders 0, 1, 2 and 2 again. "qual" has no limits, only "+" and "-" with
    // colours 12 and 13.
    static void AddRanges(XmlElement group, const BIOCENOSE_PREFERENCE& b, int g, std::string_view name, int n,
                          int borderBase, int colorBase) {
        XmlElement result = group.Add("result");
        result.SetAttribute("name", name);
        const bool qualitative = name == "qual";
        for (int j = 0; j < n; ++j) {
            XmlElement range = result.Add("range");
            if (!qualitative) range.SetAttribute("operation", j < n - 1 ? "<" : ">=");
            if (qualitative) {
                range.SetAttribute("value", j == 0 ? "+" : "-");
            } else {
                const int border = j < n - 1 ? borderBase + j : borderBase + j - 1;
                range.SetAttribute("value", Fixed(Border(b.Borders, g, border), 6, 3));
            }
            range.SetAttribute("color", LowHex(Border(b.Border_Colors, g, colorBase + j)));
        }
    }

    // The number of groups follows from the comment lines and may exceed the table, so a group or
    // column outside it reads as zero.
    template <typename T>
    static T Border(const std::array<std::array<T, BorderColumns>, BiocenoseSlots>& table, int group, int column) {
        if (group < 0 || group >= BiocenoseSlots || column < 0 || column >= BorderColumns) return T{};
        return table[static_cast<std::size_t>(group)][static_cast<std::size_t>(column)];
    }

    // A melting test is described by a single tube, number 0, whose used channels carry empty name
    // and properties elements.
    void AddMeltingTemplates(XmlElement templates, const TEST_INFO& test) {
        XmlElement item = templates.Add("item");
        item.Add("IDTube", "0");
        XmlElement channels = item.Add("channels");
        for (int c = 0; c < 5; ++c) {
            if (!Used(test, c)) continue;
            XmlElement channel = channels.Add("item");
            channel.Add("IDChannel", Dec(c));
            channel.Add("name");
            channel.Add("properties");
        }
    }

    // The stored code 0, 1, 2 or 3 stands for 4, 8, 16 or 24 tubes. The first three come from the
    // shift, for example 1 << (1 + 2) = 8, which cannot give 24. Codes below 0 count as 0, and
    // codes above 3 as 2.
    static int BiocenosisTubeCount(const TEST_INFO& test) {
        if (test.Num_Biocenose == 3) return 24;
        const int n = std::clamp(test.Num_Biocenose, 0, 2);
        return 1 << (n + 2);
    }

    void AddBiocenosisTemplates(XmlElement templates, const TEST_INFO& test) {
        static constexpr std::array<std::string_view, 5> programs{"TBL", "SIC", "IC", "Marker", "Lact"};
        const std::vector<std::string> probes = SplitLines(test.Names_Biocenose);
        const BIOCENOSE_PREFERENCE& b = test.Biocenose;
        for (int r = 0; r < BiocenosisTubeCount(test); ++r) {
            XmlElement item = templates.Add("item");
            item.Add("IDTube", Dec(r));
            item.Add("color_Tube", LowHex(b.Biocenose_Colors[static_cast<std::size_t>(r)]));
            XmlElement channels = item.Add("channels");
            for (int d = 0; d < 4; ++d) {
                // Probe numbers start at 1 and 0 marks a channel without a probe, hence the g - 1
                // in the name lookup below. A number beyond the name list ends the whole build
                // with an error instead of writing a nameless probe.
                const int g = ProbeByte(test.Index_Biocenose[static_cast<std::size_t>(r)], d);
                if (g == 0) continue;
                if (g > static_cast<int>(probes.size()))
                    throw XmlError("the test \"" + test.Name_Test + "\" has no probe name for probe " + Dec(g));
                XmlElement channel = channels.Add("item");
                channel.Add("IDChannel", Dec(d));
                channel.Add("name", probes[static_cast<std::size_t>(g - 1)]);
                XmlElement properties = channel.Add("properties");
                AddProperty(properties, "min_Result", Fixed(ProbeValue(b.Biocenose_Min_Param, d, r), 3, 1));
                AddProperty(properties, "Ni", Fixed(ProbeValue(b.Biocenose_Ni_Param, d, r), 3, 1));
                AddProperty(properties, "Ei", Fixed(ProbeValue(b.Biocenose_Ei_Param, d, r), 3, 1));
                AddProperty(properties, "GroupID", Dec(ProbeByte(test.Index_Comments[static_cast<std::size_t>(r)], d)));
                const int type = ProbeValue(b.Biocenose_type_analysis, d, r);
                // The stored type 1 becomes "10", type 2 becomes "1", and any other value, 0
                // included, becomes "100".
                AddProperty(properties, "type_Analysis", type == 1 ? "10" : type == 2 ? "1" : "100");
                // Only probes 1 to 5 have a fixed program name; for higher numbers the value is
                // left empty.
                AddProperty(properties, "progName", g <= 5 ? programs[static_cast<std::size_t>(g - 1)] : std::string_view());
            }
        }
    }

    // Searches the map backwards, from channel name to program. Entries are separated by ";" and
    // read as key=name, with anything after a second "=" ignored. In "P1=A=x;P2=B" the name B
    // gives P2. The first match wins, and "-" is returned when there is no map or no match.
    static std::string ProgramOf(const std::string& map, const std::string& channelName) {
        if (map.empty()) return "-";
        std::size_t start = 0;
        while (start <= map.size()) {
            std::size_t end = map.find(';', start);
            if (end == std::string::npos) end = map.size();
            const std::string entry = map.substr(start, end - start);
            const std::size_t eq = entry.find('=');
            if (eq != std::string::npos) {
                const std::size_t next = entry.find('=', eq + 1);
                const std::string key = TrimText(entry.substr(0, eq));
                const std::string value =
                    TrimText(entry.substr(eq + 1, next == std::string::npos ? std::string::npos : next - eq - 1));
                if (value == channelName) return key;
            }
            // After the last entry end equals the map's size, so start goes one past it and the
            // loop stops.
            start = end + 1;
        }
        return "-";
    }

    void AddCpAllTemplates(XmlElement templates, const TEST_INFO& test) {
        std::string map;
        // Asked once per test, because the map depends on the form only and serves all its tubes
        // and channels.
        if (!test.CpAll.CpALL_progMethod.empty() && options_.ProgramMap) map = options_.ProgramMap(test.CpAll.CpALL_progMethod);
        const std::vector<std::string> lines = SplitLines(test.CpAll.Tube_Names);
        // Both limits count: a tube without a name line is left out, and so are name lines beyond
        // Count_tubes.
        const int count = std::min(test.CpAll.Count_tubes, static_cast<int>(lines.size()));
        for (int k = 0; k < count; ++k) {
            XmlElement item = templates.Add("item");
            item.Add("IDTube", Dec(k));
            XmlElement channels = item.Add("channels");
            const std::vector<std::string> parts = SplitParts(lines[static_cast<std::size_t>(k)]);
            // The position in the line is the channel number, so "A;-;B" gives channels 0 and 2. A
            // skipped part must still be counted, otherwise the later names would move to the
            // wrong channel.
            for (std::size_t c = 0; c < parts.size(); ++c) {
                const std::string trimmed = TrimText(parts[c]);
                if (trimmed.empty() || trimmed == "-") continue;
                XmlElement channel = channels.Add("item");
                channel.Add("IDChannel", Dec(static_cast<long long>(c)));
                channel.Add("name", parts[c]);
                channel.Add("QZReport").Add("ProgName", ProgramOf(map, parts[c]));
            }
        }
    }

    // Keeps empty parts, because callers read the position as the channel: "a;;b" gives three
    // parts, and an empty line gives one empty part.
    static std::vector<std::string> SplitParts(const std::string& line) {
        std::vector<std::string> parts;
        std::size_t start = 0;
        for (;;) {
            const std::size_t end = line.find(';', start);
            parts.push_back(line.substr(start, end == std::string::npos ? std::string::npos : end - start));
            if (end == std::string::npos) break;
            start = end + 1;
        }
        return parts;
    }

    // Gathers replicate groups of the same name under one item, placed and numbered by the first
    // of them. Groups A, B, A give item A with IDGroup 0 and two samples, then item B with IDGroup
    // 1. The names are converted beforehand so that comparison and output use the same form.
    void AddSourceSet(XmlElement sourceSet) {
        const ReplicateGroupTables& groups = run_.Frame->Replicates;
        const int count = std::min(groups.ReplicateGroupCount, static_cast<int>(groups.ReplicateGroupSample.size()));
        std::vector<std::string> names;
        for (int g = 0; g < count; ++g) names.push_back(BlankForQuotedUnderscore(groups.ReplicateGroupSample[static_cast<std::size_t>(g)]));
        std::vector<std::string> seen;
        for (int g = 0; g < count; ++g) {
            const std::string& name = names[static_cast<std::size_t>(g)];
            if (std::any_of(seen.begin(), seen.end(), [&](const std::string& s) { return platform::EqualNoCaseUtf8(s, name); }))
                continue;
            seen.push_back(name);
            XmlElement item = sourceSet.Add("item");
            item.Add("IDGroup", Dec(g));
            item.Add("name", name);
            AddSampleProperties(item.Add("property"), name);
            XmlElement samples = item.Add("samples");
            for (int h = g; h < count; ++h)
                if (names[static_cast<std::size_t>(h)] == name) AddSample(samples.Add("item"), h, name);
        }
    }

    // Takes the first record whose name equals the converted group name exactly. Without one, the
    // same eight fields are written with empty values, so the structure does not depend on the
    // patient data.
    void AddSampleProperties(XmlElement property, const std::string& name) {
        const Medic_Info* record = nullptr;
        if (run_.MedicInfo)
            for (const Medic_Info& m : *run_.MedicInfo)
                if (m.name == name) {
                    record = &m;
                    break;
                }
        const Medic_Info empty;
        const Medic_Info& r = record ? *record : empty;
        const std::pair<const char*, const std::string*> fields[] = {
            {"sex", &r.sex},       {"note", &r.note},       {"physician", &r.physician},       {"organization", &r.organization},
            {"age", &r.age},       {"patient", &r.patient}, {"display_name", &r.display_name}, {"date", &r.date}};
        for (const auto& [field, value] : fields) AddProperty(property, field, *value);
    }

    // The callers use the result directly as an index into the per-tube tables, which is why each
    // number is brought into range here.
    std::vector<int> GroupWells(int group) const {
        std::vector<int> wells = ParseWellList(run_.Frame->Replicates.ReplicateGroupWells[static_cast<std::size_t>(group)], run_.Plate);
        // A name that places no well stands for well 0.
        for (int& w : wells)
            if (w < 0 || w >= Tubes()) w = 0;
        return wells;
    }

    // The first well speaks for the whole group: its test, its number and its use go into the
    // sample. A group without wells falls back to well 0 for these and gets no tubes. An index
    // that names no test is still written as IDTest, but the kind is then taken as 0.
    void AddSample(XmlElement item, int group, const std::string& name) {
        const AnalysisFrameData& f = *run_.Frame;
        const std::vector<int> wells = GroupWells(group);
        const int first = wells.empty() ? 0 : wells.front();
        const int testIndex = f.TubeTest[static_cast<std::size_t>(first)];
        const TEST_INFO* test = run_.ValidTest(testIndex) ? &run_.Test(testIndex) : nullptr;
        const int kind = test ? test->Type_Analysis : 0;
        item.Add("IDSample", Dec(first));
        item.Add("IDTest", Dec(testIndex));
        item.Add("name", name);
        XmlElement tubes = item.Add("tubes");
        for (std::size_t j = 0; j < wells.size(); ++j) AddTube(tubes.Add("item"), test, static_cast<int>(j), wells[j], name);
        static constexpr std::array<std::string_view, 5> kinds{"", "Standard", "Sample", "ControlPositive", "ControlNegative"};
        const int used = f.TubeUsed[static_cast<std::size_t>(first)];
        // Uses 1 to 4 pick their word from the table, so 3 gives ControlPositive; any other use
        // leaves the element empty.
        item.Add("kind", used >= 1 && used <= 4 ? kinds[static_cast<std::size_t>(used)] : std::string_view());
        XmlElement results = item.Add("sample_results");
        if (kind == TestKind::Hla || kind == TestKind::HlaDq) {
            XmlElement genotype = results.Add("item");
            genotype.SetAttribute("name", "genotype");
            // Stays empty when there are no records or they end before this group; the genotype
            // item is written all the same.
            std::string text;
            if (run_.Records && group < static_cast<int>(run_.Records->SampleInfo.size()))
                text = run_.Records->SampleInfo[static_cast<std::size_t>(group)].ResultText;
            genotype.SetAttribute("value", SimplifyResultText(text, run_.InvalidText));
        }
    }

    // A tube has two numbers: ordinal is its place within the group and selects the channels and
    // probe settings, while well is its place on the plate and selects the measured values. With
    // 12 columns, well 13 lies at x 1, y 1. The minimum of one column avoids a division by zero.
    void AddTube(XmlElement item, const TEST_INFO* test, int ordinal, int well, const std::string& name) {
        const AnalysisFrameData& f = *run_.Frame;
        const int columns = std::max(run_.Plate.PlateColumns, 1);
        item.Add("IDTube", Dec(ordinal));
        item.Add("name", name);
        item.Add("x", Dec(well % columns));
        item.Add("y", Dec(well / columns));
        item.Add("pos", Dec(well));
        item.Add("pos_protocol", Dec(f.TubeNumber[static_cast<std::size_t>(well)]));
        const std::int32_t color =
            well < static_cast<int>(run_.TubeColors.size()) ? run_.TubeColors[static_cast<std::size_t>(well)] : 0;
        item.Add("color", Hex2(color));
        XmlElement channels = item.Add("channels");
        // Without a test the set is 0, so the loop below skips all channels and does not reach the
        // lines that use the test. TubeChannelSet also gives 0 for kinds other than Biocenose and
        // CpAll, and their tubes are written without channels.
        const int set = test ? TubeChannelSet(*test, ordinal) : 0;
        int position = 0;
        for (int k = 0; k < 5; ++k) {
            if (ChannelNibble(set, k) == 0) continue;
            XmlElement channel = channels.Add("item");
            channel.Add("IDChannel", Dec(k));
            XmlElement results = channel.Add("channel_results");
            if (test->Type_Analysis == TestKind::Biocenose) AddBiocenosisChannelResults(results, *test, position, ordinal, k, well);
            else AddCpAllChannelResults(results, k, well);
            // Counts the used channels only. The stored result texts have one line per used
            // channel, so the channel number itself would pick the wrong line after a gap.
            ++position;
        }
        item.Add("tube_results");
    }

    // The parameter valueFirst sets only the order of the two elements, as the kinds of result
    // differ in it.
    static void AddResult(XmlElement results, std::string_view units, std::string_view value, std::string_view name,
                          bool valueFirst) {
        XmlElement item = results.Add("item");
        item.Add("units", units);
        if (valueFirst) {
            item.Add("value", value);
            item.Add("name", name);
        } else {
            item.Add("name", name);
            item.Add("value", value);
        }
    }

    void AddBiocenosisChannelResults(XmlElement results, const TEST_INFO& test, int position, int ordinal, int channel,
                                     int well) {
        const AnalysisFrameData& f = *run_.Frame;
        // Rounded before the comparison, so a value such as 0.04 becomes 0.0 and is written empty,
        // not as "0.0".
        const double ct = RoundToTenth(f.CtValue[static_cast<std::size_t>(f.Cell(channel, well))]);
        AddResult(results, "", ct > 0.0 ? Fixed(ct, 4, 1) : std::string(), "Cp", true);
        const BIOCENOSE_ANALYSIS* record = run_.Records ? &run_.Records->TubeResults[static_cast<std::size_t>(well)] : nullptr;
        const std::vector<std::string> absolute = record ? SplitLines(record->Text5) : std::vector<std::string>();
        AddResult(results, "Lg", LineOf(absolute, position), "abs", true);
        const int probeWord = ordinal < BiocenoseRows ? test.Index_Biocenose[static_cast<std::size_t>(ordinal)] : 0;
        const int type = ordinal < BiocenoseRows ? ProbeValue(test.Biocenose.Biocenose_type_analysis, channel, ordinal) : 0;
        // The relative figure is written only for analysis type 0 and probe numbers from 5 up; for
        // the others the item is absent, not empty. A tube beyond the probe table reads as probe 0
        // and so has none.
        if (type == 0 && ProbeByte(probeWord, channel) > 4) {
            const std::vector<std::string> relative = record ? SplitLines(record->Text3) : std::vector<std::string>();
            AddResult(results, "Lg", LineOf(relative, position), "rel", true);
        }
    }

    void AddCpAllChannelResults(XmlElement results, int channel, int well) {
        const AnalysisFrameData& f = *run_.Frame;
        const std::size_t cell = static_cast<std::size_t>(f.Cell(channel, well));
        const double ct = f.CtValue[cell];
        // A positive Cp is written with nine decimals. The exact value -2.0 is written as "-1."
        // and anything else as "0.", so a reader can tell these two cases apart.
        AddResult(results, "", ct > 0.0 ? Fixed(ct, 13, 9) : ct == -2.0 ? "-1." : "0.", "Cp", true);
        if (options_.SigmoidItems) {
            const int validity = f.CurveValidity[cell];
            // Validity 0 is "+", 1 and 2 are both "?", and any other number is "-".
            AddResult(results, "", validity == 0 ? "+" : validity == 1 || validity == 2 ? "?" : "-", "Sigmoid_validity", false);
            AddResult(results, "", Fixed(f.RunFitParameters.E[cell], 6, 3), "S_eff", false);
        }
        // This table is indexed by well first and then channel, unlike the cell index used above.
        // Only the first peak of the channel is written, and the value stays empty when it is not
        // positive.
        const double peak = f.McPeaks[static_cast<std::size_t>(well)][static_cast<std::size_t>(channel)][0];
        AddResult(results, "degree", peak > 0.0 ? Fixed(peak, 13, 9) : std::string(), "mc_peaks", false);
    }

    // Each dye is one text: name and channel, each followed by a tab, then the coefficients, each
    // followed by a blank. Without a table the parent element stays empty.
    void AddSpectralCoefficients(XmlElement parent) {
        if (!run_.SpectralTable) return;
        for (const CORRELATION_CROSSTALK& dye : *run_.SpectralTable) {
            std::string text = dye.Name + "\t" + Dec(dye.Channel) + "\t";
            for (const double c : dye.Coefficients) text += Fixed(c, 5, 3) + " ";
            parent.Add("item", text);
        }
    }

    void AddUnequalCoefficients(XmlElement parent) {
        if (!run_.SpectralTable) return;
        for (const CORRELATION_CROSSTALK& dye : *run_.SpectralTable)
            parent.Add("item", dye.Name + "\t" + Dec(dye.Channel) + "\t" + Fixed(dye.Factor, 5, 3) + " " + Dec(dye.Level));
    }

    // Unlike the two tables above, a missing matrix does not leave this element empty: each well
    // still gets its item, filled with five zeros.
    void AddOpticCoefficients(XmlElement parent) {
        for (int w = 0; w < Tubes(); ++w) {
            std::string text;
            for (int c = 0; c < 5; ++c)
                text += Fixed(run_.CrossTalkMatrix ? (*run_.CrossTalkMatrix)[static_cast<std::size_t>(w)][static_cast<std::size_t>(c)] : 0.0, 5, 3) + " ";
            parent.Add("item", text);
        }
    }

    void AddDeviceInfo(XmlElement device) {
        device.Add("SerialName", run_.DeviceSerial);
        device.Add("FluorDevice_MASK", Hex(run_.FluorDeviceMask));
    }

    void AddMeasurements(XmlElement parent) {
        if (!run_.Run) return;
        const RunBuffers& b = *run_.Run;
        const int repeats = std::max(b.RepeatsPerDye, 1);
        const int perMeasurement = 5 * repeats;
        int lines = run_.Frame->PointsCount * perMeasurement;
        // The number of points may promise more than the buffers hold, so the count is also
        // limited by the stored lines and by the complete headers.
        lines = std::clamp(lines, 0, std::min(b.LinesCount, static_cast<int>(b.RunHeader.size() / RunBuffers::kHeaderFields)));
        const int tubes = std::min(Tubes(), b.TubeCount);
        const int columns = std::max(run_.Plate.PlateColumns, 1);
        for (int L = 0; L < lines; ++L) {
            const std::int32_t h0 = b.Header(L, 0);
            // The dye number has its two low bits in bits 0-1 and its third in bit 8, which the
            // shift by 6 brings to bit 2. So 0x100 gives dye 4, and 0x102 gives 6, which is no dye
            // and is skipped below.
            const int dye = (h0 & 3) | ((h0 & 0x100) >> 6);
            if (dye <= 4 && ChannelNibble(activeChannels_, dye) != 0) {
                XmlElement item = parent.Add("item");
                // The channel's name is its first dye slot, followed by bits 5-6 of the status
                // word: 0x21 is dye 1 with the number 1, written as "Hex_1".
                item.SetAttribute("channel", std::string(DyeSlots()[static_cast<std::size_t>(16 * dye)]) + "_" + Dec((h0 >> 5) & 3));
                item.SetAttribute("fn", Dec(L / perMeasurement));
                // The report library takes bits 3-5 of the status word as the measurement type,
                // not the instrument's kind of bits 2-4 that the result file's readers use
                // (docs/exports.md); word 4 is the reading's dark level.
                item.Add("type_meas", Dec((h0 >> 3) & 7));
                item.Add("block_number", Dec(b.Header(L, 1)));
                item.Add("cycle_rep", Dec(b.Header(L, 2)));
                item.Add("optical_channel", Dec(dye));
                item.Add("exp_number", Dec(L / perMeasurement));
                item.Add("blk_exp", Dec(b.Header(L, 4)));
                item.Add("ovf_exp", Dec((h0 >> 7) & 1));
                item.Add("expVal", Dec(b.Header(L, 3)));
                std::string data;
                for (int w = 0; w < tubes; ++w) {
                    // A break comes before each plate row, so the text begins with one. Each
                    // reading takes at least six places and a blank, which keeps the columns
                    // aligned for readings of up to six characters.
                    if (w % columns == 0) data += "\r\n";
                    char cell[24];
                    std::snprintf(cell, sizeof cell, "%6d ", b.Raw(L, w));
                    data += cell;
                }
                item.Add("data", data);
            }
            // Counted for skipped lines as well, so the progress still reaches 100. The loop does
            // not run with 0 lines, which rules out a division by zero.
            Progress((L + 1) * 100 / lines);
        }
    }

    const ExportRun& run_;
    const XmlProtocolOptions& options_;
    std::int32_t activeChannels_ = 0;
};

}  // namespace

// The code is the channel plus five times the dye's place in the channel: R6G in slot 17 gives 1 +
// 1 * 5 = 6, and Cy5.5 in slot 64 gives 4. Case is ignored. A name that is not in the table gives
// 0, the same code as Fam.
int ProtocolDyeCode(std::string_view dyeName) {
    const auto& slots = DyeSlots();
    for (int s = 0; s < 80; ++s)
        if (platform::EqualNoCaseUtf8(slots[static_cast<std::size_t>(s)], dyeName)) return s / 16 + (s % 16) * 5;
    return 0;
}

// Returns a mask with one nibble per channel, set to 1 for a channel in use, in the form
// ChannelNibble reads. The ordinal is the tube's place in its group, not the well. Only the two
// kinds handled below have channels here.
int TubeChannelSet(const TEST_INFO& test, int ordinal) {
    int set = 0;
    if (test.Type_Analysis == TestKind::Biocenose) {
        if (ordinal < 0 || ordinal >= BiocenoseRows) return 0;
        // The index word 0x00050003 has probes in bytes 0 and 2, so the set becomes 0x101.
        for (int d = 0; d < 4; ++d)
            if (ProbeByte(test.Index_Biocenose[static_cast<std::size_t>(ordinal)], d) != 0) set |= 1 << (4 * d);
        return set;
    }
    if (test.Type_Analysis == TestKind::CpAll) {
        const std::vector<std::string> lines = SplitLines(test.CpAll.Tube_Names);
        // A tube beyond the name lines is taken to use channels 0 to 3, so its results are still
        // written.
        if (ordinal < 0 || ordinal >= static_cast<int>(lines.size())) return 0x1111;
        const std::string& line = lines[static_cast<std::size_t>(ordinal)];
        std::size_t start = 0;
        for (int c = 0; c < 5; ++c) {
            const std::size_t end = line.find(';', start);
            const std::string part = TrimText(line.substr(start, end == std::string::npos ? std::string::npos : end - start));
            // The same rule as in AddCpAllTemplates, where an empty part or "-" means an unused
            // channel; the two must agree, or results would appear for channels that the template
            // does not name. "A;-;B" gives 0x101.
            if (!part.empty() && part != "-") set |= 1 << (4 * c);
            if (end == std::string::npos) break;
            start = end + 1;
        }
    }
    return set;
}

// A new builder for each call makes the channel mask start from zero. Exceptions from unreadable
// report XML or missing probe names pass through to the caller.
platform::XmlDocument BuildProtocolDocument(const ExportRun& run, const XmlProtocolOptions& options) {
    return ProtocolBuilder(run, options).Build();
}

// The file is written in code page 1251, whatever encoding the report XML copied into the document
// came in. Building and saving are separate, so a build that throws has not touched the file.
void SaveProtocolXml(const platform::XmlDocument& document, const std::filesystem::path& file) {
    platform::WriteFileAtomically(file, document.Serialize("windows-1251", true));
}

}  // namespace lumora
