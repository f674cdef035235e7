#include "MeetingCore/TranscriptTimestampMode.hpp"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>

namespace varnelo {
namespace {

std::string elapsedText(double seconds) {
    // 2^63 seconds and more have no whole-number form; such times stop at the largest one
    // instead of overflowing the conversion.
    constexpr double wholeLimit = 9223372036854775808.0;
    const std::int64_t whole =
        seconds < wholeLimit ? static_cast<std::int64_t>(seconds) : std::numeric_limits<std::int64_t>::max();
    char text[48];
    std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld", static_cast<long long>(whole / 3600),
                  static_cast<long long>(whole / 60 % 60), static_cast<long long>(whole % 60));
    return text;
}

}  // namespace

std::string format(TranscriptTimestampMode mode, double seconds, const RecordingClock& recording) {
    const double clamped = std::isfinite(seconds) && seconds > 0 ? seconds : 0;
    if (mode == TranscriptTimestampMode::elapsed) {
        return elapsedText(clamped);
    }
    const Date moment(recording.startedAt.secondsSinceReferenceDate() + clamped);
    return recording.print(moment, "HH:mm:ss", RecordingClock::Locale::posix);
}

}  // namespace varnelo
