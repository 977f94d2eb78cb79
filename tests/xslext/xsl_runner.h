// Runs XSL transforms in the tests the way a host of the extension functions must: writing
// files, creating folders and network access forbidden, no external entities or DTDs loaded.
#pragma once

#include <libxslt/xsltInternals.h>

#include <functional>
#include <string>

namespace lumora::test {

struct TransformOutcome {
    bool ok = false;
    std::string output;  // the serialised result, byte for byte
    std::string errors;  // every message libxml2 and libxslt reported
};

// Transforms xml by stylesheet; prepare (when given) sees the transform context first.
TransformOutcome RunTransform(const std::string& stylesheet, const std::string& xml,
                              const std::function<void(xsltTransformContextPtr)>& prepare = {});

// A text-output stylesheet whose one template writes "[" + value-of(select) + "]"; the
// extension functions are bound to the prefix x under namespaceUri.
std::string ValueOfStylesheet(const std::string& select, const std::string& namespaceUri,
                              const std::string& encoding = "UTF-8");

}  // namespace lumora::test
