/*
 * Holds one process-wide path string, which MakeTempXmlFileName replaces with a fresh name after
 * deleting the file behind the old one.
 */
#include "export/xml_protocol_file.h"

#include <system_error>

#include "platform/paths.h"
#include "platform/temp_folder.h"

namespace lumora {

std::string& XmlProtocolFileName() {
    static std::string name;
    return name;
}

void MakeTempXmlFileName() {
    const std::filesystem::path made = platform::MakeTempFile("XML", ".tmp");
    std::filesystem::path name = made;
    name.replace_extension(".xml");
    // Deletion errors land in ec and are ignored, so a file that cannot be removed does not keep
    // the new name from being set.
    std::error_code ec;
    std::filesystem::remove(made, ec);
    std::string& current = XmlProtocolFileName();
    if (!current.empty() && current != name.string()) std::filesystem::remove(current, ec);
    current = name.string();
}

std::filesystem::path FallbackXmlProtocolFile(const std::string& applicationDir) {
    return platform::JoinAppPath(applicationDir, "\\XML_protocol.xml");
}

}  // namespace lumora
