// XML documents over libxml2: built element by element and written in the encoding a format
// names (windows-1251 for the suite's documents), or read from outside text without DTDs,
// external entities or network access. Texts inside the program are UTF-8.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

struct _xmlDoc;
struct _xmlNode;

namespace lumora::platform {

// A document that cannot be read (not well-formed, too large, empty); the message names the
// line and the parser's reason.
class XmlError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class XmlDocument;

// An element of a document; valid while its document lives. A default element is null.
class XmlElement {
public:
    XmlElement() = default;
    explicit XmlElement(_xmlNode* node) : node_(node) {}
    bool IsNull() const { return node_ == nullptr; }
    explicit operator bool() const { return node_ != nullptr; }

    std::string Name() const;
    // Appends a child element (with its text).
    XmlElement Add(std::string_view name);
    XmlElement Add(std::string_view name, std::string_view text);
    // The first child element of that name; appended (empty) when there is none.
    XmlElement Child(std::string_view name);
    // The first child element of that name, or a null element.
    XmlElement Find(std::string_view name) const;
    // The child elements in document order (of one name when given).
    std::vector<XmlElement> Elements(std::string_view name = {}) const;
    // The element's text content replaced by the text.
    void SetText(std::string_view text);
    // The concatenated text of the element and its descendants.
    std::string Text() const;
    void SetAttribute(std::string_view name, std::string_view value);
    std::optional<std::string> Attribute(std::string_view name) const;
    // Appends a deep copy of an element of another document (or of this one).
    XmlElement AppendCopy(const XmlElement& element);
    // The line of the element's start tag in the text it was read from (0 when unknown).
    int Line() const;

    _xmlNode* Raw() const { return node_; }

private:
    _xmlNode* node_ = nullptr;
};

struct XmlReadOptions {
    // The bytes' encoding, overriding the declaration (a text already converted to UTF-8 that
    // still declares the encoding of its file); empty: the declaration decides, else UTF-8.
    std::string Encoding;
    std::size_t MaxBytes = 64u << 20;
};

class XmlDocument {
public:
    // A new document with the root element, version "1.0", standalone "yes".
    static XmlDocument Create(std::string_view rootName);
    // Parses a text; throws XmlError.
    static XmlDocument Parse(std::string_view bytes, const XmlReadOptions& options = {});

    XmlDocument(XmlDocument&&) noexcept = default;
    XmlDocument& operator=(XmlDocument&&) noexcept = default;
    ~XmlDocument();

    XmlElement Root() const;
    // The document written with its declaration in the encoding (characters the encoding lacks
    // become character references), elements on lines of their own when indented. Throws
    // XmlError when the encoding is unknown.
    std::string Serialize(std::string_view encoding = "windows-1251", bool indent = true) const;
    // The encoding the document's declaration gave when it was read (empty when none).
    std::string DeclaredEncoding() const;

    _xmlDoc* Raw() const { return doc_.get(); }

private:
    struct Free {
        void operator()(_xmlDoc* doc) const;
    };
    explicit XmlDocument(_xmlDoc* doc) : doc_(doc) {}
    std::unique_ptr<_xmlDoc, Free> doc_;
};

}  // namespace lumora::platform
