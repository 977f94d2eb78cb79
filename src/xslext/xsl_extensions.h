// The XSL extension functions of the Pellarix library, offered to libxslt stylesheets under a
// namespace the caller chooses (as the host of the original gave the object for a namespace).
#pragma once

#include <libxslt/xsltInternals.h>

#include <string>
#include <vector>

namespace lumora::pellarix {

// The names of the extension functions, in the order of the original interface.
std::vector<std::string> ExtensionFunctionNames();

// Makes the functions known to every later transform under namespaceUri. False when the URI is
// empty or libxslt refuses a function.
bool RegisterXslExtensions(const std::string& namespaceUri);
// Withdraws what RegisterXslExtensions made known under namespaceUri.
void UnregisterXslExtensions(const std::string& namespaceUri);
// Makes the functions known to one transform only.
bool RegisterXslExtensions(xsltTransformContextPtr context, const std::string& namespaceUri);

}  // namespace lumora::pellarix
