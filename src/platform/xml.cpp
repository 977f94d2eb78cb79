/*
 * Wraps a libxml2 tree in two classes: XmlDocument owns the tree and frees it, while XmlElement is
 * a bare pointer into it that frees nothing. Documents come from Create or Parse, are walked and
 * changed through the handles that Root, Find and Add return, and leave through Serialize. Reading
 * through a null handle gives an empty result, so lookups can be chained; the methods that change
 * the tree need a real element.
 */
#include "platform/xml.h"

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlsave.h>

#include <cstring>
#include <memory>

namespace lumora::platform {

namespace {

// The pointer is valid as long as the string is. Callers holding a string_view copy it to a named
// string first, since libxml2 expects a terminating zero that a view need not have.
const xmlChar* X(const std::string& text) { return reinterpret_cast<const xmlChar*>(text.c_str()); }

std::string FromXml(const xmlChar* text) { return text ? std::string(reinterpret_cast<const char*>(text)) : std::string(); }

// Strings that libxml2 allocates must go back through its own xmlFree, not through delete.
struct XmlFree {
    void operator()(xmlChar* p) const { xmlFree(p); }
};

struct ContextFree {
    void operator()(xmlParserCtxtPtr c) const { xmlFreeParserCtxt(c); }
};

bool IsElement(const xmlNode* node, std::string_view name) {
    if (node->type != XML_ELEMENT_NODE) return false;
    if (name.empty()) return true;
    const char* own = reinterpret_cast<const char*>(node->name);
    // Lengths are compared first because the view may lack a terminator; "row" therefore does not
    // match "rows". The node's name holds no namespace prefix, so elements match whatever their
    // namespace.
    return std::strlen(own) == name.size() && std::memcmp(own, name.data(), name.size()) == 0;
}

void AddText(xmlNodePtr node, std::string_view text) {
    if (text.empty()) return;
    // A text node takes the characters literally, so "a & b" needs no escaping by the caller; it
    // is escaped on writing. The content argument of xmlNewChild would treat the ampersand as the
    // start of an entity reference, which is why Add passes null there.
    xmlNodePtr t = xmlNewDocTextLen(node->doc, reinterpret_cast<const xmlChar*>(text.data()), static_cast<int>(text.size()));
    xmlAddChild(node, t);
}

}  // namespace

std::string XmlElement::Name() const { return node_ ? FromXml(node_->name) : std::string(); }

XmlElement XmlElement::Add(std::string_view name) {
    const std::string n(name);
    // With a null namespace argument the child inherits the namespace of its parent.
    return XmlElement(xmlNewChild(node_, nullptr, X(n), nullptr));
}

XmlElement XmlElement::Add(std::string_view name, std::string_view text) {
    XmlElement child = Add(name);
    AddText(child.node_, text);
    return child;
}

XmlElement XmlElement::Child(std::string_view name) {
    if (XmlElement found = Find(name)) return found;
    return Add(name);
}

XmlElement XmlElement::Find(std::string_view name) const {
    if (!node_) return XmlElement();
    for (xmlNodePtr n = node_->children; n; n = n->next)
        if (IsElement(n, name)) return XmlElement(n);
    return XmlElement();
}

std::vector<XmlElement> XmlElement::Elements(std::string_view name) const {
    std::vector<XmlElement> out;
    if (!node_) return out;
    for (xmlNodePtr n = node_->children; n; n = n->next)
        if (IsElement(n, name)) out.emplace_back(n);
    return out;
}

void XmlElement::SetText(std::string_view text) {
    xmlNodePtr child = node_->children;
    while (child) {
        // The sibling is read before the node is freed, and the node is unlinked first because
        // xmlFreeNode does not detach it. Child elements go as well as text, so handles to them
        // are invalid afterwards.
        xmlNodePtr next = child->next;
        xmlUnlinkNode(child);
        xmlFreeNode(child);
        child = next;
    }
    AddText(node_, text);
}

std::string XmlElement::Text() const {
    if (!node_) return {};
    std::unique_ptr<xmlChar, XmlFree> content(xmlNodeGetContent(node_));
    return FromXml(content.get());
}

void XmlElement::SetAttribute(std::string_view name, std::string_view value) {
    const std::string n(name), v(value);
    xmlSetProp(node_, X(n), X(v));
}

std::optional<std::string> XmlElement::Attribute(std::string_view name) const {
    if (!node_) return std::nullopt;
    const std::string n(name);
    // Keeps a missing attribute (nothing) apart from an empty one (an empty string).
    if (!xmlHasProp(node_, X(n))) return std::nullopt;
    std::unique_ptr<xmlChar, XmlFree> value(xmlGetProp(node_, X(n)));
    return FromXml(value.get());
}

XmlElement XmlElement::AppendCopy(const XmlElement& element) {
    // The copy is made for the target's document, so it does not depend on the source document's
    // lifetime; the 1 asks for attributes and descendants too.
    xmlNodePtr copy = xmlDocCopyNode(element.node_, node_->doc, 1);
    if (!copy) throw XmlError("the XML element could not be copied");
    return XmlElement(xmlAddChild(node_, copy));
}

int XmlElement::Line() const { return node_ ? static_cast<int>(xmlGetLineNo(node_)) : 0; }

void XmlDocument::Free::operator()(_xmlDoc* doc) const { xmlFreeDoc(doc); }

XmlDocument::~XmlDocument() = default;

XmlDocument XmlDocument::Create(std::string_view rootName) {
    xmlDocPtr doc = xmlNewDoc(reinterpret_cast<const xmlChar*>("1.0"));
    doc->standalone = 1;
    const std::string name(rootName);
    xmlDocSetRootElement(doc, xmlNewDocNode(doc, nullptr, X(name), nullptr));
    return XmlDocument(doc);
}

XmlDocument XmlDocument::Parse(std::string_view bytes, const XmlReadOptions& options) {
    // Checked before the size is narrowed to int below; the default limit of 67,108,864 bytes
    // fits.
    if (bytes.size() > options.MaxBytes)
        throw XmlError("the XML text is larger than " + std::to_string(options.MaxBytes) + " bytes");
    std::unique_ptr<xmlParserCtxt, ContextFree> context(xmlNewParserCtxt());
    if (!context) throw XmlError("out of memory");
    // No DTD, no entity substitution, no network: only the text itself is read.
    const int flags = XML_PARSE_NONET | XML_PARSE_NOBLANKS | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_BIG_LINES;
    xmlDocPtr doc = xmlCtxtReadMemory(context.get(), bytes.data(), static_cast<int>(bytes.size()), nullptr,
                                      options.Encoding.empty() ? nullptr : options.Encoding.c_str(), flags);
    // The tree is still a raw pointer here, so each failing path frees it before throwing. The
    // error belongs to the context, which therefore has to outlive the building of the message.
    if (!doc || !context->wellFormed) {
        if (doc) xmlFreeDoc(doc);
        const xmlError* error = xmlCtxtGetLastError(context.get());
        // Parser messages end in a line break, which is trimmed so that the reason fits on one
        // line.
        std::string reason = error && error->message ? error->message : "not well-formed";
        while (!reason.empty() && (reason.back() == '\n' || reason.back() == '\r')) reason.pop_back();
        const int line = error ? error->line : 0;
        throw XmlError("line " + std::to_string(line) + ": " + reason);
    }
    if (!xmlDocGetRootElement(doc)) {
        xmlFreeDoc(doc);
        throw XmlError("the XML text has no document element");
    }
    return XmlDocument(doc);
}

XmlElement XmlDocument::Root() const { return XmlElement(xmlDocGetRootElement(doc_.get())); }

std::string XmlDocument::Serialize(std::string_view encoding, bool indent) const {
    xmlChar* text = nullptr;
    int size = 0;
    const std::string enc(encoding);
    xmlDocDumpFormatMemoryEnc(doc_.get(), &text, &size, enc.c_str(), indent ? 1 : 0);
    if (!text) throw XmlError("the XML document could not be written in " + enc);
    // Built from the size, not up to the first zero byte, because an encoding such as UTF-16 puts
    // zero bytes inside the text.
    std::string out(reinterpret_cast<const char*>(text), static_cast<std::size_t>(size));
    xmlFree(text);
    return out;
}

std::string XmlDocument::DeclaredEncoding() const { return FromXml(doc_->encoding); }

}  // namespace lumora::platform
