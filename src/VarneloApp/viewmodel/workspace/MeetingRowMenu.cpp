/*
 * Assembles a meeting row's context menu from the meeting's pin flag and the project list.
 */
#include "VarneloApp/viewmodel/workspace/MeetingRowMenu.hpp"

namespace varnelo {

std::vector<MeetingRowMenu::Entry> MeetingRowMenu::entries(const MeetingEntry& meeting,
                                                           const std::vector<MeetingProject>& projects) {
    Entry assign{"Projekt zuweisen", Action::assignProject, std::nullopt, {}};
    // No project id on this entry means choosing it clears the meeting's project.
    assign.submenu.push_back({"Ohne Projekt", Action::assignProject, std::nullopt, {}});
    for (const MeetingProject& project : projects) {
        assign.submenu.push_back({project.name, Action::assignProject, project.id, {}});
    }
    // The order is fixed: rename, pin toggle, project submenu, reveal. Only the pin title depends
    // on the meeting.
    return {
        {"Umbenennen", Action::rename, std::nullopt, {}},
        {meeting.pinned ? "Loslösen" : "Anheften", Action::togglePin, std::nullopt, {}},
        std::move(assign),
        {"Im Dateimanager zeigen", Action::reveal, std::nullopt, {}},
    };
}

}  // namespace varnelo
