/*
 * Builds the header of a meeting's pane from a library entry: `of` combines the German state
 * label, the formatted creation time and the checked duration, and looks the project up by id. The
 * helpers read only their argument, plus the machine's current zone for the date.
 */
#include "VarneloApp/viewmodel/meeting/MeetingHeader.hpp"

#include "MeetingCore/RecordingClock.hpp"
#include "VarneloApp/support/DurationText.hpp"

#include <algorithm>
#include <cmath>

namespace varnelo {

MeetingHeader MeetingHeader::of(const MeetingEntry& meeting, const std::vector<MeetingProject>& projects) {
    MeetingHeader header{meeting.title, dateText(meeting.createdAt), stateLabel(meeting.state),
                         durationText(meeting.duration), std::nullopt, meeting.pinned};
    // No project id, or an id missing from `projects`, leaves the project empty; with duplicate
    // ids `find_if` takes the first match's name.
    if (meeting.projectID) {
        const auto project = std::find_if(projects.begin(), projects.end(),
                                          [&](const MeetingProject& candidate) { return candidate.id == *meeting.projectID; });
        if (project != projects.end()) header.project = project->name;
    }
    return header;
}

std::string MeetingHeader::stateLabel(std::string_view state) {
    if (state == MeetingEntry::recording) return "Aufnahme läuft";
    if (state == MeetingEntry::paused) return "Pausiert";
    if (state == MeetingEntry::completed) return "Aufnahme beendet";
    if (state == MeetingEntry::failed) return "Start fehlgeschlagen";
    if (state == MeetingEntry::interrupted) return "Unterbrochen · Audio prüfen";
    return "Wird vorbereitet";
}

std::optional<std::string> MeetingHeader::durationText(double seconds) {
    // A damaged or hand-edited library may hold anything; such a value is no duration.
    constexpr double limit = 0x1p63;
    // `isfinite` must come first: NaN fails both comparisons and would otherwise pass. For example
    // 0 or -5 gives none, while 3725 goes on to the shared formatter.
    if (!std::isfinite(seconds) || seconds <= 0 || seconds >= limit) return std::nullopt;
    return varnelo::durationText(seconds);
}

std::string MeetingHeader::dateText(Date date) {
    // The pattern is a function-local static, so it is resolved once on the first call and reused
    // after that.
    static const std::string pattern = RecordingClock::patternForSkeleton("yMMMdjm", RecordingClock::Locale::german);
    // The clock is built on each call with the zone current at that moment, so a change of the
    // machine's zone shows at the next call.
    const RecordingClock machine{date, RecordingClock::currentTimeZoneIdentifier()};
    return machine.print(date, pattern, RecordingClock::Locale::german);
}

}  // namespace varnelo
