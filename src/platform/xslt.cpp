#include "platform/xslt.h"

#include <libxml/parser.h>
#include <libxml/xmlerror.h>
#include <libxslt/security.h>
#include <libxslt/transform.h>
#include <libxslt/xsltInternals.h>
#include <libxslt/xsltutils.h>

#include <cstdarg>
#include <cstdio>

#include "platform/file_io.h"

namespace lumora::platform {

namespace {

void Collect(void* context, const char* message, ...) {
    char buf[2048];
    va_list args;
    va_start(args, message);
    std::vsnprintf(buf, sizeof buf, message, args);
    va_end(args);
    static_cast<std::string*>(context)->append(buf);
}

struct Transform {
    std::string errors;
    xsltStylesheetPtr style = nullptr;
    xsltTransformContextPtr context = nullptr;
    xmlDocPtr result = nullptr;
    xsltSecurityPrefsPtr prefs = nullptr;
    ~Transform() {
        if (result) xmlFreeDoc(result);
        if (context) xsltFreeTransformContext(context);
        if (style) xsltFreeStylesheet(style);
        if (prefs) xsltFreeSecurityPrefs(prefs);
        xmlSetGenericErrorFunc(nullptr, nullptr);
        xsltSetGenericErrorFunc(nullptr, nullptr);
    }
    [[noreturn]] void Fail(const std::string& what) const {
        std::string reason = errors;
        while (!reason.empty() && (reason.back() == '\n' || reason.back() == '\r')) reason.pop_back();
        throw XmlError(what + (reason.empty() ? std::string() : ": " + reason));
    }
};

}  // namespace

XslOutput TransformXml(const XmlDocument& document, const std::filesystem::path& stylesheet,
                       const std::string& defaultEncoding) {
    Transform t;
    xmlSetGenericErrorFunc(&t.errors, Collect);
    xsltSetGenericErrorFunc(&t.errors, Collect);
    std::string text;
    try {
        text = ReadFileBytes(stylesheet);
    } catch (const FileError& error) {
        throw XmlError(error.what());
    }
    xmlDocPtr styleDoc = xmlReadMemory(text.data(), static_cast<int>(text.size()), stylesheet.c_str(), nullptr,
                                       XML_PARSE_NONET);
    if (!styleDoc) t.Fail("the stylesheet " + stylesheet.string() + " cannot be read");
    t.style = xsltParseStylesheetDoc(styleDoc);
    if (!t.style) {
        xmlFreeDoc(styleDoc);
        t.Fail("the stylesheet " + stylesheet.string() + " cannot be compiled");
    }
    if (!t.style->encoding) t.style->encoding = xmlStrdup(reinterpret_cast<const xmlChar*>(defaultEncoding.c_str()));
    t.prefs = xsltNewSecurityPrefs();
    for (const xsltSecurityOption option : {XSLT_SECPREF_WRITE_FILE, XSLT_SECPREF_CREATE_DIRECTORY,
                                            XSLT_SECPREF_READ_NETWORK, XSLT_SECPREF_WRITE_NETWORK})
        xsltSetSecurityPrefs(t.prefs, option, xsltSecurityForbid);
    t.context = xsltNewTransformContext(t.style, document.Raw());
    if (!t.context) t.Fail("out of memory");
    xsltSetCtxtSecurityPrefs(t.prefs, t.context);
    xsltSetTransformErrorFunc(t.context, &t.errors, Collect);
    t.result = xsltApplyStylesheetUser(t.style, document.Raw(), nullptr, nullptr, nullptr, t.context);
    if (!t.result || t.context->state == XSLT_STATE_ERROR || t.context->state == XSLT_STATE_STOPPED)
        t.Fail("the transformation failed");
    xmlChar* bytes = nullptr;
    int length = 0;
    if (xsltSaveResultToString(&bytes, &length, t.result, t.style) != 0) t.Fail("the result cannot be written");
    XslOutput out;
    if (bytes) out.Bytes.assign(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(length));
    xmlFree(bytes);
    out.Encoding = reinterpret_cast<const char*>(t.style->encoding);
    return out;
}

}  // namespace lumora::platform
