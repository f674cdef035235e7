#pragma once

#include "MeetingCore/MeetingProject.hpp"
#include "MeetingCore/Uuid.hpp"

#include <optional>
#include <string>
#include <vector>

namespace varnelo {

class RecorderViewModel;

// What a meeting's pane lets the user do with the meeting, and when: the "Meeting-Aktionen"
// menu of its header and the two audio buttons under it. Audio and the whole meeting can only
// go to the trash, and audio can only be joined or processed again, while nothing else works
// on the meeting: not its own recording, not another long action, not a worker.
class MeetingActions {
public:
    enum class Action { rename, assignProject, exportMarkdown, exportText, reveal, trashAudio, trashMeeting };

    struct Entry {
        std::string title;
        Action action = Action::rename;
        bool enabled = true;
        // Removes something; drawn as such.
        bool destructive = false;
        // A divider line in place of an entry.
        bool separator = false;
        // For `assignProject`: the project, or none for "Ohne Projekt".
        std::optional<Uuid> project;
        // A submenu's entries; its own action is then not used.
        std::vector<Entry> submenu;

        bool operator==(const Entry&) const = default;
    };

    struct State {
        // The meeting is the one being recorded.
        bool active = false;
        bool isBusy = false;
        bool isRecording = false;
        // A processing worker runs (for any meeting).
        bool workerRunning = false;
        // Saved audio that was not moved to the trash.
        bool hasAudio = false;

        bool operator==(const State&) const = default;

        static State of(const RecorderViewModel& model, const Uuid& meeting);
    };

    // "Umbenennen", "Projekt zuweisen" ("Ohne Projekt", then every project by name in library
    // order, none marked), the two exports, "Im Dateimanager zeigen", "Nur Audio entfernen …",
    // a divider and "In den Papierkorb …".
    static std::vector<Entry> menu(const State& state, const std::vector<MeetingProject>& projects);
    // "Audiodateien …".
    static bool canShowFullAudio(const State& state);
    // "Erneut verarbeiten …".
    static bool canReprocess(const State& state);
};

}  // namespace varnelo
