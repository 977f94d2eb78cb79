// The exports of libPellarix.so. No exception crosses the C boundary.
#include "xslext/pellarix_api.h"
#include "xslext/xsl_extensions.h"

// extern "C" keeps the names unmangled for callers that look them up, and the visibility attribute
// exports them even in a build that hides symbols by default.
#define PELLARIX_EXPORT extern "C" __attribute__((visibility("default")))

PELLARIX_EXPORT int Pellarix_RegisterExtensions(const char* namespaceUri) {
    // Checked first because building a std::string from a null pointer is undefined.
    if (namespaceUri == nullptr) return 0;
    try {
        return lumora::pellarix::RegisterXslExtensions(std::string(namespaceUri)) ? 1 : 0;
    } catch (...) {
        return 0;
    }
}

PELLARIX_EXPORT void Pellarix_UnregisterExtensions(const char* namespaceUri) {
    if (namespaceUri == nullptr) return;
    // The string is built inside the try, since its allocation may throw too.
    try {
        lumora::pellarix::UnregisterXslExtensions(std::string(namespaceUri));
    } catch (...) {
        // Nothing is left half-registered by an unregistration that could not allocate.
    }
}

PELLARIX_EXPORT int Pellarix_RegisterTransformExtensions(void* transformContext, const char* namespaceUri) {
    if (transformContext == nullptr || namespaceUri == nullptr) return 0;
    try {
        // The void pointer is cast without a check, so the caller must pass a live transform
        // context. The extra argument selects the overload for a single transform.
        return lumora::pellarix::RegisterXslExtensions(static_cast<xsltTransformContextPtr>(transformContext),
                                                       std::string(namespaceUri))
                   ? 1
                   : 0;
    } catch (...) {
        return 0;
    }
}
