#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace varnelo {

// A question a meeting's pane asks before it acts: the title (which the dialog repeats as its
// text), the explanation, and the button that goes ahead, followed by "Abbrechen", which only
// closes the dialog.
struct MeetingConfirmation {
    std::string title;
    std::string message;
    std::string confirm;
    // The button removes something and is drawn as such.
    bool destructive = false;

    bool operator==(const MeetingConfirmation&) const = default;

    // "Gespeichertes Audio erneut verarbeiten?", naming the recogniser and how many preferred
    // terms it will be given.
    static MeetingConfirmation reprocess(std::string_view modelName, std::size_t phraseCount);
    // "Nur das Audio entfernen?"
    static MeetingConfirmation audioToTrash();
    // "Meeting in den Papierkorb verschieben?"
    static MeetingConfirmation meetingToTrash();
};

}  // namespace varnelo
