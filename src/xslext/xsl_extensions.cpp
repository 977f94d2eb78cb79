// The XSL extension functions: argument readers over XPath values and the 26 functions.
// A failing function reports its text as a transform error and ends the XPath evaluation,
// so the transform fails with that text instead of going on with a wrong value.
#include "xslext/xsl_extensions.h"

#include <libxml/xpathInternals.h>
#include <libxslt/extensions.h>
#include <libxslt/xsltutils.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <utility>

#include "xslext/number_format.h"
#include "xslext/number_text.h"
#include "xslext/text_utils.h"
#include "xslext/xml_utils.h"

namespace lumora::pellarix {
namespace {

struct XPathObjectFree {
    void operator()(xmlXPathObjectPtr o) const { xmlXPathFreeObject(o); }
};
using Value = std::unique_ptr<xmlXPathObject, XPathObjectFree>;
using Args = std::vector<Value>;

// Reads up to the first zero byte; libxml2 makes its own copy, so the string may be a temporary.
Value Text(const std::string& s) { return Value(xmlXPathNewString(reinterpret_cast<const xmlChar*>(s.c_str()))); }
Value EmptyText() { return Text(""); }
Value Number(double x) { return Value(xmlXPathNewFloat(x)); }
Value Boolean(bool b) { return Value(xmlXPathNewBoolean(b ? 1 : 0)); }
// A number, or the empty text when the computation left the double range.
Value FiniteNumber(double x) { return std::isfinite(x) ? Number(x) : EmptyText(); }

bool IsNodes(const Value& v) { return v->type == XPATH_NODESET || v->type == XPATH_XSLT_TREE; }
// A node-set value may carry no set at all, which counts as empty. FirstNode has no such check, so
// call it only after a count of at least 1.
int NodeCount(const Value& v) { return v->nodesetval != nullptr ? v->nodesetval->nodeNr : 0; }
xmlNodePtr FirstNode(const Value& v) { return v->nodesetval->nodeTab[0]; }

// Booleans become 'True' and 'False', not the lower-case words of XPath's own conversion. Only
// node values and the remaining types go through libxml2's cast, whose buffer has to be freed
// here.
std::string ToTextOfValue(const Value& v) {
    switch (v->type) {
        case XPATH_NUMBER: return FloatToText(v->floatval);
        case XPATH_BOOLEAN: return v->boolval ? "True" : "False";
        case XPATH_STRING: return v->stringval != nullptr ? reinterpret_cast<const char*>(v->stringval) : "";
        default: {
            xmlChar* s = xmlXPathCastToString(v.get());
            std::string out = s != nullptr ? reinterpret_cast<const char*>(s) : "";
            xmlFree(s);
            return out;
        }
    }
}

// A text, or nothing for a node set that does not hold exactly one node.
std::optional<std::string> GetText(const Value& v) {
    if (IsNodes(v)) {
        // No node and several nodes are treated alike. A single item can still make NodeValue
        // throw, for instance a document without a root element; that exception ends in Call
        // unless the function catches it.
        if (NodeCount(v) != 1) return std::nullopt;
        return NodeValue(FirstNode(v));
    }
    return ToTextOfValue(v);
}

// A number, or nothing for a node set without exactly one numeric node.
std::optional<double> GetNumber(const Value& v) {
    switch (v->type) {
        case XPATH_NODESET:
        case XPATH_XSLT_TREE: {
            if (NodeCount(v) != 1) return std::nullopt;
            const std::string t = NodeValue(FirstNode(v));
            if (!IsNumericText(t)) return std::nullopt;
            return ParseFloatText(t, true);
        }
        case XPATH_NUMBER: return v->floatval;
        // True counts as -1, not as XPath's 1, so Power(true(), 3) gives -1.
        case XPATH_BOOLEAN: return v->boolval ? -1.0 : 0.0;
        default: return TextToFloat(ToTextOfValue(v));
    }
}

// The value of one node of Min and Max; it sets the module's decimal separator from the text.
std::optional<double> GetFloatValue(xmlNodePtr node) {
    const std::string raw = NodeValue(node);
    if (!IsNumericText(raw)) return std::nullopt;
    // Chosen anew for each numeric node, before the text is converted: '1.5' selects the point,
    // '1,5' and '15' the comma. A node that fails the numeric check returns earlier and leaves the
    // setting as it was.
    SetCurrentDecimalSeparator(raw.find('.') != std::string::npos ? "." : ",");
    std::string t = TrimControl(raw);
    if (t.empty()) return std::nullopt;
    // One last character that is not a digit is dropped, so '5.' is converted as '5'. If nothing
    // remains, the node has no value.
    if (t.back() < '0' || t.back() > '9') t.pop_back();
    if (t.empty()) return std::nullopt;
    return TextToFloat(t);
}

bool VariantToBool(const Value& v) {
    if (v->type == XPATH_BOOLEAN) return v->boolval != 0;
    // NaN differs from 0 and therefore counts as true.
    if (v->type == XPATH_NUMBER) return v->floatval != 0;
    const std::optional<std::string> t = GetText(v);
    if (!t || t->empty()) return false;
    return TextToBool(*t);
}

// The texts of a node list, each followed by a line break, every line break replaced by the
// separator, and a hanging comma cut.
std::string JoinTexts(const std::vector<std::string>& texts, const Value& separator) {
    std::string joined;
    for (const std::string& t : texts) joined += t + "\r\n";
    // Texts 'a' and 'b' are first 'a\r\nb\r\n'. With ', ' as separator this becomes 'a, b, ', and
    // RemoveTrailing trims it and cuts the comma, leaving 'a, b'. With ';' the last separator
    // stays: 'a;b;'. A line break inside a text is replaced as well, and a separator without a
    // single value joins with nothing between.
    return RemoveTrailing(ReplaceAll("\r\n", GetText(separator).value_or(""), joined), ",");
}

// The path of a node: its ancestors' names, each as "/name/"; empty for a node without a
// parent (the document, an attribute).
std::string NodePath(xmlNodePtr node) {
    std::vector<std::string> names;
    for (xmlNodePtr n = node; n != nullptr; n = n->parent) {
        // The type is tested before the parent is read, because a namespace item is not an xmlNode
        // and has no parent field. The node without a parent ends the walk unnamed, so '#document'
        // does not enter the path.
        if (n->type == XML_NAMESPACE_DECL || n->type == XML_ATTRIBUTE_NODE || n->parent == nullptr) break;
        names.push_back(DomNodeName(n));
    }
    std::string path;
    // The names were gathered from the node upwards, hence the reversed walk. For b inside a the
    // path is '/a//b/', with a slash on both sides of each name.
    for (auto it = names.rbegin(); it != names.rend(); ++it) path += "/" + *it + "/";
    return path;
}

Value Extract(Args& a) {
    const auto value = GetText(a[0]);
    const auto starts = GetText(a[1]);
    const auto ends = GetText(a[2]);
    // An argument that could not be read differs from an empty marker: the first ends here, the
    // second is valid and means the beginning or the end of the text.
    if (!value || !starts || !ends) return EmptyText();
    return Text(ExtractBetween(*value, *starts, *ends));
}

Value Iif(Args& a) {
    // For nodes only their presence counts, not their content: a single node with the text 'False'
    // still holds.
    const bool holds = IsNodes(a[0]) ? NodeCount(a[0]) > 0 : VariantToBool(a[0]);
    // The chosen argument itself is moved out and keeps its type, so a node set stays a node set.
    // The other one is freed with the argument list in Call.
    return std::move(holds ? a[1] : a[2]);
}

Value IfEmpty(Args& a) {
    // A node set with one empty node counts as present, and so does a boolean, whose text is
    // 'True' or 'False'.
    const bool present = IsNodes(a[0]) ? NodeCount(a[0]) > 0 : !ToTextOfValue(a[0]).empty();
    return std::move(present ? a[0] : a[1]);
}

Value True(Args&) { return Boolean(true); }
Value False(Args&) { return Boolean(false); }

Value SubstringBefore(Args& a) {
    const auto value = GetText(a[0]);
    const auto separator = GetText(a[1]);
    if (!value || !separator) return EmptyText();
    // The search ignores letter case: 'aXb' with 'x' gives 'a'. An empty separator gives the whole
    // text, one that does not occur the empty text.
    return Text(ExtractBetween(*value, "", *separator));
}

Value SubstringAfter(Args& a) {
    const auto value = GetText(a[0]);
    const auto separator = GetText(a[1]);
    if (!value || !separator) return EmptyText();
    // Cuts at the first separator and runs to the end: 'a-b-c' with '-' gives 'b-c'.
    return Text(ExtractBetween(*value, *separator, ""));
}

Value ConcatSorted(Args& a) {
    // Tested here because AsNodeList would throw; ConcatNodes leaves that out and so fails the
    // transform for a plain text.
    if (!IsNodes(a[0])) return EmptyText();
    std::vector<std::string> texts;
    for (xmlNodePtr n : AsNodeList(a[0].get())) texts.push_back(NodeText(n));
    SortTextsUserLocaleNoCase(texts);
    return Text(JoinTexts(texts, a[1]));
}

Value LowerCase(Args& a) {
    const auto value = GetText(a[0]);
    return value ? Text(LowerCaseAscii(*value)) : EmptyText();
}

Value UpperCase(Args& a) {
    const auto value = GetText(a[0]);
    return value ? Text(UpperCaseAscii(*value)) : EmptyText();
}

Value Path(Args& a) {
    const std::vector<xmlNodePtr> root = AsNodeList(a[0].get());
    const std::vector<xmlNodePtr> node = AsNodeList(a[1].get());
    if (root.empty()) throw ExtensionError("Invalid root");
    if (node.empty()) throw ExtensionError("Invalid node");
    // Only the first node of each set is used. With root a and node c in a/b/c, '/a/' is searched
    // in '/a//b//c/' and '/b//c/' remains. A document as root has an empty path, which gives the
    // full path; a root whose path does not occur gives the empty text.
    return Text(ExtractBetween(NodePath(node.front()), NodePath(root.front()), ""));
}

Value Power(Args& a) {
    try {
        const auto base = GetNumber(a[0]);
        const auto exponent = GetNumber(a[1]);
        if (!base || !exponent) return EmptyText();
        return FiniteNumber(std::pow(*base, *exponent));
    } catch (const std::exception&) {
        return EmptyText();
    }
}

Value Format(Args& a) {
    // Set before any argument is read or parsed, and left in force even when the call ends in the
    // empty text.
    SetCurrentDecimalSeparator(".");
    try {
        const auto formatting = GetText(a[1]);
        const auto settings = GetText(a[2]);
        const auto data = GetText(a[0]);
        if (!formatting || !settings || !data || !IsNumericText(*data)) return EmptyText();
        const double x = ParseFloatText(*data, true);
        // Empty settings let the formatting argument decide. Otherwise settings must be one of the
        // modes 0 to 2, and formatting only has to be readable.
        if (settings->empty()) {
            const auto text = FormatNumber(*formatting, x);
            return text ? Text(*text) : EmptyText();
        }
        const auto mode = TextToInteger(*settings);
        if (!mode) return EmptyText();
        switch (*mode) {
            case 0: return Text(FormatC("%.1f", x));
            case 1: {
                // Cuts toward zero: 2.7 gives 2, -2.7 gives -2. The negated range test below also
                // turns NaN away, and the upper bound is excluded because it no longer fits a long
                // long.
                const double t = std::trunc(x);
                // Only values inside the 64-bit range truncate; the rest fail as an error would.
                if (!(t >= -9223372036854775808.0 && t < 9223372036854775808.0)) return EmptyText();
                // The way through the integer also turns the -0 that -0.5 truncates to into a
                // plain 0.
                return Number(static_cast<double>(static_cast<long long>(t)));
            }
            case 2: return Text(FormatC("%2.e", x));
            default: return EmptyText();
        }
    } catch (const std::exception&) {
        return EmptyText();
    }
}

Value Min(Args& a) {
    // Starts without a value rather than at 0, so the first numeric node is always taken. Nodes
    // without a number are skipped, and if none has one the result is the empty text.
    std::optional<double> best;
    for (xmlNodePtr n : AsNodeList(a[0].get())) {
        const auto v = GetFloatValue(n);
        if (v && (!best || *v < *best)) best = v;
    }
    return best ? Number(*best) : EmptyText();
}

Value Max(Args& a) {
    double best = 0;
    for (xmlNodePtr n : AsNodeList(a[0].get())) {
        const auto v = GetFloatValue(n);
        if (v && *v > best) best = *v;
    }
    return Number(best);
}

Value HexColorToDecimal(Args& a) {
    const auto color = GetText(a[0]);
    if (!color || color->empty()) return EmptyText();
    // The prefix is added only when no '$' occurs anywhere. 'F$F' therefore stays as it is and
    // fails the test of the first character below.
    const std::string text = color->find('$') == std::string::npos ? "$" + *color : *color;
    const std::string invalid = "'" + text + "' is not a valid integer value";
    if (text.size() < 2 || text[0] != '$') throw ExtensionError(invalid);
    unsigned long long v = 0;
    for (size_t i = 1; i < text.size(); ++i) {
        const char c = text[i];
        int d = -1;
        if (c >= '0' && c <= '9') d = c - '0';
        if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
        if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
        if (d < 0) throw ExtensionError(invalid);
        v = v * 16 + static_cast<unsigned>(d);
        // Checked after every digit, so the 64-bit sum cannot overflow however long the text is;
        // leading zeros do no harm.
        if (v > 0xFFFFFFFFull) throw ExtensionError(invalid);
    }
    auto bits = static_cast<unsigned>(v);
    // Swaps the lowest and the third byte and leaves the other two: $FF8000 becomes $0080FF, which
    // is 33023.
    if (VariantToBool(a[1])) bits = (bits & 0xFF00FF00u) | ((bits & 0xFFu) << 16) | ((bits >> 16) & 0xFFu);
    // The 32 bits are read as a signed number, so $FFFFFFFF without the swap gives -1.
    return Number(static_cast<double>(static_cast<int>(bits)));
}

// A function of one number; the empty text when the reader gives nothing or, for the
// functions defined above 0 only, when X is not above 0.
template <typename Fn>
Value OfNumber(Args& a, bool aboveZeroOnly, Fn fn) {
    const auto x = GetNumber(a[0]);
    if (!x || (aboveZeroOnly && !(*x > 0))) return EmptyText();
    // A result beyond the double range becomes the empty text, as for Exp(1000).
    return FiniteNumber(fn(*x));
}

Value Log(Args& a) { return OfNumber(a, true, [](double x) { return std::log10(x); }); }

Value ConcatNodes(Args& a) {
    std::vector<std::string> texts;
    // Takes the whole text below each node, not just the first text child that NodeValue would
    // give, and keeps the order of the node set.
    for (xmlNodePtr n : AsNodeList(a[0].get())) texts.push_back(NodeText(n));
    return Text(JoinTexts(texts, a[1]));
}

Value Sqrt(Args& a) { return OfNumber(a, true, [](double x) { return std::sqrt(x); }); }
Value Exp(Args& a) { return OfNumber(a, false, [](double x) { return std::exp(x); }); }
Value Ln(Args& a) { return OfNumber(a, true, [](double x) { return std::log(x); }); }
Value Abs(Args& a) { return OfNumber(a, false, [](double x) { return std::fabs(x); }); }

Value Trim(Args& a) {
    const auto value = GetText(a[0]);
    return value ? Text(TrimControl(*value)) : EmptyText();
}

Value ContainString(Args& a) {
    const auto s1 = GetText(a[0]);
    const auto s2 = GetText(a[1]);
    if (!s1 || !s2) return EmptyText();
    // Letter case matters here, unlike in the substring functions. The test for an empty s2 is
    // needed because find would report it at position 0.
    return Boolean(!s2->empty() && s1->find(*s2) != std::string::npos);
}

Value ReplaceString(Args& a) {
    const auto s = GetText(a[0]);
    const auto from = GetText(a[1]);
    const auto to = GetText(a[2]);
    if (!s || !from || !to) return EmptyText();
    // ReplaceAll takes the text last, while the stylesheet gives it first. All three are strings,
    // so the compiler would not notice a swap.
    return Text(ReplaceAll(*from, *to, *s));
}

Value RemoveHangingDelimeter(Args& a) {
    const auto s = GetText(a[0]);
    const auto comma = GetText(a[1]);
    if (!s || !comma) return EmptyText();
    return Text(RemoveTrailing(*s, *comma));
}

// One function as stylesheets see it: its name, its exact number of arguments and its body. Call
// checks the arity first, so a body may index its arguments up to that number without testing.
struct Method {
    const char* name;
    int arity;
    Value (*body)(Args&);
};

// The position ties an entry to its instance of Call, and ExtensionFunctionNames returns this
// order. A new entry needs the array size raised too. The names are what stylesheets write, so
// 'SQRT' may differ from the C++ name Sqrt.
constexpr std::array<Method, 26> kMethods{{
    {"Extract", 3, Extract},
    {"Iif", 3, Iif},
    {"IfEmpty", 2, IfEmpty},
    {"True", 0, True},
    {"False", 0, False},
    {"SubstringBefore", 2, SubstringBefore},
    {"SubstringAfter", 2, SubstringAfter},
    {"ConcatSorted", 2, ConcatSorted},
    {"LowerCase", 1, LowerCase},
    {"UpperCase", 1, UpperCase},
    {"Path", 2, Path},
    {"Power", 2, Power},
    {"Format", 3, Format},
    {"Min", 1, Min},
    {"Max", 1, Max},
    {"HexColorToDecimal", 2, HexColorToDecimal},
    {"Log", 1, Log},
    {"ConcatNodes", 2, ConcatNodes},
    {"SQRT", 1, Sqrt},
    {"Exp", 1, Exp},
    {"Ln", 1, Ln},
    {"Abs", 1, Abs},
    {"Trim", 1, Trim},
    {"ContainString", 2, ContainString},
    {"ReplaceString", 3, ReplaceString},
    {"RemoveHangingDelimeter", 2, RemoveHangingDelimeter},
}};

void ReportFailure(xmlXPathParserContextPtr ctxt, const char* message) {
    xsltTransformContextPtr transform = xsltXPathGetTransformContext(ctxt);
    // The message goes through '%s' so that a percent sign in it is not taken as a format. Without
    // a transform there is no current instruction to name.
    xsltTransformError(transform, nullptr, transform != nullptr ? transform->inst : nullptr, "%s\n", message);
    ctxt->error = XPATH_EXPR_ERROR;
}

// An XPath function pointer has no room for a table index, so each entry gets its own instance
// with the index built in.
template <size_t I>
void Call(xmlXPathParserContextPtr ctxt, int nargs) {
    const Method& m = kMethods[I];
    if (nargs != m.arity) {
        xmlXPathSetArityError(ctxt);
        return;
    }
    Args args(static_cast<size_t>(nargs));
    // The last argument lies on top of the stack, so the list is filled from its end. From here on
    // the list owns the values and frees them on every way out.
    for (int i = nargs - 1; i >= 0; --i) args[static_cast<size_t>(i)].reset(valuePop(ctxt));
    for (const Value& v : args) {
        if (!v) {
            xmlXPathSetError(ctxt, XPATH_STACK_ERROR);
            return;
        }
    }
    // An exception must not pass through the C code of libxml2, so it is turned into a transform
    // error here.
    try {
        Value result = m.body(args);
        // The stack takes over ownership, hence the release.
        valuePush(ctxt, result.release());
    } catch (const std::exception& e) {
        ReportFailure(ctxt, e.what());
    }
}

template <size_t... I>
constexpr std::array<xmlXPathFunction, sizeof...(I)> MakeCalls(std::index_sequence<I...>) {
    return {&Call<I>...};
}

// Built from the size of kMethods, so kCalls[i] serves kMethods[i] for each i.
constexpr std::array<xmlXPathFunction, kMethods.size()> kCalls = MakeCalls(std::make_index_sequence<kMethods.size()>());

const xmlChar* X(const char* s) { return reinterpret_cast<const xmlChar*>(s); }
const xmlChar* X(const std::string& s) { return X(s.c_str()); }

}  // namespace

std::vector<std::string> ExtensionFunctionNames() {
    std::vector<std::string> names;
    for (const Method& m : kMethods) names.emplace_back(m.name);
    return names;
}

bool RegisterXslExtensions(const std::string& namespaceUri) {
    if (namespaceUri.empty()) return false;
    // Read the user's number settings now, as at load, rather than at the first call.
    (void)CurrentDecimalSeparator();
    for (size_t i = 0; i < kMethods.size(); ++i) {
        if (xsltRegisterExtModuleFunction(X(kMethods[i].name), X(namespaceUri), kCalls[i]) != 0) {
            // Withdraws the functions already registered, so a failed call leaves none of them
            // behind.
            UnregisterXslExtensions(namespaceUri);
            return false;
        }
    }
    return true;
}

void UnregisterXslExtensions(const std::string& namespaceUri) {
    if (namespaceUri.empty()) return;
    for (const Method& m : kMethods) xsltUnregisterExtModuleFunction(X(m.name), X(namespaceUri));
}

bool RegisterXslExtensions(xsltTransformContextPtr context, const std::string& namespaceUri) {
    if (context == nullptr || namespaceUri.empty()) return false;
    (void)CurrentDecimalSeparator();
    for (size_t i = 0; i < kMethods.size(); ++i) {
        // The functions belong to this context and go with it, so no withdrawal is needed. On a
        // refusal, those registered before it stay in the context.
        if (xsltRegisterExtFunction(context, X(kMethods[i].name), X(namespaceUri), kCalls[i]) != 0) return false;
    }
    return true;
}

}  // namespace lumora::pellarix
