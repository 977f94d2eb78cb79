#include "platform/xslt.h"

#include <libxml/parser.h>
#include <libxml/uri.h>
#include <libxml/xmlerror.h>
#include <libxslt/documents.h>
#include <libxslt/security.h>
#include <libxslt/transform.h>
#include <libxslt/xsltInternals.h>
#include <libxslt/xsltutils.h>

#include <strings.h>

#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/file_io.h"

namespace lumora::platform {

namespace {

// What a stylesheet and the documents it reaches are parsed with: no network, no DTD, no
// external entity (an imported stylesheet's SYSTEM "file:..." entity is never read in).
constexpr int kStyleParseOptions = XML_PARSE_NONET | XML_PARSE_NOCDATA;
constexpr std::size_t kMaxStyleBytes = std::size_t{64} << 20;

// Reports a refusal while a stylesheet is compiled (no transformation yet) or while it runs;
// a refusal at run time stops the transformation, so that the export fails instead of going on
// with an empty node-set.
void Refuse(xsltTransformContextPtr transform, const std::string& message) {
    xsltTransformError(transform, nullptr, nullptr, "%s\n", message.c_str());
    if (transform) transform->state = XSLT_STATE_STOPPED;
}

// The stylesheets an xsl:import or xsl:include of the stylesheet being compiled (on this thread)
// asked for and did not get, each with why: the compile's failure names them.
thread_local std::vector<std::string>* g_refusedImports = nullptr;

void RefuseImport(const std::string& name, const std::string& why) {
    if (g_refusedImports) g_refusedImports->push_back("the imported stylesheet " + name + " is refused: " + why);
}

int RefuseNetwork(xsltSecurityPrefsPtr, xsltTransformContextPtr transform, const char* value) {
    const std::string name = value ? value : "?";
    Refuse(transform, "the stylesheet asks for " + name + ": network access is refused");
    if (!transform) RefuseImport(name, "network access is refused");
    return 0;
}

// The local file a URI names: a plain path or a "file:" URI of this host; nothing for any other
// scheme or host.
std::optional<std::string> LocalPathOf(const char* uri) {
    xmlURIPtr parsed = xmlParseURI(uri);
    if (!parsed) return std::nullopt;
    std::optional<std::string> path;
    const bool localHost = !parsed->server || !*parsed->server || ::strcasecmp(parsed->server, "localhost") == 0;
    if (!parsed->scheme && !parsed->server) {
        path = uri;
        if (!IsRegularFile(*path)) {
            if (char* unescaped = xmlURIUnescapeString(uri, 0, nullptr)) {
                if (IsRegularFile(unescaped)) path = unescaped;
                xmlFree(unescaped);
            }
        }
    } else if (parsed->scheme && ::strcasecmp(parsed->scheme, "file") == 0 && localHost && parsed->path) {
        path = parsed->path;
    }
    xmlFreeURI(parsed);
    return path;
}

// The loader of every document a stylesheet reaches (xsl:import, xsl:include, document()):
// local regular files only (a FIFO or a device would block the export), parsed like the
// stylesheet itself whatever options the caller passes.
xmlDocPtr LoadLocalDocument(const xmlChar* uri, xmlDictPtr dict, int, void* context, xsltLoadType type) {
    auto* transform = type == XSLT_LOAD_DOCUMENT ? static_cast<xsltTransformContextPtr>(context) : nullptr;
    const std::string name = uri ? reinterpret_cast<const char*>(uri) : "";
    const auto refuse = [&](const std::string& message, const std::string& why) {
        Refuse(transform, message);
        if (type != XSLT_LOAD_DOCUMENT) RefuseImport(name, why);
    };
    const auto path = LocalPathOf(name.c_str());
    if (!path) {
        refuse("the stylesheet asks for " + name + ": only local files are read, network access is refused",
               "only local files are read, network access is refused");
        return nullptr;
    }
    std::string bytes;
    try {
        if (const auto stamp = StatFile(*path); stamp && static_cast<std::size_t>(stamp->size) > kMaxStyleBytes)
            throw FileError(*path + ": the file is larger than " + std::to_string(kMaxStyleBytes >> 20) + " MB");
        bytes = ReadFileBytes(*path);
    } catch (const FileError& error) {
        refuse(error.what(), error.what());
        return nullptr;
    }
    xmlParserCtxtPtr parser = xmlNewParserCtxt();
    if (!parser) return nullptr;
    // The documents of one stylesheet share its dictionary, as libxslt expects.
    if (dict) {
        if (parser->dict) xmlDictFree(parser->dict);
        parser->dict = dict;
        xmlDictReference(dict);
    }
    xmlDocPtr doc = xmlCtxtReadMemory(parser, bytes.data(), static_cast<int>(bytes.size()), name.c_str(), nullptr,
                                      kStyleParseOptions);
    xmlFreeParserCtxt(parser);
    if (!doc) refuse(name + " cannot be read", "it is no XML document that can be read");
    return doc;
}

// Stylesheets are compiled under the process-wide preferences and loader, transformations under
// their own preferences; both forbid the same from the start.
void ForbidWritesAndNetwork(xsltSecurityPrefsPtr prefs) {
    for (const xsltSecurityOption option : {XSLT_SECPREF_WRITE_FILE, XSLT_SECPREF_CREATE_DIRECTORY, XSLT_SECPREF_WRITE_NETWORK})
        xsltSetSecurityPrefs(prefs, option, xsltSecurityForbid);
    xsltSetSecurityPrefs(prefs, XSLT_SECPREF_READ_NETWORK, RefuseNetwork);
}

void InstallStylesheetSecurity() {
    static std::once_flag once;
    std::call_once(once, [] {
        xsltSecurityPrefsPtr defaults = xsltNewSecurityPrefs();
        ForbidWritesAndNetwork(defaults);
        xsltSetDefaultSecurityPrefs(defaults);
        xsltSetLoaderFunc(LoadLocalDocument);
    });
}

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
    InstallStylesheetSecurity();
    const std::string name = stylesheet.string();
    xmlDocPtr styleDoc = xmlReadMemory(text.data(), static_cast<int>(text.size()), stylesheet.c_str(), nullptr,
                                       kStyleParseOptions);
    if (!styleDoc) t.Fail("the stylesheet " + name + " cannot be read");
    std::vector<std::string> refusedImports;
    g_refusedImports = &refusedImports;
    t.style = xsltParseStylesheetDoc(styleDoc);
    g_refusedImports = nullptr;
    if (!t.style) {
        xmlFreeDoc(styleDoc);
        if (!refusedImports.empty()) {
            std::string why;
            for (const std::string& refusal : refusedImports) why += (why.empty() ? "" : "; ") + refusal;
            throw XmlError("the stylesheet " + name + " cannot be compiled: " + why);
        }
        t.Fail("the stylesheet " + name + " cannot be compiled");
    }
    if (!t.style->encoding) t.style->encoding = xmlStrdup(reinterpret_cast<const xmlChar*>(defaultEncoding.c_str()));
    t.prefs = xsltNewSecurityPrefs();
    ForbidWritesAndNetwork(t.prefs);
    t.context = xsltNewTransformContext(t.style, document.Raw());
    if (!t.context) t.Fail("out of memory");
    xsltSetCtxtSecurityPrefs(t.prefs, t.context);
    xsltSetCtxtParseOptions(t.context, kStyleParseOptions);
    xsltSetTransformErrorFunc(t.context, &t.errors, Collect);
    t.result = xsltApplyStylesheetUser(t.style, document.Raw(), nullptr, nullptr, nullptr, t.context);
    if (!t.result || t.context->state == XSLT_STATE_ERROR || t.context->state == XSLT_STATE_STOPPED)
        t.Fail("the transformation by the stylesheet " + name + " failed");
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
