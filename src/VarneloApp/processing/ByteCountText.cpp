/*
 * Formats a signed byte count by dividing by 1000 until the value, rounded to the unit's digits,
 * is below 1000 or the last unit (PB) is reached. It then prints the value with trailing zeros
 * stripped and a comma as the decimal mark.
 */
#include "VarneloApp/processing/ByteCountText.hpp"

#include <array>
#include <cmath>
#include <cstdio>
#include <string_view>

namespace varnelo {
namespace {

struct Unit {
    std::string_view name;
    int fractionDigits;
};

constexpr std::array<Unit, 6> units{{{"Byte", 0}, {"KB", 0}, {"MB", 1}, {"GB", 2}, {"TB", 2}, {"PB", 2}}};

std::string decimalText(double value, int fractionDigits) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*f", fractionDigits, value);
    std::string text(buffer);
    if (fractionDigits > 0) {
        while (text.back() == '0') text.pop_back();
        if (text.back() == '.') text.pop_back();
    }
    for (char& c : text) {
        if (c == '.') c = ',';
    }
    return text;
}

}  // namespace

std::string byteCountText(std::int64_t bytes) {
    const bool negative = bytes < 0;
    // The magnitude is scaled, and the sign is put back in front at the end.
    double value = std::fabs(static_cast<double>(bytes));
    std::size_t unit = 0;
    // The unit is chosen after rounding, so 999,999 bytes read "1 MB", not "1000 KB".
    for (;;) {
        const double scale = std::pow(10.0, units[unit].fractionDigits);
        // Trace for 999999: in Byte it is at least 1000; in KB, 999.999 rounds to 1000; in MB,
        // 0.999999 rounds to 1.0 with one digit, giving "1 MB".
        const double rounded = std::round(value * scale) / scale;
        if (rounded < 1000.0 || unit + 1 == units.size()) {
            value = rounded;
            break;
        }
        value /= 1000.0;
        ++unit;
    }
    return (negative ? "-" : "") + decimalText(value, units[unit].fractionDigits) + " " + std::string(units[unit].name);
}

}  // namespace varnelo
