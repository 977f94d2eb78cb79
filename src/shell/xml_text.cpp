/*
 * Builds the escaped copy in a single pass over the input bytes, so the ampersand that starts one
 * replacement is not escaped again; bytes of multi-byte characters go through unchanged.
 */
#include "shell/xml_text.h"

namespace lumora {

std::string XmlAttributeText(std::string_view value) {
    std::string out;
    out.reserve(value.size());
    for (const char c : value) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\r': out += "&#13;"; break;
            case '\n': out += "&#10;"; break;
            case '\t': out += "&#9;"; break;
            default: out += c;
        }
    }
    return out;
}

}  // namespace lumora
