/*
 * Turns the XML of a plate file into a PlateRead: tube lines, plate kind, names and patient
 * records. The bytes are parsed and checked for a document type declaration, then the operator's
 * profile is compared, and the root's first child decides between the plate form and the list
 * form. The plate form has its placement rewritten, its cells collected, the cells assigned to the
 * tubes of their tests, and then standards and controls marked from the samples. A missing or
 * unreadable value throws ReadStop inside the reading, and damaged XML throws XmlError; both end
 * up as the Refusal text of an otherwise empty result.
 */
#include "protocol/plate_reader.h"

#include <algorithm>
#include <charconv>
#include <optional>

#include <libxml/tree.h>

#include "platform/codepage.h"
#include "platform/file_io.h"
#include "platform/xml.h"
#include "protocol/plate_tubes.h"
#include "shell/main_state.h"
#include "shell/number_format.h"
#include "shell/text_lines.h"
#include "testdefs/test_info.h"

namespace lumora {

namespace {

using platform::XmlDocument;
using platform::XmlElement;
using platform::XmlError;

// A value as the program's code page can hold it (what it cannot hold becomes "?").
std::string Text1251(std::string_view utf8) { return platform::Cp1251ToUtf8(platform::ToCp1251(utf8)); }

// A name of the protocol as the code page holds it; one that loses characters is noted, as the
// file writes it, for the import's warning.
std::string HeldName(std::string_view utf8, PlateRead& read) {
    const platform::Encoded1251 encoded = platform::Utf8To1251(utf8);
    // The file's own spelling is compared, not the encoded one, since two different names can turn
    // into the same text once characters are replaced by "?".
    if (encoded.lossy && std::find(read.NamesNotHeld.begin(), read.NamesNotHeld.end(), utf8) == read.NamesNotHeld.end())
        read.NamesNotHeld.emplace_back(utf8);
    return platform::Cp1251ToUtf8(encoded.bytes);
}

// A reading stops at the first missing or unreadable value, naming it and the element's line.
struct ReadStop {
    std::string Message;
};

std::string Where(const XmlElement& node) { return "<" + node.Name() + ">, line " + std::to_string(node.Line()); }

// Stops the reading when the attribute is absent; one that is present but empty is returned as it
// is.
std::string Required(const XmlElement& node, std::string_view name) {
    const std::optional<std::string> value = node.Attribute(name);
    if (!value) throw ReadStop{"the attribute \"" + std::string(name) + "\" of " + Where(node) + " is missing"};
    return *value;
}

std::optional<long long> DecimalOf(std::string_view text) {
    const std::string t = TrimText(text);
    long long value = 0;
    const char* begin = t.data();
    const char* end = t.data() + t.size();
    // std::from_chars accepts a minus sign but no plus sign, so a plus is stepped over first.
    if (begin != end && *begin == '+') ++begin;
    const auto r = std::from_chars(begin, end, value);
    // The whole text must be used up: "12a" stops at the "a" and gives no value, and neither does
    // a number too large for long long.
    if (t.empty() || r.ec != std::errc() || r.ptr != end) return std::nullopt;
    return value;
}

long long RequiredInteger(const XmlElement& node, std::string_view name) {
    const std::string text = Required(node, name);
    const auto value = DecimalOf(text);
    // The bound keeps the well arithmetic done with x and y far from overflow.
    if (!value || *value < -1000000 || *value > 1000000)
        throw ReadStop{"the attribute \"" + std::string(name) + "\" of " + Where(node) + " is not a whole number: \"" +
                       text + "\""};
    return *value;
}

// Sample identifiers keep no blank or control character: each becomes "'_'".
std::string ImportedIdentifier(std::string_view name) {
    std::string out;
    for (char ch : name) {
        // The cast matters where char is signed: bytes of UTF-8 letters would be negative there,
        // fall below 0x20 and be replaced.
        if (ch == ' ' || ch == '\t' || ch == '\r' || ch == '\n' || (static_cast<unsigned char>(ch) < 0x20))
            out += kImportedBlank;
        else
            out += ch;
    }
    return out;
}

// A standard's concentration text as the import reads it: a comma read as a point.
std::string ConcentrationText(const XmlElement& channel) {
    std::string text = TrimText(Required(channel, "concentration"));
    std::replace(text.begin(), text.end(), ',', '.');
    // The text is parsed just to check it; the text itself is what gets returned and stored.
    if (!ParseNumberText(text, ".").has_value())
        throw ReadStop{"the concentration of " + Where(channel) + " is not a number: \"" + text + "\""};
    return text;
}

// Takes one tube line from each child of the root that has a number attribute and the four
// elements concentration, tube_type, test and id. Children that lack one of them, or hold a blank
// value, are passed over without stopping the reading.
void ReadListForm(const XmlElement& root, PlateRead& read) {
    read.NumProtocol = HeldName(root.Attribute("protocol_name").value_or("..."), read);
    for (const XmlElement& child : root.Elements()) {
        const std::optional<std::string> number = child.Attribute("number");
        const XmlElement conc = child.Find("concentration");
        const XmlElement type = child.Find("tube_type");
        const XmlElement test = child.Find("test");
        const XmlElement id = child.Find("id");
        if (!number || !conc || !type || !test || !id) continue;
        TubeLine line{Text1251(*number), HeldName(id.Text(), read), Text1251(test.Text()), Text1251(type.Text()),
                      Text1251(conc.Text())};
        if (TrimText(line.Well).empty() || TrimText(line.Sample).empty() || TrimText(line.Test).empty() ||
            TrimText(line.TubeType).empty() || TrimText(line.Concentration).empty())
            continue;
        int code = 0;
        // A tube type that gives no number, or gives 0, drops the line.
        if (!ScanLeadingInt(line.TubeType, code) || code == 0) continue;
        read.Lines.push_back(std::move(line));
    }
    // The list form is placeable even when no child produced a line.
    read.Placeable = true;
}

// Reads the plate form in a fixed order: the size gives the geometry, the geometry is needed to
// rewrite the placement, the cells are read from the rewritten document, and the samples are
// applied once the tubes are assigned.
void ReadPlateForm(XmlDocument& document, const XmlElement& plate, const PlateReadInput& input, PlateRead& read) {
    read.PlateForm = true;
    read.PlateCode = TrimText(HeldName(plate.Attribute("code").value_or(""), read));
    // "id" names the protocol before "plate".
    if (auto number = plate.Attribute("id") ? plate.Attribute("id") : plate.Attribute("plate"))
        read.NumProtocol = HeldName(*number, read);
    // A size that is no whole number counts as 0: the 96-well plate.
    const long long columns = DecimalOf(Required(plate, "size_x")).value_or(0);
    const long long rows = DecimalOf(Required(plate, "size_y")).value_or(0);
    read.PlateKind = PlateKindOfSize(columns, rows);
    const PlateGeometry geometry = PlateGeometryOfDeviceType(read.PlateKind);
    // Without the attribute, the cells are placed by their own x and y.
    const std::string mode = plate.Attribute("cells_placement").value_or("exact");

    std::string error;
    // This replaces the plate's cells within the document for the "columns" and "rows" modes, so
    // it has to come before the loop over the cells. The generated cells carry x and y, and are
    // then read like those of an "exact" file.
    if (!RewritePlacement(document, *input.Tests, input.TestCount, geometry, read.MissingTests, error))
        throw ReadStop{error};

    const bool automatic = TrimText(mode) == "auto";
    int i = 0;
    for (const XmlElement& cell : plate.Elements()) {
        if (NodeNameDiffers(cell.Name(), "cell")) continue;
        long long position = i++;
        // In "auto" mode the cells fill the plate in file order, counted from 0. Otherwise x and y
        // count from 1: y = 2, x = 3 on 12 columns gives (2 - 1) * 12 + (3 - 1) = 14.
        if (!automatic)
            position = (RequiredInteger(cell, "y") - 1) * geometry.PlateColumns + (RequiredInteger(cell, "x") - 1);
        TubeLine line;
        // A position off the protocol's range leaves the well empty but keeps the line.
        line.Well = position >= 0 && position < kProtocolCapacity ? WellName(static_cast<int>(position), geometry) : "";
        line.Sample = ImportedIdentifier(HeldName(Required(cell, "name"), read));
        std::string ids;
        // The ids are joined by CR LF because AssignTestTubes splits them there; more than one id
        // marks the cell as a tube of a multi-tube test.
        for (const XmlElement& child : cell.Elements())
            ids += (ids.empty() ? "" : "\r\n") + Text1251(Required(child, "id"));
        line.Test = ids;
        read.Lines.push_back(std::move(line));
    }

    read.Placeable = true;
    // On success the lines are replaced by regrouped ones of tube type "2" and concentration "-1",
    // which is why standards and controls are marked after this call. On failure the lines stay as
    // read, Detail holds the reason, and the samples are still read.
    if (AssignTestTubes(read.Lines, *input.Tests, input.TestCount, input.Texts, read.Detail) != 0) read.Placeable = false;

    struct Standard {
        std::string Name;
        std::string Concentrations;
    };
    std::vector<Standard> standards;
    std::vector<std::string> positives, negatives;
    const XmlElement root = document.Root();
    if (root.Find("sample")) {
        // Set as soon as the file has a sample, so Patients can be empty with this true, for
        // instance when the samples are all standards.
        read.PatientsRead = true;
        for (const XmlElement& sample : root.Elements("sample")) {
            const std::string type = sample.Attribute("type").value_or("");
            const std::optional<std::string> name = sample.Attribute("name");
            // Blanks are replaced as in the cells' names, because the marking at the end compares
            // the two for equality.
            const std::string id = name ? ImportedIdentifier(Text1251(*name)) : std::string();
            if (type == "control+") positives.push_back(id);
            if (type == "control-") negatives.push_back(id);
            if (type == "standard") {
                // One slot per channel in the order of kChannels, "0" for a channel the file does
                // not give. A standard with just Hex at 1000 becomes "0 1000 0 0 0 ", including
                // the last blank.
                std::array<std::string, 5> conc = {"0", "0", "0", "0", "0"};
                static constexpr const char* kChannels[5] = {"Fam", "Hex", "Rox", "Cy5", "Cy55"};
                if (const XmlElement cell = sample.Find("cell")) {
                    for (const XmlElement& channel : cell.Elements("channel")) {
                        const std::string channelName = Required(channel, "name");
                        // The channel name must match exactly. A channel with another name is
                        // ignored and its concentration is not checked.
                        for (int c = 0; c < 5; ++c)
                            if (channelName == kChannels[c]) conc[static_cast<size_t>(c)] = ConcentrationText(channel);
                    }
                }
                std::string text;
                for (const std::string& v : conc) text += v + " ";
                standards.push_back({name ? id : std::string("NoName"), text});
                // A standard gets no patient record, while the two kinds of control go on to the
                // record below.
                continue;
            }
            Medic_Info record;
            // Pairs each attribute with the member it fills, so one loop copies those present; an
            // absent attribute leaves its member untouched.
            const std::pair<const char*, std::string Medic_Info::*> fields[] = {
                {"date", &Medic_Info::date},           {"display_name", &Medic_Info::display_name},
                {"patient", &Medic_Info::patient},     {"age", &Medic_Info::age},
                {"organization", &Medic_Info::organization}, {"physician", &Medic_Info::physician},
                {"note", &Medic_Info::note},           {"sex", &Medic_Info::sex},
                {"name", &Medic_Info::name}};
            // The record's name finds its tube by the tube's identifier; its other fields travel in
            // the result file as character references and are kept whole.
            for (const auto& [key, member] : fields)
                if (auto value = sample.Attribute(key)) record.*member = member == &Medic_Info::name ? Text1251(*value) : *value;
            read.Patients.push_back(std::move(record));
        }
    }

    // Standards, then controls, by identifier; a later marking wins.
    for (TubeLine& line : read.Lines) {
        // The first standard of that name is used. A tube that got no cell still carries its
        // sample's name, so it is marked as well.
        for (const Standard& s : standards)
            if (s.Name == line.Sample) {
                line.TubeType = "1";
                line.Concentration = s.Concentrations;
                break;
            }
        if (std::find(positives.begin(), positives.end(), line.Sample) != positives.end()) line.TubeType = "3";
        // Tested last, so a name given as both standard and negative control ends as type "4"
        // while keeping the standard's concentrations.
        if (std::find(negatives.begin(), negatives.end(), line.Sample) != negatives.end()) line.TubeType = "4";
    }
}

}  // namespace

// Looks at the product alone, so 24 by 16 and 16 by 24 are both kind 1. Every product not listed,
// 0 and 96 among them, gives kind 0.
int PlateKindOfSize(long long columns, long long rows) {
    switch (columns * rows) {
        case 384: return 1;
        case 32: return 2;
        case 48: return 3;
        case 192: return 4;
        default: return 0;
    }
}

bool NodeNameDiffers(std::string_view nodeName, std::string_view text) { return nodeName != text; }

namespace {

PlateRead ReadPlateDocument(XmlDocument& document, const std::string& source, const PlateReadInput& input) {
    PlateRead read;
    const XmlElement root = document.Root();
    const XmlElement plate = root.Find("create_plate");
    if (!plate) {
        read.Refusal = "\"" + source + "\": the root element <" + root.Name() + "> has no <create_plate> child";
        return read;
    }
    // A file without this element, or without its profile attribute, is read for whichever
    // operator is chosen. The check comes before the tubes are read, so a refused profile returns
    // none of them.
    if (const XmlElement profile = plate.Find("Lumora_PCR")) {
        if (auto name = profile.Attribute("profile"); name && TrimText(Text1251(*name)) != TrimText(input.Operator)) {
            read.ProfileRefused = true;
            read.Refusal = input.Texts.Warning_OperatorProfile_str;
            return read;
        }
    }
    try {
        // The plate form: the root's first child node (a comment or text counts) is the plate.
        const xmlNode* first = root.Raw()->children;
        while (first && xmlIsBlankNode(first)) first = first->next;
        // The type is tested before the name is looked at. The name need only contain
        // "create_plate"; when that element exists but is not the first node, the file is read as
        // the list form.
        const bool plateForm = first && first->type == XML_ELEMENT_NODE &&
                               std::string_view(reinterpret_cast<const char*>(first->name)).find("create_plate") !=
                                   std::string_view::npos;
        if (plateForm)
            ReadPlateForm(document, XmlElement(const_cast<xmlNode*>(first)), input, read);
        else
            ReadListForm(root, read);
    } catch (const ReadStop& stop) {
        // Everything gathered before the stop is thrown away, so a refused file hands over no
        // partial lines or names.
        read = PlateRead();
        read.Refusal = "\"" + source + "\": " + stop.Message;
    }
    return read;
}

// The document of a plate file: no document type declaration (so no entity of any kind) and
// at most kPlateFileMaxBytes; refusals name the file and the line.
XmlDocument ParsePlateText(std::string_view bytes, const std::string& source) {
    XmlDocument document = [&] {
        try {
            platform::XmlReadOptions options;
            // The limit is repeated here because bytes can arrive through ReadPlateXmlText without
            // the file size check.
            options.MaxBytes = kPlateFileMaxBytes;
            return XmlDocument::Parse(bytes, options);
        } catch (const XmlError& e) {
            // Thrown again with the source in front, so that the message names the file.
            throw XmlError("\"" + source + "\", " + e.what());
        }
    }();
    if (const auto* dtd = document.Raw()->intSubset) {
        const long line = xmlGetLineNo(reinterpret_cast<const xmlNode*>(dtd));
        throw XmlError("\"" + source + "\", line " + std::to_string(line > 0 ? line : 1) +
                       ": a document type declaration is not accepted in a plate file");
    }
    return document;
}

}  // namespace

// Turns an XmlError into a refusal instead of letting it reach the caller. The source appears in
// messages and is not opened.
PlateRead ReadPlateXmlText(std::string_view bytes, const std::string& source, const PlateReadInput& input) {
    try {
        XmlDocument document = ParsePlateText(bytes, source);
        return ReadPlateDocument(document, source, input);
    } catch (const XmlError& e) {
        PlateRead read;
        read.Refusal = e.what();
        return read;
    }
}

PlateRead ReadPlateXml(const std::filesystem::path& file, const PlateReadInput& input) {
    const std::string source = file.string();
    std::error_code ec;
    const auto size = std::filesystem::file_size(file, ec);
    PlateRead refused;
    if (ec) {
        refused.Refusal = "\"" + source + "\": the file cannot be read";
        return refused;
    }
    // Checked before reading, so an oversized file is not loaded into memory.
    if (size > kPlateFileMaxBytes) {
        refused.Refusal = "\"" + source + "\": the file is larger than " + std::to_string(kPlateFileMaxBytes) + " bytes";
        return refused;
    }
    const std::optional<std::string> bytes = platform::TryReadFileBytes(file);
    if (!bytes) {
        refused.Refusal = "\"" + source + "\": the file cannot be read";
        return refused;
    }
    return ReadPlateXmlText(*bytes, source, input);
}

}  // namespace lumora
