// The reader of XML plate files: the plate form (root's first child "create_plate" with its
// cells and the samples after it) and the older list form, turned into the import's tube
// lines with the plate kind, protocol number, plate code and patient records they carry.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "protocol/plate_file.h"
#include "protocol/protocol_state.h"
#include "shell/medic_info.h"

namespace lumora {

class TestTable;

struct PlateReadInput {
    const TestTable* Tests = nullptr;
    int TestCount = 0;
    // The operator chosen in the protocol frame (a file's profile must name the same one).
    std::string Operator;
    ProtocolFrameTexts Texts;
};

// What a reading gives. Nothing of it reaches the program until the import has placed every
// tube, so a file that is refused at any step changes nothing.
struct PlateRead {
    // The tube lines may be placed. False with Refusal set when the file was refused.
    bool Placeable = false;
    // Why the file was refused: the file and line of a damaged document, the element and
    // line of a missing or unreadable value, a plate too small for the file.
    std::string Refusal;
    // The operator of the file's profile is not the chosen one (Warning_OperatorProfile_str).
    bool ProfileRefused = false;
    // AssignTestTubes' detail when a cell has no test or no free tube.
    std::string Detail;
    // Test names of a "columns"/"rows" file that the table lacks (comma-separated); those
    // tests are left out.
    std::string MissingTests;
    std::vector<TubeLine> Lines;
    // Plate form: the file's plate kind (device type), plate code and patient records.
    bool PlateForm = false;
    int PlateKind = 0;
    std::string PlateCode;
    std::string NumProtocol;
    bool PatientsRead = false;
    MedicInfoList Patients;
    // The sample identifiers, protocol number and plate code that hold characters the program's
    // code page cannot, as the file writes them, each once; the protocol holds "?" for those
    // characters. The patient records' fields other than the name are kept whole.
    std::vector<std::string> NamesNotHeld;
};

// ReadPlateXml over a file, read up to kPlateFileMaxBytes, or over bytes already read.
PlateRead ReadPlateXml(const std::filesystem::path& file, const PlateReadInput& input);
PlateRead ReadPlateXmlText(std::string_view bytes, const std::string& source, const PlateReadInput& input);

// The node's name differs from the text (exact comparison).
bool NodeNameDiffers(std::string_view nodeName, std::string_view text);

}  // namespace lumora
