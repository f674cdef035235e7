#include "MeetingCore/RecordingClock.hpp"

#include <unicode/dtptngen.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>
#include <unicode/ucal.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <stdexcept>
#include <utility>

namespace varnelo {
namespace {

std::string utf8(const icu::UnicodeString& text) {
    std::string result;
    text.toUTF8String(result);
    return result;
}

icu::UnicodeString utf16(std::string_view text) {
    return icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<std::int32_t>(text.size())));
}

// No value when the identifier names no zone (ICU then hands out its unknown zone).
std::unique_ptr<icu::TimeZone> knownZone(std::string_view identifier) {
    std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::createTimeZone(utf16(identifier)));
    icu::UnicodeString resolved;
    if (!zone || zone->getID(resolved) == UNICODE_STRING_SIMPLE(UCAL_UNKNOWN_ZONE_ID)) {
        return nullptr;
    }
    return zone;
}

// Making a formatter loads locale data (tens of microseconds); the meeting view prints a time
// stamp per segment, so every thread keeps its formatters and only swaps the zone per call.
icu::Locale icuLocale(RecordingClock::Locale locale) {
    return icu::Locale(locale == RecordingClock::Locale::german ? "de_DE" : "en_US_POSIX");
}

icu::SimpleDateFormat& formatter(std::string_view pattern, RecordingClock::Locale locale) {
    thread_local std::map<std::pair<std::string, RecordingClock::Locale>, std::unique_ptr<icu::SimpleDateFormat>>
        formatters;
    auto& slot = formatters[{std::string(pattern), locale}];
    if (!slot) {
        UErrorCode status = U_ZERO_ERROR;
        auto made = std::make_unique<icu::SimpleDateFormat>(utf16(pattern), icuLocale(locale), status);
        if (U_FAILURE(status)) {
            throw std::runtime_error(std::string("date formatter: ") + u_errorName(status));
        }
        slot = std::move(made);
    }
    return *slot;
}

// ICU's calendar computes correctly only within about ±5 million years; a moment outside (or
// not a number) is pinned to that range instead of printing garbage.
UDate icuMoment(Date moment) {
    constexpr double limit = 8.64e15;  // milliseconds in 100 million days
    const double milliseconds = moment.unixSeconds() * 1000.0;
    return std::isnan(milliseconds) ? 0.0 : std::clamp(milliseconds, -limit, limit);
}

}  // namespace

std::string RecordingClock::currentTimeZoneIdentifier() {
    const std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::createDefault());
    icu::UnicodeString identifier;
    return utf8(zone->getID(identifier));
}

RecordingClock RecordingClock::startingNow() { return RecordingClock{Date::now(), currentTimeZoneIdentifier()}; }

bool RecordingClock::hasKnownTimeZone() const { return knownZone(timeZoneIdentifier) != nullptr; }

std::string RecordingClock::print(Date moment, std::string_view pattern, Locale locale) const {
    icu::SimpleDateFormat& format = formatter(pattern, locale);
    std::unique_ptr<icu::TimeZone> zone = knownZone(timeZoneIdentifier);
    format.adoptTimeZone(zone ? zone.release() : icu::TimeZone::createDefault());
    icu::UnicodeString text;
    return utf8(format.format(icuMoment(moment), text));
}

std::string RecordingClock::patternForSkeleton(std::string_view skeleton, Locale locale) {
    UErrorCode status = U_ZERO_ERROR;
    const std::unique_ptr<icu::DateTimePatternGenerator> generator(
        icu::DateTimePatternGenerator::createInstance(icuLocale(locale), status));
    icu::UnicodeString pattern;
    if (U_SUCCESS(status)) pattern = generator->getBestPattern(utf16(skeleton), status);
    if (U_FAILURE(status)) throw std::runtime_error(std::string("date pattern: ") + u_errorName(status));
    return utf8(pattern);
}

Json RecordingClock::toJson() const {
    return {{"startedAt", encodeJson(startedAt)}, {"timeZoneIdentifier", timeZoneIdentifier}};
}

RecordingClock RecordingClock::fromJson(const Json& json) {
    return RecordingClock{requireKey<Date>(json, "startedAt"), requireKey<std::string>(json, "timeZoneIdentifier")};
}

}  // namespace varnelo
