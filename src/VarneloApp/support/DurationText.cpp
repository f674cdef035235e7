#include "VarneloApp/support/DurationText.hpp"

#include <cmath>
#include <cstdint>
#include <cstdio>

namespace varnelo {

std::string durationText(double seconds) {
    // Anything a 64-bit count cannot hold (and NaN) shows as zero instead of overflowing.
    constexpr double limit = 9.2e18;
    const std::int64_t whole = std::isfinite(seconds) && seconds > 0 && seconds < limit
                                   ? static_cast<std::int64_t>(std::trunc(seconds))
                                   : 0;
    char text[48];
    std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld", static_cast<long long>(whole / 3600),
                  static_cast<long long>((whole / 60) % 60), static_cast<long long>(whole % 60));
    return text;
}

}  // namespace varnelo
