/*
 * Pins down the meeting header's German texts: the label for a stored state word, the
 * hours-minutes-seconds duration, the creation date in the machine's time zone, and the assembled
 * header with its project name and pin help. Most checks call a static formatter of MeetingHeader
 * directly. The last test builds a whole header with MeetingHeader::of from a meeting and a
 * project list and compares it as one value.
 */
#include "VarneloApp/viewmodel/meeting/MeetingHeader.hpp"

#include "support/MachineTimeZone.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>

namespace varnelo::test {
namespace {

TEST(MeetingHeader, SaysTheStateInGermanAndOnlyForTheExactStoredWord) {
    // Only the exact lowercase words get their own label; an empty word, a capitalised word or one
    // with a trailing space falls back to the same label as "starting".
    const struct {
        const char* state;
        const char* label;
    } cases[] = {
        {"recording", "Aufnahme läuft"},
        {"paused", "Pausiert"},
        {"completed", "Aufnahme beendet"},
        {"failed", "Start fehlgeschlagen"},
        {"interrupted", "Unterbrochen · Audio prüfen"},
        {"starting", "Wird vorbereitet"},
        {"", "Wird vorbereitet"},
        {"Recording", "Wird vorbereitet"},
        {"completed ", "Wird vorbereitet"},
    };
    // Streaming the state names the failing input, since the labels alone would not say which row
    // broke.
    for (const auto& each : cases) EXPECT_EQ(MeetingHeader::stateLabel(each.state), each.label) << each.state;
}

// Zero and negative durations give no text, and fractions are cut rather than rounded: 3725.9 s
// becomes 3725 s, which is 1 h, 2 min, 5 s, shown as "01:02:05". Hours may take more than two
// digits: 360000 s shows as "100:00:00".
TEST(MeetingHeader, ShowsOnlyARealDurationAsHoursMinutesAndSeconds) {
    // Used with both signs; the table also holds 1e20 and 0x1p63, which is 2^63, both far beyond
    // any real meeting length.
    const double infinity = std::numeric_limits<double>::infinity();
    const struct {
        double seconds;
        std::optional<std::string> text;
    } cases[] = {
        {0, std::nullopt},
        {-5, std::nullopt},
        {0.4, "00:00:00"},
        {3725.9, "01:02:05"},
        {100 * 3600, "100:00:00"},
        // A damaged library: no duration rather than a made-up one.
        {1e20, std::nullopt},
        {0x1p63, std::nullopt},
        {infinity, std::nullopt},
        {-infinity, std::nullopt},
        {std::nan(""), std::nullopt},
    };
    for (const auto& each : cases) EXPECT_EQ(MeetingHeader::durationText(each.seconds), each.text) << each.seconds;
}

// The same instant must land on different calendar days depending on the machine's zone.
TEST(MeetingHeader, DatesTheMeetingInGermanInTheMachinesZone) {
    // 2026-12-14 17:41:30 UTC.
    const Date created = Date::fromUnixSeconds(1797270090);
    {
        // The inner block ends berlin's lifetime before tokyo is constructed, so the two zone
        // settings never overlap.
        MachineTimeZone berlin("Europe/Berlin");
        // December Berlin is UTC+1, so 17:41 UTC shows as 18:41 on the same day.
        EXPECT_EQ(MeetingHeader::dateText(created), "14. Dez. 2026, 18:41");
    }
    MachineTimeZone tokyo("Asia/Tokyo");
    // Tokyo is UTC+9: 17:41 + 9 h is 02:41, which rolls over to the 15th.
    EXPECT_EQ(MeetingHeader::dateText(created), "15. Dez. 2026, 02:41");
}

// The title and project name carry markup, asterisks and a percent sign, and they must come
// through verbatim rather than be interpreted.
TEST(MeetingHeader, NamesTheProjectOnlyWhileItExists) {
    MachineTimeZone berlin("Europe/Berlin");
    const MeetingProject customers{Uuid::random(), "Kunden *wichtig* 100%"};
    MeetingEntry meeting;
    meeting.id = Uuid::random();
    meeting.title = "<b>x</b> & %1";
    meeting.createdAt = Date::fromUnixSeconds(1797270090);
    meeting.state = "interrupted";
    meeting.duration = 3725.9;
    meeting.pinned = true;
    meeting.projectID = customers.id;

    // The first project in the list has a different id, so the header must pick the project by the
    // meeting's projectID, not by its position.
    const MeetingHeader header = MeetingHeader::of(meeting, {MeetingProject{Uuid::random(), "Intern"}, customers});
    EXPECT_EQ(header, (MeetingHeader{"<b>x</b> & %1", "14. Dez. 2026, 18:41", "Unterbrochen · Audio prüfen", "01:02:05",
                                     "Kunden *wichtig* 100%", true}));
    // A pinned meeting offers to unpin.
    EXPECT_EQ(header.pinHelp(), "Loslösen");

    // The project was deleted; and a meeting in no project.
    EXPECT_EQ(MeetingHeader::of(meeting, {}).project, std::nullopt);
    // With no projectID, even a list that contains the old project yields no project name.
    meeting.projectID.reset();
    meeting.pinned = false;
    EXPECT_EQ(MeetingHeader::of(meeting, {customers}).project, std::nullopt);
    // An unpinned meeting offers to pin.
    EXPECT_EQ(MeetingHeader::of(meeting, {customers}).pinHelp(), "Anheften");
}

}  // namespace
}  // namespace varnelo::test
