#pragma once

#include "MeetingCore/MeetingEntry.hpp"
#include "MeetingCore/MeetingProject.hpp"
#include "MeetingCore/Uuid.hpp"

#include <optional>
#include <string>
#include <vector>

namespace varnelo {

// The context menu of a meeting row in the sidebar, as the entry and the library's projects
// decide it: "Umbenennen", "Loslösen" or "Anheften", the submenu "Projekt zuweisen" ("Ohne
// Projekt", then every project by name in library order, none marked, none disabled) and
// "Im Dateimanager zeigen". The workspace carries the chosen entry out.
class MeetingRowMenu {
public:
    enum class Action { rename, togglePin, assignProject, reveal };

    struct Entry {
        std::string title;
        Action action = Action::rename;
        // For `assignProject`: the project, or none for "Ohne Projekt".
        std::optional<Uuid> project;
        // A submenu's entries; its own action is then not used.
        std::vector<Entry> submenu;

        bool operator==(const Entry&) const = default;
    };

    static std::vector<Entry> entries(const MeetingEntry& meeting, const std::vector<MeetingProject>& projects);
};

}  // namespace varnelo
