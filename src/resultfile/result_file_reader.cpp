// The walk over a result file's lines: each heading selects its section reader.
#include <algorithm>
#include "resultfile/result_file_reader.h"

#include <cstring>
#include <fstream>

#include "platform/codepage.h"
#include "platform/file_io.h"
#include "resultfile/result_sections.h"
#include "testdefs/test_kinds.h"

namespace lumora {

namespace sections {

// The index counts from 0 and the message from 1. The shift also matters because ResultFileError
// leaves the line out of its message when the number is 0.
void ReadContext::Fail(std::size_t index, const std::string& reason) const {
    throw ResultFileError(options.FileName, static_cast<int>(index + 1), reason);
}

// Bytes below 0x80 are the same in code page 1251 and UTF-8, so plain text is copied as it is. The
// first higher byte sends the whole text, not just the rest of it, through the conversion.
std::string ReadContext::Text(std::string_view bytes) {
    for (char c : bytes)
        if (static_cast<unsigned char>(c) >= 0x80) return platform::Cp1251ToUtf8(bytes);
    return std::string(bytes);
}

}  // namespace sections

namespace {

using sections::ReadContext;
using sections::SectionReader;

// The text is only a view, so whatever it points to must live as long as the table that holds the
// entry.
struct Heading {
    std::string_view text;
    SectionReader read;
};

// Built once, at the first call, and then shared. The order of the entries is part of the
// behaviour: FindHeading returns the first one that fits, so moving an entry can change which
// reader gets a line that holds two headings.
const std::vector<Heading>& Headings() {
    static const std::vector<Heading> table = [] {
        using namespace sections;
        std::vector<Heading> h = {
            {"$Version:$", ReadVersion},
            {"$Data:$", ReadDate},
            {"$BarCode:$", ReadBarcode},
            {"$Number protocol:$", ReadNumberProtocol},
            {"$Operator:$", ReadOperator},
            {"$Comments:$", sections::ReadComments},
            {"$Program of amplification:$", ReadProgram},
            {"$Information about TESTs:$", ReadTests},
            {"$Manual of TESTs:$", ReadManual},
            {"$progName of TESTs:$", ReadProgName},
            {"$ReportForms:$", ReadReportForms},
            {"$MeltingCurve_Auto:$", ReadMeltingAuto},
            {"$Parameters MutationMC:$", ReadMutationMC},
            {"$Coeff_HCV:$", ReadCoeffHCV},
            {"$Coeff_CpBorder:$", ReadCoeffCpBorder},
        };
        for (const auto& f : BiocenoseFamilySections()) h.push_back({f.Heading, f.Read});
        for (const auto& f : OtherFamilySections()) h.push_back({f.Heading, f.Read});
        const Heading rest[] = {
            {"$Additional standarts:$", ReadAdditionalStandards},
            {"$Analysis preferences:$", ReadAnalysisPreferences},
            {"$Information about tubes:$", ReadTubes},
            {"$Information about Samples:$", ReadSamples},
            {"$Information about QZReportData:$", ReadReportData},
            {"$Information about QZReportHash:$", ReadReportHash},
            {"$MultiChannel:$", ReadMultiChannel},
            {"$Device Wren:$", ReadDevice},
            {"$FluorDEVICE_MASK:$", ReadDeviceMask},
            {"$CrossTalk_Spectral:$", ReadSpectral},
            {"$CrossTalk_UnequalChannel:$", ReadUnequal},
            {"$CrossTalk_Optic:$", ReadOptic},
            {"$Results of optical measurements:$", ReadMeasurements},
        };
        h.insert(h.end(), std::begin(rest), std::end(rest));
        return h;
    }();
    return table;
}

// The heading a line selects: the one the line begins with (after blanks), else the first of
// the fixed order that it holds anywhere. A free text that holds a heading therefore cannot
// turn the line of another heading into its own.
const Heading* FindHeading(std::string_view line) {
    // Most lines of a run carry no "$", and this test spares them two searches through the table.
    if (line.find('$') == std::string_view::npos) return nullptr;
    const std::string_view trimmed = TrimView(line);
    const auto& table = Headings();
    // The start of the line is tried against the whole table before the looser search below. With
    // "$Comments:$ see $Data:$" this pass returns the comments entry, while the search alone would
    // return "$Data:$", which stands earlier in the table.
    if (!trimmed.empty() && trimmed[0] == '$') {
        for (const auto& h : table)
            if (trimmed.starts_with(h.text)) return &h;
    }
    // Here the order of the table decides, not the position in the line: "x $Operator:$ $Data:$"
    // selects "$Data:$".
    for (const auto& h : table)
        if (line.find(h.text) != std::string_view::npos) return &h;
    return nullptr;
}

// The tube count of the file's "$CrossTalk_Optic:$" heading (K, then the count); none without it.
std::optional<int> HeadingTubeCount(const ResultLines& lines) {
    constexpr std::string_view kOptic = "$CrossTalk_Optic:$";
    for (std::size_t i = 0; i < lines.Size(); ++i) {
        std::string_view rest = TrimView(lines[i]);
        if (!rest.starts_with(kOptic)) continue;
        rest.remove_prefix(kOptic.size());
        int k = 0;
        int n = 0;
        if (ScanInt(rest, k) && ScanInt(rest, n)) return n;
        return std::nullopt;
    }
    return std::nullopt;
}

}  // namespace

// The reset has to come first because it wipes the whole record, the neutral values included. What
// is set after it stands for whatever the file's sections leave out.
void StartResultTestEntry(TEST_INFO& t, int kind, const ResultFileTexts& texts) {
    // A fresh record: nothing of the test that held this index before the load survives.
    t = TEST_INFO{};
    t.Type_Analysis = kind;
    SetNeutralMeltingValues(t);
    SetNeutralPackageValues(t);
    t.Temperature_Mutation.fill(-1.0);
    t.Use_Difference = false;
    t.Preference = DefaultPreference();
    t.Defined = true;
    t.Type_Pump = 15;
    t.Coeff_HCV = 1.0;
    t.Sign_State = -1;
    t.Version_Test = "v1.0";
    t.ExportReport = true;
    t.Names_Mutation[0] = "a";
    t.Names_Mutation[1] = "b";
    // The localised text separates its comments with ";", while the record keeps them as lines, so
    // "a;b" becomes two lines.
    t.Names_Comments = ReplaceAll(texts.BiocenoseComments_str, ";", "\r\n");
    auto& bio = t.Biocenose;
    bio.Biocenose_Ni_Param.fill(45.0);
    bio.Biocenose_Ei_Param.fill(3.4);
    bio.Biocenose_Delta_Param = 15;
    bio.Biocenose_Colors.fill(255);
    for (auto& row : bio.Border_Colors) row = DefaultBorderColors;
    for (auto& row : bio.Borders) row = DefaultBorderValues;
    bio.lang_Comments = "rus";
    bio.coef_validity = 2.4;
    bio.Auto_CBMO = true;
    t.Gender.Count_tubes = 2;
    t.Rhd.Count_tubes = 2;
}

// The order of the steps matters: size and zero bytes are checked on the raw text, headings are
// unified before any search for them, and the device type is settled before the tables sized by it
// are filled. Only then does the walk hand lines to the section readers.
LoadedResultFile ReadResultFileBytes(std::string_view bytes, const ResultReadOptions& options) {
    if (bytes.size() > kMaxResultFileBytes)
        throw ResultFileError(options.FileName, 0, "the file is larger than " + std::to_string(kMaxResultFileBytes >> 20) + " MB");
    if (const void* nul = std::memchr(bytes.data(), '\0', bytes.size())) {
        const auto offset = static_cast<std::size_t>(static_cast<const char*>(nul) - bytes.data());
        const std::string_view before = bytes.substr(0, offset);
        // Counts line ends as SplitResultLines does, so the number in the message matches the line
        // the reader would report. CR LF counts once, at its LF: with "a", CR LF, "b" before the
        // zero byte, the line is 2.
        int line = 1;
        for (std::size_t k = 0; k < before.size(); ++k) {
            if (before[k] == '\n' || (before[k] == '\r' && (k + 1 >= before.size() || before[k + 1] != '\n'))) ++line;
        }
        throw ResultFileError(options.FileName, line, "the file holds a character 0; it is no result file");
    }
    ResultLines lines(bytes);
    // Must run before HeadingTubeCount and the walk, since the table knows just one spelling of
    // each heading.
    lines.NormalizeSectionHeadings();

    LoadedResultFile out;
    // The type from the options stands unless the file's own count is asked for, found and known.
    // A count of 384 gives type 1; a count of 100 fits no plate and changes nothing.
    out.DeviceType = options.DeviceType;
    if (options.PlateKindFromFile)
        if (const auto tubes = HeadingTubeCount(lines))
            if (const auto kind = DeviceTypeOfTubeCount(*tubes)) out.DeviceType = *kind;
    out.TubeCount = TubeCountOfDevice(out.DeviceType);
    // Sized by the tube count just settled, so it cannot move above it: 5 channels of 96 tubes
    // make 480 entries, all neutral until a section fills them.
    out.Content.Device.Calibration.assign(static_cast<std::size_t>(kResultChannels * out.TubeCount), 1.0);
    // Without a matrix in the file every tube's compensation is 1.
    for (auto& row : out.Content.Device.CrossTalkMatrix) row.fill(1.0);
    ReadContext ctx{lines, options, out};

    bool hasOptic = false;
    bool hasSpectral = false;
    bool anyHeading = false;
    std::size_t i = 0;
    while (i < lines.Size()) {
        // Told once per step of the walk. A section reader may take many lines in one step, so the
        // index can jump here.
        if (options.Progress) options.Progress(i, lines.Size());
        const std::string_view line = lines[i];
        const Heading* h = FindHeading(line);
        if (h) {
            anyHeading = true;
            // Looks at the whole line rather than at the entry chosen, so a heading that stands
            // behind another one is still noticed.
            hasOptic = hasOptic || line.find("$CrossTalk_Optic:$") != std::string_view::npos;
            hasSpectral = hasSpectral || line.find("$CrossTalk_Spectral:$") != std::string_view::npos;
            const std::size_t next = h->read(ctx, i);
            // A reader returns the index of the first line it did not take. Should that not lie
            // past the heading, the walk still moves on by one line, which keeps the loop from
            // running forever.
            i = next > i ? next : i + 1;
        } else {
            if (line.find('$') != std::string_view::npos) {
                hasOptic = hasOptic || line.find("$CrossTalk_Optic:$") != std::string_view::npos;
                hasSpectral = hasSpectral || line.find("$CrossTalk_Spectral:$") != std::string_view::npos;
            }
            ++i;
        }
    }
    // Lines that a section took as its body can hold the headings too; the design asks for the
    // file's text, so look at every line that has a "$".
    if (!(hasOptic && hasSpectral)) {
        // Stops as soon as both headings are known, and is skipped when the walk has already met
        // them.
        for (std::size_t k = 0; k < lines.Size() && !(hasOptic && hasSpectral); ++k) {
            const std::string_view line = lines[k];
            if (line.find('$') == std::string_view::npos) continue;
            hasOptic = hasOptic || line.find("$CrossTalk_Optic:$") != std::string_view::npos;
            hasSpectral = hasSpectral || line.find("$CrossTalk_Spectral:$") != std::string_view::npos;
        }
    }
    // Text without a single section of the format is some other file.
    if (!anyHeading) throw ResultFileError(options.FileName, 0, "the file holds no section of a result file");
    out.HasCrossTalkSections = hasOptic && hasSpectral;
    // Without a measurement section, the counts go back to their defaults, so nothing half set
    // reaches the caller.
    if (!out.Counts.Read) out.Counts = MeasurementCounts{};
    return out;
}

// The size is checked on disk first, so that an oversized file is refused before it is loaded into
// memory. ReadResultFileBytes repeats the check for callers that bring their own bytes.
LoadedResultFile ReadResultFile(const std::filesystem::path& file, const ResultReadOptions& options) {
    std::string bytes;
    std::error_code ec;
    // The error code form does not throw. If the size cannot be found, the check is passed over
    // and the read below reports the trouble.
    const auto size = std::filesystem::file_size(file, ec);
    if (!ec && size > kMaxResultFileBytes)
        throw ResultFileError(options.FileName, 0, "the file is larger than " + std::to_string(kMaxResultFileBytes >> 20) + " MB");
    try {
        bytes = platform::ReadFileBytes(file);
    } catch (const std::exception& e) {
        throw ResultFileError(options.FileName.empty() ? file.string() : options.FileName, 0, "the file cannot be read");
    }
    if (options.FileName.empty()) {
        // The options are constant, so a copy carries the path as the name for messages raised
        // deeper in the reader.
        ResultReadOptions named = options;
        named.FileName = file.string();
        return ReadResultFileBytes(bytes, named);
    }
    return ReadResultFileBytes(bytes, options);
}

std::optional<double> NewerResultFileVersion(const std::filesystem::path& file, double programVersion) {
    if (!platform::IsRegularFile(file)) return std::nullopt;
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    char buffer[100] = {};
    // A file shorter than 99 bytes puts the stream in a failed state, but gcount still tells how
    // many bytes arrived, and the view is cut to that length.
    in.read(buffer, 99);
    std::string_view head(buffer, static_cast<std::size_t>(in.gcount()));
    // Without this cut a first line that has no number could borrow one from the second line.
    const std::size_t end = head.find_first_of("\r\n");
    if (end != std::string_view::npos) head = head.substr(0, end);
    std::string_view word;
    double version = 0.0;
    // The first word is skipped whatever it says. With "$Version:$ 2.5" and a program version of
    // 2.4 the result is 2.5; with 2.5 or higher it is nothing.
    if (!ScanWord(head, word) || !ScanDouble(head, version)) return std::nullopt;
    if (version > programVersion) return version;
    return std::nullopt;
}

}  // namespace lumora
