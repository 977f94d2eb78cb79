// XSL transformations of the suite's documents through libxslt, with writing files, creating
// folders and network access forbidden to the stylesheet from its compilation on: what it
// imports, includes or reads with document() is a local regular file, parsed without the
// network, a DTD or external entities.
#pragma once

#include <filesystem>
#include <string>

#include "platform/xml.h"

namespace lumora::platform {

struct XslOutput {
    std::string Bytes;     // the result text in Encoding
    std::string Encoding;  // the stylesheet's output encoding, or the default given
};

// Applies the stylesheet file to the document. The result is written in the encoding the
// stylesheet's xsl:output declares, with a declaration that says so; a stylesheet that
// declares none gets `defaultEncoding`. Throws XmlError with the reason, naming the stylesheet
// (a stylesheet that cannot be read or compiled, one that asks for the network or for a file
// that is not a regular file, a transformation that fails or is refused).
XslOutput TransformXml(const XmlDocument& document, const std::filesystem::path& stylesheet,
                       const std::string& defaultEncoding = "windows-1251");

}  // namespace lumora::platform
