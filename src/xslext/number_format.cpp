// The number formats of the Format extension function.
#include "xslext/number_format.h"

#include <cstdio>
#include <locale.h>

#include "xslext/number_text.h"

namespace lumora::pellarix {
namespace {

// Also keeps the sum in ReadField far from overflow: the largest value reached before it gives up
// is 1000 * 10 + 9 = 10009.
constexpr int kMaxField = 1000;

// Holds the C locale for the calling thread while printf runs, so a host program's numeric
// locale never changes the decimal point.
class CLocaleScope {
public:
    CLocaleScope() {
        // Created once and never freed, since any thread may be using it. If creation fails,
        // previous_ stays null, the thread keeps its locale and the destructor has nothing to
        // restore.
        static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
        if (cLocale != static_cast<locale_t>(nullptr)) previous_ = uselocale(cLocale);
    }
    ~CLocaleScope() {
        if (previous_ != static_cast<locale_t>(nullptr)) uselocale(previous_);
    }
    CLocaleScope(const CLocaleScope&) = delete;
    CLocaleScope& operator=(const CLocaleScope&) = delete;

private:
    locale_t previous_ = static_cast<locale_t>(nullptr);
};

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Reads a field number (width or precision); false when it is too large.
bool ReadField(std::string_view format, size_t& i, int& out) {
    // Text without digits is a success with 0 and leaves i where it was, so a caller that needs a
    // digit must check for one itself. This makes "%.f" mean precision 0, as in C.
    out = 0;
    while (i < format.size() && IsDigit(format[i])) {
        out = out * 10 + (format[i] - '0');
        if (out > kMaxField) return false;
        ++i;
    }
    return true;
}

// Inserts the thousand separator into the integer digits of a fixed-point text.
std::string Grouped(const std::string& fixed, const std::string& separator) {
    // Skips the sign. A text without digits, such as "inf", leaves start and end at its end and is
    // returned unchanged.
    size_t start = 0;
    while (start < fixed.size() && !IsDigit(fixed[start])) ++start;
    size_t end = start;
    while (end < fixed.size() && IsDigit(fixed[end])) ++end;
    std::string out = fixed.substr(0, start);
    for (size_t i = start; i < end; ++i) {
        // A separator goes before a digit when a multiple of three digits is left, but not before
        // the first one: "-1234567.50" with "," becomes "-1,234,567.50".
        if (i > start && (end - i) % 3 == 0) out += separator;
        out.push_back(fixed[i]);
    }
    return out + fixed.substr(end);
}

}  // namespace

std::string FormatC(const char* directive, double value) {
    const CLocaleScope scope;
    // The first call only measures. The second needs one byte more for the terminating zero, which
    // the last resize cuts off. The directive must consume exactly one double.
    const int n = std::snprintf(nullptr, 0, directive, value);
    if (n < 0) return {};
    std::string out(static_cast<size_t>(n) + 1, '\0');
    std::snprintf(out.data(), out.size(), directive, value);
    out.resize(static_cast<size_t>(n));
    return out;
}

std::optional<std::string> FormatNumber(std::string_view format, double value) {
    std::string out;
    int nextArgument = 0;
    size_t i = 0;
    while (i < format.size()) {
        const char c = format[i++];
        if (c != '%') {
            out.push_back(c);
            continue;
        }
        if (i < format.size() && format[i] == '%') {
            out.push_back('%');
            ++i;
            continue;
        }
        int argument = nextArgument;
        const size_t mark = i;
        int index = 0;
        // Digits are an argument index only when ':' follows. In "%08.2f" the 8 is followed by
        // '.', so reading goes back to mark and the zero is read again as a flag, then 8 as the
        // width.
        if (ReadField(format, i, index) && i < format.size() && format[i] == ':' && i > mark) {
            argument = index;
            ++i;
        } else {
            i = mark;
        }
        // Only argument 0 exists. After a directive the next one defaults to 1, so "%f %f" fails
        // here while "%f %0:f" writes the value twice.
        if (argument != 0) return std::nullopt;
        nextArgument = argument + 1;
        std::string flags;
        while (i < format.size() && std::string_view("-+ 0#").find(format[i]) != std::string_view::npos) {
            if (flags.find(format[i]) == std::string::npos) flags.push_back(format[i]);
            ++i;
        }
        int width = -1;
        if (i < format.size() && IsDigit(format[i]) && !ReadField(format, i, width)) return std::nullopt;
        int precision = -1;
        if (i < format.size() && format[i] == '.') {
            ++i;
            if (!ReadField(format, i, precision)) return std::nullopt;
        }
        // The text ended inside a directive, as in "50%"; a literal percent sign has to be
        // doubled.
        if (i >= format.size()) return std::nullopt;
        const char type = format[i++];
        // The directive is rebuilt from the checked parts, so printf sees nothing of the format
        // text that was not recognised above.
        std::string directive = "%" + flags;
        if (width >= 0) directive += std::to_string(width);
        if (precision >= 0) directive += "." + std::to_string(precision);
        switch (type) {
            case 'e': case 'E': case 'f': case 'F': case 'g': case 'G':
                out += FormatC((directive + type).c_str(), value);
                break;
            // Handled here and written with "f", because C's own "%n" stores a count instead of
            // printing. Only the '+' flag is passed on, and the width is held back because the
            // padding must count the separators too: "%10.2n" with 1234.5 and "," gives "1,234.50"
            // after two spaces.
            case 'n': case 'N': {
                std::string number = FormatC(("%" + std::string(flags.find('+') != std::string::npos ? "+" : "") +
                                              (precision >= 0 ? "." + std::to_string(precision) : std::string()) + "f")
                                                 .c_str(),
                                             value);
                number = Grouped(number, CurrentNumberLocale().thousandSeparator);
                const size_t shown = number.size();
                if (width > 0 && static_cast<size_t>(width) > shown) {
                    const std::string pad(static_cast<size_t>(width) - shown, ' ');
                    number = flags.find('-') != std::string::npos ? number + pad : pad + number;
                }
                out += number;
                break;
            }
            default: return std::nullopt;
        }
    }
    return out;
}

}  // namespace lumora::pellarix
