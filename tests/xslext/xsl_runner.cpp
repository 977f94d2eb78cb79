// Runs XSL transforms in the tests with the host's safety settings.
#include "xslext/xsl_runner.h"

#include <libxml/parser.h>
#include <libxml/xmlerror.h>
#include <libxslt/security.h>
#include <libxslt/transform.h>
#include <libxslt/xsltutils.h>

#include <cstdarg>
#include <cstdio>
#include <memory>

namespace lumora::test {
namespace {

// Matches the printf-style callback libxml2 and libxslt expect, with context pointing at the
// string to extend. One call's text is cut at 4095 characters; pieces are appended as they come,
// with no separator.
void Collect(void* context, const char* message, ...) {
    char buf[4096];
    va_list args;
    va_start(args, message);
    std::vsnprintf(buf, sizeof buf, message, args);
    va_end(args);
    static_cast<std::string*>(context)->append(buf);
}

// Frees whatever a run had created when it returned, at any exit. The context points into the
// stylesheet, input document and preferences, so it goes before them.
struct Cleanup {
    xmlDocPtr styleDoc = nullptr;
    xsltStylesheetPtr style = nullptr;
    xmlDocPtr doc = nullptr;
    xsltTransformContextPtr context = nullptr;
    xmlDocPtr result = nullptr;
    xsltSecurityPrefsPtr prefs = nullptr;
    ~Cleanup() {
        if (result != nullptr) xmlFreeDoc(result);
        if (context != nullptr) xsltFreeTransformContext(context);
        if (doc != nullptr) xmlFreeDoc(doc);
        // A parsed stylesheet owns its document, so styleDoc is freed directly only when parsing
        // gave no stylesheet; doing both would free it twice.
        if (style != nullptr) xsltFreeStylesheet(style);
        else if (styleDoc != nullptr) xmlFreeDoc(styleDoc);
        if (prefs != nullptr) xsltFreeSecurityPrefs(prefs);
        // Puts the default handlers back, as the installed ones point at a string that belongs to
        // one run.
        xmlSetGenericErrorFunc(nullptr, nullptr);
        xsltSetGenericErrorFunc(nullptr, nullptr);
    }
};

constexpr int kParseOptions = XML_PARSE_NONET;

}  // namespace

TransformOutcome RunTransform(const std::string& stylesheet, const std::string& xml,
                              const std::function<void(xsltTransformContextPtr)>& prepare) {
    TransformOutcome out;
    Cleanup c;
    // These handlers are shared library state, so runs must not overlap.
    xmlSetGenericErrorFunc(&out.errors, Collect);
    xsltSetGenericErrorFunc(&out.errors, Collect);
    c.styleDoc = xmlReadMemory(stylesheet.data(), static_cast<int>(stylesheet.size()), "style.xsl", nullptr, kParseOptions);
    if (c.styleDoc == nullptr) return out;
    c.style = xsltParseStylesheetDoc(c.styleDoc);
    if (c.style == nullptr) return out;
    c.doc = xmlReadMemory(xml.data(), static_cast<int>(xml.size()), "input.xml", nullptr, kParseOptions);
    if (c.doc == nullptr) return out;
    c.prefs = xsltNewSecurityPrefs();
    for (const xsltSecurityOption option : {XSLT_SECPREF_WRITE_FILE, XSLT_SECPREF_CREATE_DIRECTORY,
                                            XSLT_SECPREF_READ_NETWORK, XSLT_SECPREF_WRITE_NETWORK}) {
        xsltSetSecurityPrefs(c.prefs, option, xsltSecurityForbid);
    }
    c.context = xsltNewTransformContext(c.style, c.doc);
    if (c.context == nullptr) return out;
    // Must come before the transform, which consults these preferences whenever it is about to
    // write or use the network.
    xsltSetCtxtSecurityPrefs(c.prefs, c.context);
    xsltSetTransformErrorFunc(c.context, &out.errors, Collect);
    if (prepare) prepare(c.context);
    // Passing our own context makes the preferences and whatever prepare registered apply.
    c.result = xsltApplyStylesheetUser(c.style, c.doc, nullptr, nullptr, nullptr, c.context);
    // A result tree can exist even after a failure, for instance when xsl:message terminates the
    // transform, so the state is checked too.
    if (c.result == nullptr || c.context->state == XSLT_STATE_ERROR || c.context->state == XSLT_STATE_STOPPED) {
        return out;
    }
    xmlChar* text = nullptr;
    int length = 0;
    if (xsltSaveResultToString(&text, &length, c.result, c.style) != 0) return out;
    // An empty result leaves text null and still counts as ok. Using length keeps zero bytes, as
    // in UTF-16 output.
    if (text != nullptr) out.output.assign(reinterpret_cast<const char*>(text), static_cast<size_t>(length));
    xmlFree(text);
    out.ok = true;
    return out;
}

std::string ValueOfStylesheet(const std::string& select, const std::string& namespaceUri,
                              const std::string& encoding) {
    // select is pasted in unescaped, so it must already be valid inside a double-quoted attribute:
    // 1+1 gives [2], while a less-than sign must be written as an entity. The brackets make an
    // empty value show as [].
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\" xmlns:x=\"" +
           namespaceUri + "\">\n<xsl:output method=\"text\" encoding=\"" + encoding +
           "\"/>\n<xsl:template match=\"/\">[<xsl:value-of select=\"" + select +
           "\"/>]</xsl:template>\n</xsl:stylesheet>\n";
}

}  // namespace lumora::test
