#pragma once

#include "MeetingCore/Date.hpp"
#include "MeetingCore/MeetingEntry.hpp"
#include "MeetingCore/MeetingProject.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace varnelo {

// What the top of a meeting's pane says about it: the title as stored, the creation time, the
// state in German, the recorded duration and the project it is filed under, and the pin.
struct MeetingHeader {
    std::string title;
    // "14. Dez. 2026, 18:41": abbreviated date and time in German, in the machine's zone.
    std::string date;
    std::string state;
    // Only for a real recorded duration.
    std::optional<std::string> duration;
    // The name of the project the meeting is filed under, when that project exists.
    std::optional<std::string> project;
    bool pinned = false;

    bool operator==(const MeetingHeader&) const = default;

    static MeetingHeader of(const MeetingEntry& meeting, const std::vector<MeetingProject>& projects);

    // The German word for a stored state, compared exactly; "Wird vorbereitet" for anything
    // unknown.
    static std::string stateLabel(std::string_view state);
    // "HH:MM:SS" for a duration above zero; none for zero, a negative, non-finite or
    // impossibly large value (2^63 seconds or more), which shows no duration at all.
    static std::optional<std::string> durationText(double seconds);
    static std::string dateText(Date date);
    // The pin button's tooltip: what pressing it does.
    std::string pinHelp() const { return pinned ? "Loslösen" : "Anheften"; }
};

}  // namespace varnelo
