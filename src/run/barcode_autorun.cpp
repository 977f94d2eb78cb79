/*
 * Finds the one plate file in a folder that fits a barcode and a plate size, and supplies both
 * search values from the instrument. Each regular file passes cheap checks of size and first bytes
 * before it is parsed as XML. A failed barcode read gives an empty string, which ends a search
 * before the folder is opened.
 */
#include "run/barcode_autorun.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <fstream>
#include <memory>
#include <system_error>

#include "device/command_set.h"
#include "platform/file_io.h"
#include "shell/text_lines.h"

namespace lumora {

namespace {

struct DocFree {
    void operator()(xmlDoc* doc) const { xmlFreeDoc(doc); }
};

// Files above this size are no plate file; they are not read.
constexpr std::uintmax_t kPlateFileLimit = 64u << 20;

// xmlGetProp hands out its own copy, which has to be released with xmlFree. A missing attribute
// and an empty one both give empty text.
std::string Attribute(xmlNode* node, const char* name) {
    xmlChar* value = xmlGetProp(node, reinterpret_cast<const xmlChar*>(name));
    if (!value) return {};
    std::string text(reinterpret_cast<const char*>(value));
    xmlFree(value);
    return text;
}

// Text without a leading number counts as 0, so a plate with a missing size gets the product 0.
int Number(const std::string& text) {
    int v = 0;
    return ScanLeadingInt(text, v) ? v : 0;
}

bool Matches(const std::filesystem::path& file, const std::string& barcode, int plateSize) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(file, ec);
    if (ec || size <= 8 || size > kPlateFileLimit) return false;
    const auto bytes = platform::TryReadFileBytes(file);
    // The marker is itself 8 characters long, so it can only match at the very start; a byte order
    // mark before it rules the file out.
    if (!bytes || bytes->substr(0, 8).find("<?xml ve") == std::string::npos) return false;
    // No network, no DTD, no entities: the file is only read.
    const int options = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;
    std::unique_ptr<xmlDoc, DocFree> doc(xmlReadMemory(bytes->data(), static_cast<int>(bytes->size()), nullptr, nullptr, options));
    if (!doc) return false;
    xmlNode* root = xmlDocGetRootElement(doc.get());
    if (!root) return false;
    for (xmlNode* child = root->children; child; child = child->next) {
        if (child->type != XML_ELEMENT_NODE || xmlStrcmp(child->name, reinterpret_cast<const xmlChar*>("create_plate")) != 0)
            continue;
        // The first create_plate element decides and later ones are not looked at. The code must
        // match exactly; 12 x 8 fits plate size 96.
        return Attribute(child, "code") == barcode &&
               Number(Attribute(child, "size_x")) * Number(Attribute(child, "size_y")) == plateSize;
    }
    return false;
}

}  // namespace

int PlateSizeOfDevice(int deviceType) {
    switch (deviceType) {
        case 0: return 96;
        case 1: return 384;
        case 2: return 32;
        case 3: return 48;
        case 4: return 192;
        default: return 0;
    }
}

std::optional<std::filesystem::path> FindPlateFileByBarcode(const std::filesystem::path& folder,
                                                            const std::string& barcode, int plateSize) {
    std::error_code ec;
    if (barcode.empty() || !std::filesystem::is_directory(folder, ec)) return std::nullopt;
    std::optional<std::filesystem::path> found;
    int matches = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        if (!entry.is_regular_file(ec)) continue;
        if (Matches(entry.path(), barcode, plateSize)) {
            found = entry.path();
            ++matches;
        }
    }
    // Two files with the same code and size are ambiguous, so neither is taken.
    if (matches != 1) return std::nullopt;
    return found;
}

std::string ReadPlateBarcode(InstrumentLink& link) {
    std::string answer;
    if (!link.SendDeviceCommand("DRBC", answer, kTargetDisplaySave) || answer.find('?') != std::string::npos) return {};
    // The barcode is later compared exactly, so blanks around the answer would prevent a match.
    return TrimText(answer);
}

}  // namespace lumora
