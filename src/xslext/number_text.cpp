// Number texts of the XSL extension functions.
#include "xslext/number_text.h"

#include <atomic>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <langinfo.h>
#include <locale.h>
#include <mutex>

#include "xslext/text_utils.h"
#include "platform/codepage.h"
#include "platform/utf8.h"

namespace lumora::pellarix {
namespace {

// A locale text in UTF-8: the locale's own code set may be UTF-8 or code page 1251; any other
// code set keeps only plain ASCII texts.
std::string LocaleText(const char* raw, locale_t loc) {
    if (raw == nullptr) return {};
    const std::string text(raw);
    const char* codeset = nl_langinfo_l(CODESET, loc);
    const std::string cs = codeset != nullptr ? platform::FoldCaseUtf8(codeset) : std::string();
    if (cs == "UTF-8" || cs == "UTF8") return text;
    if (cs == "CP1251" || cs == "WINDOWS-1251") return platform::Cp1251ToUtf8(text);
    // Bytes above ASCII cannot be interpreted in an unknown code set, so the whole text is
    // dropped; for the decimal separator the caller then keeps its default ".".
    for (const char c : text) {
        if (static_cast<unsigned char>(c) >= 0x80) return {};
    }
    return text;
}

// The first character of a text, as the one-character separator the module keeps.
std::string FirstCharacter(std::string_view text) {
    // The result is never empty, which TextToFloat relies on: an empty separator would match at
    // every position. A multi-byte character is kept whole.
    if (text.empty()) return ".";
    const platform::Utf8Char ch = platform::DecodeUtf8(text, 0);
    return ch.valid ? std::string(text.substr(0, ch.length)) : std::string(".");
}

// The mutex guards both values. decimal is held apart from locale.decimalSeparator because
// SetCurrentDecimalSeparator changes only the former. locale must be declared before decimal,
// whose initializer reads it.
struct ModuleState {
    std::mutex mutex;
    NumberLocale locale;
    std::string decimal;

    ModuleState() : locale(UserNumberLocale()), decimal(FirstCharacter(locale.decimalSeparator)) {}
};

ModuleState& State() {
    // Created at the first use, which is when the user's locale is read.
    static ModuleState state;
    return state;
}

bool IsDecimalDigit(char c) { return c >= '0' && c <= '9'; }

std::string ConversionError(std::string_view text) {
    return "'" + std::string(text) + "' is not a valid floating point value";
}

}  // namespace

NumberLocale UserNumberLocale() {
    NumberLocale result;
    // The empty name selects the locale from the environment. LC_CTYPE is included so that CODESET
    // describes the encoding of the texts read below.
    const locale_t loc = newlocale(LC_NUMERIC_MASK | LC_MONETARY_MASK | LC_CTYPE_MASK, "",
                                   static_cast<locale_t>(nullptr));
    if (loc == static_cast<locale_t>(nullptr)) return result;
    const std::string decimal = LocaleText(nl_langinfo_l(RADIXCHAR, loc), loc);
    if (!decimal.empty()) result.decimalSeparator = FirstCharacter(decimal);
    result.thousandSeparator = LocaleText(nl_langinfo_l(THOUSEP, loc), loc);
    result.currencySymbol = LocaleText(nl_langinfo_l(CURRENCY_SYMBOL, loc), loc);
    // The texts returned by nl_langinfo_l belong to loc, so they must be copied before this call;
    // LocaleText returns copies.
    freelocale(loc);
    return result;
}

void SetNumberLocale(const NumberLocale& locale) {
    ModuleState& s = State();
    const std::lock_guard<std::mutex> lock(s.mutex);
    s.locale = locale;
    s.decimal = FirstCharacter(locale.decimalSeparator);
}

NumberLocale CurrentNumberLocale() {
    ModuleState& s = State();
    // The settings are copied under the lock, so a later SetNumberLocale cannot change what the
    // caller holds.
    const std::lock_guard<std::mutex> lock(s.mutex);
    return s.locale;
}

std::string CurrentDecimalSeparator() {
    ModuleState& s = State();
    const std::lock_guard<std::mutex> lock(s.mutex);
    return s.decimal;
}

void SetCurrentDecimalSeparator(std::string_view separator) {
    ModuleState& s = State();
    const std::lock_guard<std::mutex> lock(s.mutex);
    s.decimal = FirstCharacter(separator);
}

bool IsNumericText(std::string_view text) {
    // Tests characters, not number syntax: "-" and "1-2" pass, and TextToFloat still throws for
    // them.
    if (TrimControl(text).empty()) return false;
    for (const char c : text) {
        if (!IsDecimalDigit(c) && c != ',' && c != '-' && c != '.') return false;
    }
    return true;
}

double TextToFloat(std::string_view text) {
    const std::string decimal = CurrentDecimalSeparator();
    std::string_view t = text;
    while (!t.empty() && t.front() == ' ') t.remove_prefix(1);
    while (!t.empty() && t.back() == ' ') t.remove_suffix(1);
    // Rewritten into the one form from_chars reads, so the process locale never matters.
    std::string plain;
    size_t i = 0;
    // A leading '+' is dropped because from_chars accepts only '-' there.
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) {
        if (t[i] == '-') plain.push_back('-');
        ++i;
    }
    size_t digits = 0;
    while (i < t.size() && IsDecimalDigit(t[i])) {
        plain.push_back(t[i++]);
        ++digits;
    }
    // digits counts both sides of the separator, so with "," the texts ",5" and "5," are numbers
    // and a lone "," is not. "1,5" is collected as "1.5".
    if (t.substr(i).starts_with(decimal)) {
        i += decimal.size();
        plain.push_back('.');
        while (i < t.size() && IsDecimalDigit(t[i])) {
            plain.push_back(t[i++]);
            ++digits;
        }
    }
    if (digits == 0) throw ExtensionError(ConversionError(text));
    if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
        plain.push_back('e');
        ++i;
        if (i < t.size() && (t[i] == '+' || t[i] == '-')) plain.push_back(t[i++]);
        size_t expDigits = 0;
        while (i < t.size() && IsDecimalDigit(t[i])) {
            plain.push_back(t[i++]);
            ++expDigits;
        }
        if (expDigits == 0) throw ExtensionError(ConversionError(text));
    }
    // Anything left over is an error, such as a second separator or a blank between digits.
    if (i != t.size()) throw ExtensionError(ConversionError(text));
    double value = 0;
    const auto [end, ec] = std::from_chars(plain.data(), plain.data() + plain.size(), value);
    // A value outside the range of double, such as "1e999", ends here as an error and not as
    // infinity.
    if (ec != std::errc() || end != plain.data() + plain.size()) throw ExtensionError(ConversionError(text));
    return value;
}

double ParseFloatText(std::string_view text, bool removeCurrency) {
    const NumberLocale locale = CurrentNumberLocale();
    const std::string decimal = CurrentDecimalSeparator();
    std::string s(text);
    // With no currency symbol in the locale the pattern is empty, and ReplaceAll returns the text
    // unchanged.
    if (removeCurrency) s = ReplaceAll(locale.currencySymbol, "", s);
    // The first "." and the first "," are turned into the current separator before thousand
    // separators are removed. With decimal "." and thousand ",", "1,5" therefore reads as 1.5 and
    // not 15. With decimal "," and a blank as thousand separator, "1 234.5" becomes "1 234,5",
    // then "1234,5".
    if (decimal != ".") {
        s = TrimControl(s);
        const size_t p = s.find('.');
        if (p != std::string::npos) s.replace(p, 1, decimal);
    }
    if (decimal != ",") {
        s = TrimControl(s);
        const size_t p = s.find(',');
        if (p != std::string::npos) s.replace(p, 1, decimal);
    }
    // A thousand separator equal to the decimal separator would delete the decimal point
    // and read 1.5 as 15; it is kept in that case.
    if (locale.thousandSeparator != decimal) s = ReplaceAll(locale.thousandSeparator, "", s);
    return TextToFloat(s);
}

std::string FloatToText(double value) {
    if (std::isnan(value)) return "NAN";
    if (std::isinf(value)) return value > 0 ? "INF" : "-INF";
    // Catches negative zero as well, which would otherwise be written with a sign.
    if (value == 0) return "0";
    char buf[64];
    // One digit before the point and 14 after it make 15 significant digits, already rounded, so
    // 0.1 + 0.2 gives "0.3". The longest result has 22 characters and fits the buffer.
    const auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific, 14);
    const std::string sci(buf, res.ptr);  // [-]d.ddddddddddddddde[+-]dd
    const size_t ePos = sci.find('e');
    const bool negative = sci[0] == '-';
    std::string digits;
    for (size_t i = negative ? 1 : 0; i < ePos; ++i) {
        if (sci[i] != '.') digits.push_back(sci[i]);
    }
    int exponent = 0;
    // from_chars does not accept '+', so "e+03" is read from the 0 and "e-05" from the minus sign.
    std::from_chars(sci.data() + ePos + (sci[ePos + 1] == '+' ? 2 : 1), sci.data() + sci.size(), exponent);
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
    const std::string decimal = CurrentDecimalSeparator();
    std::string out = negative ? "-" : "";
    // Fixed form covers exponents -5 to 14: 0.00001 stays "0.00001", while 0.000001 becomes "1E-6"
    // and 1e15 becomes "1E15".
    if (exponent >= 15 || exponent < -5) {
        out += digits.substr(0, 1);
        if (digits.size() > 1) out += decimal + digits.substr(1);
        out += "E" + std::to_string(exponent);
    } else if (exponent < 0) {
        // 0.00123 has digits "123" and exponent -3, so two zeros go between the separator and the
        // digits.
        out += "0" + decimal + std::string(static_cast<size_t>(-exponent - 1), '0') + digits;
    } else {
        // exponent + 1 digits stand before the separator. 1500 has digits "15" and exponent 3, so
        // it is filled with two zeros to four digits; 12.5 has "125" and exponent 1 and splits
        // into "12" and "5".
        const size_t intDigits = static_cast<size_t>(exponent) + 1;
        if (digits.size() <= intDigits) {
            out += digits + std::string(intDigits - digits.size(), '0');
        } else {
            out += digits.substr(0, intDigits) + decimal + digits.substr(intDigits);
        }
    }
    return out;
}

std::optional<long long> TextToInteger(std::string_view text) {
    std::string_view t = text;
    while (!t.empty() && t.front() == ' ') t.remove_prefix(1);
    while (!t.empty() && t.back() == ' ') t.remove_suffix(1);
    if (!t.empty() && t.front() == '+') t.remove_prefix(1);
    long long value = 0;
    const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), value);
    // A number followed by other characters, or one that does not fit long long, gives nothing.
    if (t.empty() || ec != std::errc() || end != t.data() + t.size()) return std::nullopt;
    return value;
}

bool TextToBool(std::string_view text) {
    const std::string folded = UpperCaseAscii(TrimControl(text));
    if (folded == "TRUE") return true;
    if (folded == "FALSE") return false;
    try {
        // A number is read with the current decimal separator, so whether "0,5" is accepted
        // depends on that setting.
        return TextToFloat(text) != 0;
    } catch (const ExtensionError&) {
        // Replaces the floating-point message, since the caller asked for a boolean.
        throw ExtensionError("Could not convert variant of type (String) into type (Boolean)");
    }
}

}  // namespace lumora::pellarix
