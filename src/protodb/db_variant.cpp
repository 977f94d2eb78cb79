#include "protodb/db_variant.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace lumora::torlund::dbConnector {

dbVariant dbVariant::Integer(int64_t value)
{
    dbVariant v;
    v.kind_ = Kind::Integer;
    v.integer_ = value;
    return v;
}

dbVariant dbVariant::Double(double value)
{
    dbVariant v;
    v.kind_ = Kind::Double;
    v.real_ = value;
    return v;
}

dbVariant dbVariant::Date(double oleDate)
{
    dbVariant v;
    v.kind_ = Kind::Date;
    v.real_ = oleDate;
    return v;
}

dbVariant dbVariant::Text(std::string value)
{
    dbVariant v;
    v.kind_ = Kind::Text;
    v.text_ = std::move(value);
    return v;
}

namespace {

int32_t ClampToInt32(double value)
{
    if (!std::isfinite(value)) return 0;
    const double rounded = std::nearbyint(value);
    if (rounded >= 2147483647.0) return INT32_MAX;
    if (rounded <= -2147483648.0) return INT32_MIN;
    return static_cast<int32_t>(rounded);
}

}  // namespace

int32_t dbVariant::ToInt32() const
{
    switch (kind_) {
    case Kind::Null: return 0;
    case Kind::Integer: return static_cast<int32_t>(integer_);
    case Kind::Double:
    case Kind::Date: return ClampToInt32(real_);
    case Kind::Text: return ClampToInt32(std::strtod(text_.c_str(), nullptr));
    }
    return 0;
}

double dbVariant::ToDouble() const
{
    switch (kind_) {
    case Kind::Null: return 0.0;
    case Kind::Integer: return static_cast<double>(integer_);
    case Kind::Double:
    case Kind::Date: return real_;
    case Kind::Text: {
        double date = 0.0;
        if (OleDateFromText(text_, date)) return date;
        return std::strtod(text_.c_str(), nullptr);
    }
    }
    return 0.0;
}

std::string dbVariant::ToText() const
{
    switch (kind_) {
    case Kind::Null: return {};
    case Kind::Integer: return std::to_string(integer_);
    case Kind::Double: {
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, "%.15g", real_);
        return buffer;
    }
    case Kind::Date: return FormatOleDate(real_);
    case Kind::Text: return text_;
    }
    return {};
}

bool dbVariant::ToBool() const
{
    switch (kind_) {
    case Kind::Null: return false;
    case Kind::Integer: return integer_ != 0;
    case Kind::Double:
    case Kind::Date: return real_ != 0.0;
    case Kind::Text:
        if (text_ == "True" || text_ == "true" || text_ == "TRUE") return true;
        return std::strtod(text_.c_str(), nullptr) != 0.0;
    }
    return false;
}

namespace {

// Days from 1970-01-01 of a civil date (proleptic Gregorian).
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d)
{
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

void CivilFromDays(int64_t z, int64_t& y, unsigned& m, unsigned& d)
{
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    y = static_cast<int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp + (mp < 10 ? 3 : -9);
    y += m <= 2;
}

// 1899-12-30 counted from 1970-01-01.
constexpr int64_t kOleEpochDays = -25569;

}  // namespace

double OleDateFromParts(int year, int month, int day, int hour, int minute, int second, int millisecond)
{
    const int64_t days = DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) - kOleEpochDays;
    const double fraction = (hour * 3600000.0 + minute * 60000.0 + second * 1000.0 + millisecond) / 86400000.0;
    // Before the epoch the fraction still counts forwards from midnight of the day.
    return days >= 0 ? static_cast<double>(days) + fraction : static_cast<double>(days) - fraction;
}

bool OleDateFromText(const std::string& text, double& oleDate)
{
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    char fraction[16] = {0};
    const int read = std::sscanf(text.c_str(), "%4d-%2d-%2d %2d:%2d:%2d.%9[0-9]", &year, &month, &day, &hour,
                                 &minute, &second, fraction);
    if (read != 3 && read < 6) return false;
    if (month < 1 || month > 12 || day < 1 || day > 31) return false;
    int millisecond = 0;
    if (read == 7) {
        std::string digits(fraction);
        digits.resize(3, '0');
        millisecond = std::atoi(digits.c_str());
    }
    oleDate = OleDateFromParts(year, month, day, hour, minute, second, millisecond);
    return true;
}

std::string FormatOleDate(double oleDate)
{
    if (!std::isfinite(oleDate)) return {};
    const double whole = std::trunc(oleDate);
    int64_t days = static_cast<int64_t>(whole);
    int64_t ms = std::llround(std::fabs(oleDate - whole) * 86400000.0);
    if (ms >= 86400000) {
        ms -= 86400000;
        days += oleDate >= 0 ? 1 : -1;
    }
    int64_t y = 0;
    unsigned m = 0, d = 0;
    CivilFromDays(days + kOleEpochDays, y, m, d);
    const int64_t seconds = ms / 1000;
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "%02u %02u %04lld, %02lld:%02lld:%02lld", d, m, static_cast<long long>(y),
                  static_cast<long long>(seconds / 3600), static_cast<long long>(seconds / 60 % 60),
                  static_cast<long long>(seconds % 60));
    return buffer;
}

}  // namespace lumora::torlund::dbConnector
