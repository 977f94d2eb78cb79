// The file the XML protocol of the loaded run is written to: a fresh name in the process's own
// temporary folder for every opened result, the one before deleted; the program folder's
// "XML_protocol.xml" stands in only when no protocol was built.
#pragma once

#include <filesystem>
#include <string>

namespace lumora {

// XmlProtocolFileName: empty until the first result is opened.
std::string& XmlProtocolFileName();

// MakeTempXmlFileName: a new unique ".xml" name (nothing written to it yet); the file of the
// name before is deleted.
void MakeTempXmlFileName();

// The program folder's protocol file.
std::filesystem::path FallbackXmlProtocolFile(const std::string& applicationDir);

}  // namespace lumora
