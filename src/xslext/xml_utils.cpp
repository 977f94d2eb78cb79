// DOM helpers of the XSL extension functions.
#include "xslext/xml_utils.h"

#include <libxml/parser.h>
#include <libxml/xmlerror.h>
#include <libxslt/xsltInternals.h>

#include <climits>

#include "xslext/number_text.h"
#include "xslext/text_utils.h"

namespace lumora::pellarix {
namespace {

std::string FromXmlChar(const xmlChar* text) { return text != nullptr ? reinterpret_cast<const char*>(text) : ""; }

// Takes ownership of a buffer that libxml2 allocated: the text is copied out, then the buffer is
// freed. A pointer into the tree, such as a node's content, must go through FromXmlChar instead,
// or the tree would lose memory it still owns.
std::string TakeXmlChar(xmlChar* text) {
    std::string out = FromXmlChar(text);
    xmlFree(text);
    return out;
}

// Removes the first "<!DOCTYPE ...>" (compared without regard to case), so that a document
// naming a DTD is read without it.
std::string WithoutDoctype(std::string_view text) {
    // ExtractBetween returns the inner part in its own letter case, so the rebuilt declaration is
    // as long as the one in the text. '<!doctype a><a/>' gives '<!DOCTYPE a>', found at 0 and
    // erased as 12 bytes. Without a declaration the search is for '<!DOCTYPE>' and finds nothing.
    const std::string declaration = "<!DOCTYPE" + ExtractBetween(text, "<!DOCTYPE", ">") + ">";
    // Upper-casing changes only Latin letters and keeps byte positions, so the offset found here
    // also fits the unchanged text.
    const size_t at = UpperCaseAscii(text).find(UpperCaseAscii(declaration));
    std::string out(text);
    if (at != std::string::npos) out.erase(at, declaration.size());
    return out;
}

std::string ParseErrorReason() {
    // Holds the reason of the latest parse only because LoadXmlFromText resets the last error just
    // before parsing.
    const xmlError* err = xmlGetLastError();
    if (err == nullptr || err->message == nullptr) return "unknown error";
    std::string reason = TrimControl(err->message);
    if (err->line > 0) reason += " (line " + std::to_string(err->line) + ")";
    return reason;
}

}  // namespace

xmlNodePtr AsNode(xmlNodePtr item) {
    if (item == nullptr || item->type == XML_NAMESPACE_DECL) throw ExtensionError("Object is not a node or a document");
    if (item->type == XML_DOCUMENT_NODE || item->type == XML_HTML_DOCUMENT_NODE) {
        // A result tree fragment is a document node too and must be told apart first: it may hold
        // nothing but text, for which the root element lookup gives nullptr.
        if (XSLT_IS_RES_TREE_FRAG(item)) return item;
        return xmlDocGetRootElement(reinterpret_cast<xmlDocPtr>(item));
    }
    return item;
}

std::vector<xmlNodePtr> AsNodeList(xmlXPathObjectPtr value) {
    if (value == nullptr || (value->type != XPATH_NODESET && value->type != XPATH_XSLT_TREE)) {
        throw ExtensionError("Object is not a nodes or a node");
    }
    std::vector<xmlNodePtr> nodes;
    if (value->nodesetval != nullptr) {
        // Copies pointers, not nodes, so the list must not outlive the trees it points into.
        nodes.assign(value->nodesetval->nodeTab, value->nodesetval->nodeTab + value->nodesetval->nodeNr);
    }
    return nodes;
}

std::string NodeValue(xmlNodePtr item) {
    const xmlNodePtr node = AsNode(item);
    if (node == nullptr) throw ExtensionError("Node \"\" not found.");
    if (node->type == XML_ATTRIBUTE_NODE || node->type == XML_TEXT_NODE) return TakeXmlChar(xmlNodeGetContent(node));
    // Only the first child counts: '<a>x<b/>y</a>' gives 'x', '<a><b/>y</a>' gives the empty text.
    const xmlNodePtr first = node->children;
    if (first != nullptr && first->type == XML_TEXT_NODE) return FromXmlChar(first->content);
    return {};
}

std::string NodeText(xmlNodePtr node) { return TakeXmlChar(xmlXPathCastNodeToString(node)); }

std::string DomNodeName(xmlNodePtr node) {
    switch (node->type) {
        case XML_ELEMENT_NODE:
        case XML_ATTRIBUTE_NODE: {
            std::string name;
            // The ns field is read for elements and attributes only; a document is a different
            // struct with no such field in that place.
            if (node->ns != nullptr && node->ns->prefix != nullptr) name = FromXmlChar(node->ns->prefix) + ":";
            return name + FromXmlChar(node->name);
        }
        case XML_TEXT_NODE: return "#text";
        case XML_CDATA_SECTION_NODE: return "#cdata-section";
        case XML_COMMENT_NODE: return "#comment";
        case XML_DOCUMENT_NODE:
        case XML_HTML_DOCUMENT_NODE: return "#document";
        case XML_DOCUMENT_FRAG_NODE: return "#document-fragment";
        default: return FromXmlChar(node->name);
    }
}

XmlDocument LoadXmlFromText(std::string_view text) {
    std::string failure;
    XmlDocument doc;
    if (TrimControl(text).empty()) {
        failure = "XML is empty.";
    } else {
        const std::string body = WithoutDoctype(text);
        // xmlReadMemory takes the size as an int, so a larger text has to be turned away before
        // the cast.
        if (body.size() > static_cast<size_t>(INT_MAX)) {
            failure = "Error parsing XML. document too large";
        } else {
            xmlResetLastError();
            doc.reset(xmlReadMemory(body.data(), static_cast<int>(body.size()), nullptr, nullptr,
                                    XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING));
            const std::string reason = doc ? std::string() : ParseErrorReason();
            if (!doc) failure = "Error parsing XML. " + reason;
        }
    }
    if (!failure.empty()) throw ExtensionError("Error loading XML file \"" + failure + "\". ");
    return doc;
}

}  // namespace lumora::pellarix
