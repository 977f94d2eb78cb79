// The value of a parameter or a field: null, integer, floating point, date or text, with the
// conversions the readers use (to int32, double, text and bool).
#pragma once

#include <cstdint>
#include <string>

namespace lumora::torlund::dbConnector {

class dbVariant {
public:
    enum class Kind { Null, Integer, Double, Date, Text };

    dbVariant() = default;
    static dbVariant Integer(int64_t value);
    static dbVariant Double(double value);
    static dbVariant Date(double oleDate);
    static dbVariant Text(std::string value);

    Kind GetKind() const { return kind_; }
    bool IsNull() const { return kind_ == Kind::Null; }

    // Conversions; a null value converts to 0, 0.0, "" and false. A text that is no number
    // converts to 0; a floating value to an integer rounds half to even.
    int32_t ToInt32() const;
    double ToDouble() const;
    std::string ToText() const;
    bool ToBool() const;

private:
    Kind kind_ = Kind::Null;
    int64_t integer_ = 0;
    double real_ = 0.0;
    std::string text_;
};

// OLE Automation dates (days since 30 December 1899, the fraction the time of day).
double OleDateFromParts(int year, int month, int day, int hour, int minute, int second, int millisecond);
// Reads "YYYY-MM-DD[ HH:MM:SS[.ffffff]]"; false when the text is not such a date.
bool OleDateFromText(const std::string& text, double& oleDate);
// "dd mm yyyy, hh:nn:ss".
std::string FormatOleDate(double oleDate);

}  // namespace lumora::torlund::dbConnector
