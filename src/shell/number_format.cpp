/*
 * Turns doubles into text and back, with the rounding done on decimal digits instead of binary
 * values. Each formatter decomposes the value into digits and an exponent, rounds those once, and
 * then lays them out in its own notation. Parsing goes the other way: it rewrites the text into a
 * plain form with a dot and lets from_chars convert it. Overloads without separators take them
 * from a store guarded by a mutex, which is filled on first use.
 */
#include "shell/number_format.h"

#include <langinfo.h>
#include <locale.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <mutex>

#include "shell/text_lines.h"

namespace lumora {
namespace {

// A finite value as decimal digits: value = d1.d2d3... x 10^Exponent, no leading or
// trailing zeros in Digits; no digits stands for zero.
struct DecimalDigits {
    bool Negative = false;
    std::string Digits;
    int Exponent = 0;
};

void StripTrailingZeros(std::string& digits) {
    while (!digits.empty() && digits.back() == '0') digits.pop_back();
}

// The shortest decimal form that reads back as the same double: it is the decimal the value
// stands for, so a value entered as 2.675 rounds as 2.675 and not as its binary neighbour.
DecimalDigits Decompose(double value) {
    // Example: 1500 is written as "1.5e+03", which gives Digits "15" and Exponent 3. Zero returns
    // early with no digits but keeps its sign, so callers must check Digits before writing a
    // minus.
    DecimalDigits d;
    d.Negative = std::signbit(value);
    const double magnitude = std::fabs(value);
    if (magnitude == 0.0) return d;
    char buffer[64];
    // The shortest form needs at most 17 digits, a point and a short exponent, so the buffer
    // cannot run out and the error code can be ignored.
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, magnitude, std::chars_format::scientific);
    (void)ec;
    const std::string_view text(buffer, static_cast<std::size_t>(end - buffer));
    const auto e = text.find('e');
    for (char c : text.substr(0, e)) {
        if (c != '.') d.Digits += c;
    }
    std::string_view exponent = text.substr(e + 1);
    const bool negativeExponent = exponent.front() == '-';
    // from_chars does not accept a leading plus, so the sign is taken off and applied by hand.
    if (exponent.front() == '+' || exponent.front() == '-') exponent.remove_prefix(1);
    int value10 = 0;
    std::from_chars(exponent.data(), exponent.data() + exponent.size(), value10);
    d.Exponent = negativeExponent ? -value10 : value10;
    StripTrailingZeros(d.Digits);
    return d;
}

// Keeps `keep` significant digits; a dropped part of one half or more rounds the magnitude
// up (ties away from zero, as decimal rounding is taught and as the original wrote numbers).
void RoundToDigits(DecimalDigits& d, int keep) {
    if (d.Digits.empty() || static_cast<int>(d.Digits.size()) <= keep) return;
    // A negative count means the first digit lies more than one place below the last kept one, so
    // the value is under a tenth of that unit and becomes zero.
    if (keep < 0) {
        d.Digits.clear();
        return;
    }
    // Zero is a valid count: 0.07 to one decimal keeps no digits, but the dropped 7 rounds up and
    // the carry below makes it 0.1.
    const bool up = d.Digits[static_cast<std::size_t>(keep)] >= '5';
    d.Digits.resize(static_cast<std::size_t>(keep));
    if (up) {
        int i = keep - 1;
        while (i >= 0 && d.Digits[static_cast<std::size_t>(i)] == '9') {
            d.Digits[static_cast<std::size_t>(i)] = '0';
            --i;
        }
        // The carry ran past the first digit. 9.996 to three digits turns "999" into "000", then
        // "1000" with the exponent raised to 1, which is 10 once the zeros are stripped.
        if (i < 0) {
            d.Digits.insert(d.Digits.begin(), '1');
            ++d.Exponent;
        } else {
            ++d.Digits[static_cast<std::size_t>(i)];
        }
    }
    StripTrailingZeros(d.Digits);
}

std::string NotFiniteText(double value) {
    if (std::isnan(value)) return "NAN";
    return value > 0 ? "INF" : "-INF";
}

std::string ExponentText(int exponent, int minDigits, bool alwaysSign) {
    std::string text;
    if (exponent < 0) {
        text = "-";
    } else if (alwaysSign) {
        text = "+";
    }
    // Widened before negating, because the negative of the smallest int does not fit an int. With
    // two digits at least, -5 gives "-05".
    std::string digits = std::to_string(exponent < 0 ? -static_cast<long long>(exponent) : exponent);
    if (static_cast<int>(digits.size()) < minDigits) digits.insert(0, static_cast<std::size_t>(minDigits) - digits.size(), '0');
    return text + digits;
}

// Integer and fraction digits of a decimal in fixed notation (fraction without trailing zeros).
void FixedParts(const DecimalDigits& d, std::string& integerPart, std::string& fraction) {
    integerPart.clear();
    fraction.clear();
    if (d.Digits.empty()) {
        integerPart = "0";
        return;
    }
    const auto count = static_cast<int>(d.Digits.size());
    if (d.Exponent >= 0) {
        // An exponent of 0 already means one integer digit. "15" with exponent 3 needs four, so
        // two zeros are appended; "125" with exponent 1 splits into "12" and "5".
        const int integerDigits = d.Exponent + 1;
        if (integerDigits >= count) {
            integerPart = d.Digits;
            integerPart.append(static_cast<std::size_t>(integerDigits - count), '0');
        } else {
            integerPart = d.Digits.substr(0, static_cast<std::size_t>(integerDigits));
            fraction = d.Digits.substr(static_cast<std::size_t>(integerDigits));
        }
    } else {
        integerPart = "0";
        // Zeros between the point and the first digit: 0.05 is "5" with exponent -2, so one zero
        // goes in front.
        fraction.assign(static_cast<std::size_t>(-d.Exponent - 1), '0');
        fraction += d.Digits;
    }
}

std::string GroupThousands(const std::string& integerPart, std::string_view separator) {
    if (separator.empty() || integerPart.size() <= 3) return integerPart;
    std::string grouped;
    // The first group takes what is left over, or three digits when the length divides evenly, so
    // that the text cannot start with a separator: 1234567 gives groups 1, 234 and 567.
    const std::size_t head = integerPart.size() % 3 == 0 ? 3 : integerPart.size() % 3;
    grouped = integerPart.substr(0, head);
    for (std::size_t i = head; i < integerPart.size(); i += 3) {
        grouped += separator;
        grouped += integerPart.substr(i, 3);
    }
    return grouped;
}

// Value stays empty until the first read or set. Setting the separators before any read means the
// user's locale is not consulted at all.
struct SeparatorStore {
    std::mutex Mutex;
    std::optional<NumberSeparators> Value;
};

SeparatorStore& Store() {
    static SeparatorStore store;
    return store;
}

}  // namespace

NumberSeparators NumberSeparatorsOfLocale(const std::string& localeName) {
    NumberSeparators separators;
    // A separate locale object is loaded, so the process's own locale setting stays as it is.
    locale_t locale = newlocale(LC_NUMERIC_MASK, localeName.c_str(), static_cast<locale_t>(nullptr));
    if (locale == static_cast<locale_t>(nullptr)) return separators;
    const char* decimal = nl_langinfo_l(RADIXCHAR, locale);
    const char* thousands = nl_langinfo_l(THOUSEP, locale);
    // An empty decimal text keeps the default dot, while an empty thousands text is taken over and
    // turns grouping off. Both are copied into strings before the locale that owns them is freed.
    if (decimal != nullptr && *decimal != '\0') separators.Decimal = decimal;
    if (thousands != nullptr) separators.Thousands = thousands;
    freelocale(locale);
    return separators;
}

NumberSeparators CurrentNumberSeparators() {
    auto& store = Store();
    std::lock_guard lock(store.Mutex);
    if (!store.Value) store.Value = NumberSeparatorsOfLocale("");
    // Returns a copy made under the lock, so callers can use it while another thread sets new
    // separators.
    return *store.Value;
}

void SetNumberSeparators(const NumberSeparators& separators) {
    auto& store = Store();
    std::lock_guard lock(store.Mutex);
    store.Value = separators;
    if (store.Value->Decimal.empty()) store.Value->Decimal = ".";
}

bool DecimalPointIsDot() {
    return FormatGeneral(1.5, 15, 0).find('.') != std::string::npos;
}

std::string FormatGeneral(double value, int precision, int exponentDigits, std::string_view decimalSeparator) {
    if (!std::isfinite(value)) return NotFiniteText(value);
    precision = std::clamp(precision, 1, 18);
    exponentDigits = std::clamp(exponentDigits, 0, 4);
    DecimalDigits d = Decompose(value);
    RoundToDigits(d, precision);
    // Also reached for negative zero, which is therefore written without a sign.
    if (d.Digits.empty()) return "0";
    std::string text = d.Negative ? "-" : "";
    // Tested after rounding, since a carry can raise the exponent: 999999.6 at precision 6 becomes
    // 1 with exponent 6 and is written "1E6". 123456 has exponent 5 and stays fixed.
    if (d.Exponent >= precision || d.Exponent < -4) {
        text += d.Digits[0];
        if (d.Digits.size() > 1) {
            text += decimalSeparator;
            text += d.Digits.substr(1);
        }
        text += 'E';
        text += ExponentText(d.Exponent, exponentDigits, false);
        return text;
    }
    std::string integerPart;
    std::string fraction;
    FixedParts(d, integerPart, fraction);
    text += integerPart;
    if (!fraction.empty()) {
        text += decimalSeparator;
        text += fraction;
    }
    return text;
}

std::string FormatGeneral(double value, int precision, int exponentDigits) {
    return FormatGeneral(value, precision, exponentDigits, CurrentNumberSeparators().Decimal);
}

std::string FormatExponent(double value, int precision, int exponentDigits, std::string_view decimalSeparator) {
    if (!std::isfinite(value)) return NotFiniteText(value);
    precision = std::clamp(precision, 1, 18);
    exponentDigits = std::clamp(exponentDigits, 0, 4);
    DecimalDigits d = Decompose(value);
    RoundToDigits(d, precision);
    std::string digits = d.Digits.empty() ? std::string("0") : d.Digits;
    // Rounding left at most `precision` digits, so this only pads. Zero at precision 3 with two
    // exponent digits becomes "0.00E+00".
    digits.resize(static_cast<std::size_t>(precision), '0');
    std::string text = d.Negative && !d.Digits.empty() ? "-" : "";
    text += digits[0];
    if (precision > 1) {
        text += decimalSeparator;
        text += digits.substr(1);
    }
    text += 'E';
    text += ExponentText(d.Digits.empty() ? 0 : d.Exponent, std::max(exponentDigits, 1), true);
    return text;
}

std::string FormatExponent(double value, int precision, int exponentDigits) {
    return FormatExponent(value, precision, exponentDigits, CurrentNumberSeparators().Decimal);
}

std::string FormatNumber(double value, int precision, int decimals, const NumberSeparators& separators) {
    if (!std::isfinite(value)) return NotFiniteText(value);
    precision = std::clamp(precision, 1, 18);
    decimals = std::clamp(decimals, 0, 18);
    DecimalDigits d = Decompose(value);
    if (!d.Digits.empty()) {
        // One rounding at the coarser of the two places, so that no digit is rounded twice.
        const int lastKeptPlace = std::max(d.Exponent - precision + 1, -decimals);
        // Places are powers of ten. For 1234.5678 with precision 15 and 2 decimals the last kept
        // place is -2, so 3 + 2 + 1 = 6 digits remain: 1234.57. With precision 3 the place is 1,
        // three digits remain and the result is 1230.00 before grouping.
        RoundToDigits(d, d.Exponent - lastKeptPlace + 1);
    }
    std::string integerPart;
    std::string fraction;
    FixedParts(d, integerPart, fraction);
    // A value rounded away to nothing loses its sign: -0.004 with 2 decimals gives "0.00".
    std::string text = d.Negative && !d.Digits.empty() ? "-" : "";
    text += GroupThousands(integerPart, separators.Thousands);
    if (decimals > 0) {
        // The rounding left no more than `decimals` fraction digits, so resizing adds zeros and
        // cuts nothing.
        fraction.resize(static_cast<std::size_t>(decimals), '0');
        text += separators.Decimal;
        text += fraction;
    }
    return text;
}

std::string FormatNumber(double value, int precision, int decimals) {
    return FormatNumber(value, precision, decimals, CurrentNumberSeparators());
}

std::optional<double> ParseNumberText(std::string_view text, std::string_view decimalSeparator) {
    // An empty separator would match at any position, and "1.5" would then be refused at its dot.
    if (decimalSeparator.empty()) decimalSeparator = ".";
    const std::string trimmed = TrimText(text);
    std::string_view rest = trimmed;
    std::string plain;
    if (!rest.empty() && (rest.front() == '+' || rest.front() == '-')) {
        // A plus is dropped, because from_chars rejects it in front of the mantissa; after the "e"
        // it is allowed and copied.
        if (rest.front() == '-') plain += '-';
        rest.remove_prefix(1);
    }
    auto takeDigits = [&rest, &plain]() {
        std::size_t count = 0;
        while (!rest.empty() && rest.front() >= '0' && rest.front() <= '9') {
            plain += rest.front();
            rest.remove_prefix(1);
            ++count;
        }
        return count;
    };
    std::size_t mantissaDigits = takeDigits();
    if (rest.starts_with(decimalSeparator)) {
        rest.remove_prefix(decimalSeparator.size());
        plain += '.';
        mantissaDigits += takeDigits();
    }
    // One digit on either side of the separator is enough, so ".5" and "5." pass. A lone separator
    // fails, and so do the "INF" and "NAN" the formatters write.
    if (mantissaDigits == 0) return std::nullopt;
    if (!rest.empty() && (rest.front() == 'e' || rest.front() == 'E')) {
        rest.remove_prefix(1);
        plain += 'e';
        if (!rest.empty() && (rest.front() == '+' || rest.front() == '-')) {
            plain += rest.front();
            rest.remove_prefix(1);
        }
        if (takeDigits() == 0) return std::nullopt;
    }
    // Whatever is left makes the whole text invalid; with a dot as separator "1,234.5" stops at
    // the comma.
    if (!rest.empty()) return std::nullopt;
    double value = 0.0;
    const auto [end, ec] = std::from_chars(plain.data(), plain.data() + plain.size(), value);
    // A well-formed number too large for a double, such as 1E400, gives nothing instead of
    // infinity.
    if (ec != std::errc() || end != plain.data() + plain.size()) return std::nullopt;
    return value;
}

std::optional<double> ParseNumberText(std::string_view text) {
    return ParseNumberText(text, CurrentNumberSeparators().Decimal);
}

}  // namespace lumora
