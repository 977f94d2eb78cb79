// DOM helpers of the XSL extension functions over libxml2: the node behind an argument,
// the node list of an argument, a node's value, and a document read from a text.
#pragma once

#include <libxml/tree.h>
#include <libxml/xpath.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lumora::pellarix {

struct XmlDocFree {
    void operator()(xmlDocPtr doc) const { xmlFreeDoc(doc); }
};
using XmlDocument = std::unique_ptr<xmlDoc, XmlDocFree>;

// The node an item of a node set stands for: a document gives its document element (nullptr
// when it has none), a result tree fragment and every other node give themselves. Throws
// "Object is not a node or a document" for an item that is neither (a namespace node).
xmlNodePtr AsNode(xmlNodePtr item);

// The nodes of a node-set or result-tree value; throws "Object is not a nodes or a node" for
// a text, number or boolean.
std::vector<xmlNodePtr> AsNodeList(xmlXPathObjectPtr value);

// The value of a node: the text of an attribute or a text node, else the text of the node's
// first child when that child is a text node, else the empty text. Throws
// 'Node "" not found.' when the item stands for no node.
std::string NodeValue(xmlNodePtr item);

// The whole text content of a node (any kind of XPath node).
std::string NodeText(xmlNodePtr node);

// The node name a DOM gives: qualified element and attribute names, "#text", "#comment" ...
std::string DomNodeName(xmlNodePtr node);

// A document parsed from a text, without network access, external entities or a DTD; the
// first DOCTYPE declaration is removed first. Throws "Error loading XML file ..." on failure.
XmlDocument LoadXmlFromText(std::string_view text);

}  // namespace lumora::pellarix
