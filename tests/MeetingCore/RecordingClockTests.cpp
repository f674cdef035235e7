/*
 * Tests how a recording clock, a start moment plus a time-zone identifier, turns offsets into
 * elapsed or wall-clock timestamps, prints dates in fixed locales and is stored as JSON.
 * Wall-clock output uses the recording's own zone when it is known and otherwise the machine's
 * zone at the moment of printing, which the MachineTimeZone guards set. Stored clocks need both
 * keys with the right types, and the timestamp mode accepts only its two exact stored names.
 */
#include "MeetingCore/RecordingClock.hpp"

#include "MeetingCore/TranscriptStorage.hpp"
#include "MeetingCore/TranscriptTimestampMode.hpp"
#include "support/MachineTimeZone.hpp"
#include "support/TempDirectory.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace varnelo {
namespace {

// 2024-03-01 09:15:30 UTC, 10:15:30 in Berlin.
constexpr double marchFirst = 730977330.0;

RecordingClock clockAt(double secondsSinceReferenceDate, std::string zone) {
    return RecordingClock{Date(secondsSinceReferenceDate), std::move(zone)};
}

TEST(TranscriptTimestampMode, PrintsElapsedTimeWithUnlimitedHours) {
    struct Case {
        double seconds;
        std::string expected;
    };
    const double infinity = std::numeric_limits<double>::infinity();
    // Fractions are cut off, not rounded (59.999 prints 59 seconds), hours grow past 99 without
    // wrapping, and negative, NaN and infinite offsets all print as zero.
    const std::vector<Case> cases = {
        {0, "00:00:00"},
        {59.999, "00:00:59"},
        {61.5, "00:01:01"},
        {3600, "01:00:00"},
        {86399, "23:59:59"},
        {360000, "100:00:00"},
        {-5, "00:00:00"},
        {std::nan(""), "00:00:00"},
        {infinity, "00:00:00"},
        {-infinity, "00:00:00"},
        {1e300, "2562047788015215:30:07"},  // beyond whole numbers: the largest one
    };
    const RecordingClock clock = clockAt(marchFirst, "Europe/Berlin");
    // The 1e300 expectation is 9223372036854775807 seconds, the largest signed 64-bit value:
    // 2562047788015215 hours make 9223372036854774000 seconds, and the remaining 1807 seconds are
    // 30:07. Positive infinity still prints zero, so it counts as not finite rather than as huge.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seconds);
        EXPECT_EQ(format(TranscriptTimestampMode::elapsed, c.seconds, clock), c.expected);
    }
}

TEST(TranscriptTimestampMode, PrintsTheTimeOfDayInTheRecordingsZone) {
    struct Case {
        RecordingClock clock;
        double seconds;
        std::string expected;
    };
    // Start time plus offset, truncated to whole seconds: 30 s plus 45.9 s prints 10:16:15, and a
    // start 0.75 s past the second plus 0.5 s reaches 1.25 s and prints 10:15:31, so fractions are
    // added before cutting off. Negative and NaN offsets print the start itself.
    const std::vector<Case> cases = {
        {clockAt(marchFirst, "Europe/Berlin"), 0, "10:15:30"},
        {clockAt(marchFirst, "Europe/Berlin"), 45.9, "10:16:15"},
        {clockAt(marchFirst, "Europe/Berlin"), -10, "10:15:30"},
        {clockAt(marchFirst, "Europe/Berlin"), std::nan(""), "10:15:30"},
        {clockAt(marchFirst + 0.75, "Europe/Berlin"), 0.5, "10:15:31"},
        {clockAt(marchFirst, "Asia/Kolkata"), 0, "14:45:30"},
        {clockAt(marchFirst, "America/New_York"), 0, "04:15:30"},
        // 23:59:50 in Berlin, 15 seconds later is the next day.
        {clockAt(marchFirst + 13 * 3600 + 44 * 60 + 20, "Europe/Berlin"), 15, "00:00:05"},
        // 2024-03-31 01:59:50 CET; 15 seconds later the clocks have jumped to summer time.
        {clockAt(733539590.0, "Europe/Berlin"), 15, "03:00:05"},
    };
    // The machine's zone is one used by no case, so every expectation must come from the
    // recording's own zone; Kolkata is UTC+5:30 and New York UTC−5 in March.
    const test::MachineTimeZone machine("Pacific/Auckland");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.clock.timeZoneIdentifier + " " + std::to_string(c.seconds));
        EXPECT_EQ(format(TranscriptTimestampMode::clock, c.seconds, c.clock), c.expected);
    }
}

TEST(RecordingClock, UnknownZonePrintsInTheMachinesZone) {
    // Lower case and a trailing space are enough to make a real zone unknown.
    for (const std::string zone : {"Mars/Olympus", "", "Etc/Unknown", "europe/berlin "}) {
        SCOPED_TRACE(zone);
        const RecordingClock clock = clockAt(marchFirst, zone);
        EXPECT_FALSE(clock.hasKnownTimeZone());
        {
            // The same clock prints different times under two machine zones, so the fallback zone
            // is looked up when printing, not fixed when the clock is made.
            const test::MachineTimeZone machine("Asia/Kolkata");
            EXPECT_EQ(format(TranscriptTimestampMode::clock, 0, clock), "14:45:30");
        }
        {
            const test::MachineTimeZone machine("America/New_York");
            EXPECT_EQ(format(TranscriptTimestampMode::clock, 0, clock), "04:15:30");
            // Date printing falls back to the machine's zone the same way timestamps do.
            EXPECT_EQ(clock.print(clock.startedAt, "dd.MM.yyyy, HH:mm", RecordingClock::Locale::german),
                      "01.03.2024, 04:15");
        }
    }
    EXPECT_TRUE(clockAt(marchFirst, "Europe/Berlin").hasKnownTimeZone());
}

TEST(RecordingClock, NewClockTakesTheMachinesZoneAndTheCurrentTime) {
    const test::MachineTimeZone machine("Asia/Kolkata");
    EXPECT_EQ(RecordingClock::currentTimeZoneIdentifier(), "Asia/Kolkata");
    const Date before = Date::now();
    // startingNow takes both its zone and its start from the machine at the call, bracketed here
    // by two readings.
    const RecordingClock clock = RecordingClock::startingNow();
    EXPECT_EQ(clock.timeZoneIdentifier, "Asia/Kolkata");
    EXPECT_LE(before, clock.startedAt);
    EXPECT_LE(clock.startedAt, Date::now());
}

TEST(RecordingClock, PrintsDatesWithTheFixedLocales) {
    const RecordingClock clock = clockAt(marchFirst, "Europe/Berlin");
    using Locale = RecordingClock::Locale;
    EXPECT_EQ(clock.print(clock.startedAt, "dd.MM.yyyy, HH:mm", Locale::german), "01.03.2024, 10:15");
    // The locale decides month names: März for German, March for POSIX.
    EXPECT_EQ(clock.print(clock.startedAt, "d. MMMM yyyy", Locale::german), "1. M\u00E4rz 2024");
    EXPECT_EQ(clock.print(clock.startedAt, "d MMMM yyyy", Locale::posix), "1 March 2024");
    // Moments a calendar cannot reach still print, pinned to its range.
    EXPECT_FALSE(clock.print(Date(1e300), "dd.MM.yyyy", Locale::german).empty());
    // NaN prints as the Unix epoch at Berlin's winter offset, one hour after midnight UTC,
    // although Date counts seconds from a later reference date.
    EXPECT_EQ(clock.print(Date(std::nan("")), "dd.MM.yyyy HH:mm", Locale::german), "01.01.1970 01:00");
}

TEST(RecordingClock, JsonRoundTripKeepsStartAndZoneExactly) {
    const test::TempDirectory folder;
    // The fractional start checks that seconds survive without rounding; the unknown zone and
    // negative start show both values are stored as given.
    for (const RecordingClock& clock : {clockAt(marchFirst + 0.123456789, "Europe/Berlin"),
                                        clockAt(-1.5, "Mars/Olympus")}) {
        SCOPED_TRACE(clock.timeZoneIdentifier);
        const Json json = parseJson(toJsonText(clock));
        // Exactly two keys: the start as seconds since the reference date, and the zone identifier
        // string.
        EXPECT_EQ(json.size(), 2u);
        EXPECT_EQ(json.at("startedAt").get<double>(), clock.startedAt.secondsSinceReferenceDate());
        EXPECT_EQ(json.at("timeZoneIdentifier").get<std::string>(), clock.timeZoneIdentifier);

        const auto path = folder / std::string(RecordingClock::fileName);
        TranscriptStorage::save(clock, path);
        const auto read = TranscriptStorage::readOptional<RecordingClock>(path);
        ASSERT_TRUE(read.has_value());
        EXPECT_EQ(read->startedAt, clock.startedAt);
        EXPECT_EQ(read->timeZoneIdentifier, clock.timeZoneIdentifier);
    }
    EXPECT_EQ(RecordingClock::fileName, "capture-clock.json");
}

TEST(RecordingClock, ReadingNeedsBothKeysWithTheirTypes) {
    // Unknown keys are ignored when reading.
    const RecordingClock read = fromJsonText<RecordingClock>(
        R"({"startedAt": 730977330.5, "timeZoneIdentifier": "Europe/Berlin", "extra": [1]})");
    EXPECT_EQ(read.startedAt, Date(730977330.5));
    EXPECT_EQ(read.timeZoneIdentifier, "Europe/Berlin");

    // Each entry lacks a key, gives a key the wrong JSON type or null, or is not an object at all.
    const std::vector<std::string> unreadable = {
        R"({"startedAt": 730977330.5})",
        R"({"timeZoneIdentifier": "Europe/Berlin"})",
        R"({"startedAt": "730977330.5", "timeZoneIdentifier": "Europe/Berlin"})",
        R"({"startedAt": null, "timeZoneIdentifier": "Europe/Berlin"})",
        R"({"startedAt": 730977330.5, "timeZoneIdentifier": null})",
        R"({"startedAt": 730977330.5, "timeZoneIdentifier": 1})",
        R"([730977330.5, "Europe/Berlin"])",
    };
    for (const std::string& text : unreadable) {
        SCOPED_TRACE(text);
        EXPECT_THROW(fromJsonText<RecordingClock>(text), JsonCodingError);
    }
}

TEST(TranscriptTimestampMode, AcceptsExactlyItsTwoStoredNames) {
    EXPECT_EQ(fromStoredName<TranscriptTimestampMode>("elapsed"), TranscriptTimestampMode::elapsed);
    EXPECT_EQ(fromStoredName<TranscriptTimestampMode>("clock"), TranscriptTimestampMode::clock);
    // Names are matched exactly, with no case folding, no trimming and no empty default.
    for (const std::string_view name : {"Clock", "ELAPSED", "clock ", "", "time"}) {
        EXPECT_EQ(fromStoredName<TranscriptTimestampMode>(name), std::nullopt) << name;
    }
    EXPECT_EQ(storedName(TranscriptTimestampMode::clock), "clock");
}

}  // namespace
}  // namespace varnelo
