// The XML protocol: one document describing the analysed run in full (header, the tests used
// with their settings and report settings, the samples with their patient fields, tubes and
// per-channel results, the instrument's coefficients and identity, every raw measurement
// line). The outside report library prepares its reports and result panels from it.
#pragma once

#include <filesystem>
#include <functional>
#include <string>

#include "export/export_run.h"
#include "platform/xml.h"

namespace lumora {

struct XmlProtocolOptions {
    // The builder of the protocol form writes the sigmoid validity and efficiency of each Cp_All
    // channel; the builder the report library asks for (CreateProtocolXmlFile) does not.
    bool SigmoidItems = true;
    // The report library's name list of a Cp_All report form ("program=channel name;" items);
    // unset or empty: no program map.
    std::function<std::string(const std::string& formName)> ProgramMap;
    // Percent done while the tests and then the measurements are written.
    std::function<void(int percent)> Progress;
};

// The document. Throws platform::XmlError when the report data or a test's report settings
// are not well-formed XML (or not base64), and when a biocenosis probe names no line of its
// test's probe names.
platform::XmlDocument BuildProtocolDocument(const ExportRun& run, const XmlProtocolOptions& options = {});

// The dye code of a dye name in the protocol's table of 80 dye slots (Fam 0, Hex 1, Rox 2,
// Cy5 3, Cy5.5 4, R6G 6, R610 7); 0 for a name the table does not hold.
int ProtocolDyeCode(std::string_view dyeName);

// The tube channel set of the sample's test for the tube at place `ordinal` in its group:
// 4 bits per channel, 1 in each channel that carries results (biocenosis probes, Cp_All
// template channels; 0x1111 for a Cp_All tube beyond the template); 0 for other kinds.
int TubeChannelSet(const TEST_INFO& test, int ordinal);

// Writes the document (windows-1251) over `file` in one replace. Throws platform::FileError
// naming the file when it cannot be written; the old file is then left as it was.
void SaveProtocolXml(const platform::XmlDocument& document, const std::filesystem::path& file);

}  // namespace lumora
