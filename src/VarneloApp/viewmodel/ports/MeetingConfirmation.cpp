/*
 * Builds, by value, the fixed questions a meeting's pane asks before acting; each is an aggregate
 * filled by designated initialisers, and only `reprocess` takes arguments, folding them into its
 * message.
 */
#include "VarneloApp/viewmodel/ports/MeetingConfirmation.hpp"

namespace varnelo {

// With phraseCount 3 the message begins "Verwendet: " plus the model name, then ", 3 bevorzugte
// Begriffe."; `destructive` keeps its default false.
MeetingConfirmation MeetingConfirmation::reprocess(std::string_view modelName, std::size_t phraseCount) {
    return {
        .title = "Gespeichertes Audio erneut verarbeiten?",
        .message = "Verwendet: " + std::string(modelName) + ", " + std::to_string(phraseCount) +
                   " bevorzugte Begriffe. Der bisherige Transkriptstand mit Korrekturen und Zusammenfassung wird als "
                   "Version gesichert. Neue Erkennungsergebnisse können abweichen; Sprecherbenennungen müssen danach "
                   "erneut geprüft werden. Das Audio bleibt unverändert.",
        .confirm = "Erneut verarbeiten",
    };
}

MeetingConfirmation MeetingConfirmation::audioToTrash() {
    // Marked destructive, since its confirm button removes the audio.
    return {
        .title = "Nur das Audio entfernen?",
        .message = "Alle vollständigen Tonspuren und Audioabschnitte werden in den Papierkorb verschoben. Transkript, "
                   "Notizen und bisherige Versionen bleiben. Eine erneute Spracherkennung ist danach nicht mehr möglich. "
                   "Noch nicht erkannte Inhalte gehen mit dem Audio verloren.",
        .confirm = "Audio in den Papierkorb",
        .destructive = true,
    };
}

MeetingConfirmation MeetingConfirmation::meetingToTrash() {
    // Marked destructive, like the audio-only removal, since the meeting leaves the library.
    return {
        .title = "Meeting in den Papierkorb verschieben?",
        .message = "Die Aufnahme und Notizen werden aus deiner Bibliothek entfernt. Die Dateien bleiben zunächst im "
                   "Papierkorb.",
        .confirm = "In den Papierkorb",
        .destructive = true,
    };
}

}  // namespace varnelo
