#pragma once

#include "MeetingCore/Date.hpp"
#include "MeetingCore/JsonCoding.hpp"

#include <string>
#include <string_view>

namespace varnelo {

// Ties recording time 0 to the wall clock: the moment the capture started and the time zone
// the user was in, so recording times can be printed as times of day.
struct RecordingClock {
    // The fixed locales of printed dates, so digits and separators never follow the user's.
    enum class Locale {
        posix,   // "en_US_POSIX"
        german,  // "de_DE"
    };

    static constexpr std::string_view fileName = "capture-clock.json";

    Date startedAt;
    // A zone of the time-zone database ("Europe/Berlin"); stored unchanged even when it names
    // no known zone.
    std::string timeZoneIdentifier;

    // The zone the machine is in now, as the time-zone database names it.
    static std::string currentTimeZoneIdentifier();
    // A clock for a capture that starts now, in the machine's zone.
    static RecordingClock startingNow();

    // Whether the identifier names a zone of the time-zone database.
    bool hasKnownTimeZone() const;

    // Prints `moment` with an ICU date pattern ("HH:mm:ss", "dd.MM.yyyy, HH:mm") in this
    // clock's zone, or in the machine's zone when the identifier names no known zone.
    std::string print(Date moment, std::string_view pattern, Locale locale) const;
    // The locale's own pattern for the fields an ICU skeleton names ("yMMMdjm": abbreviated
    // date with the time in hours and minutes), for `print`.
    static std::string patternForSkeleton(std::string_view skeleton, Locale locale);

    Json toJson() const;
    static RecordingClock fromJson(const Json& json);
};

}  // namespace varnelo
