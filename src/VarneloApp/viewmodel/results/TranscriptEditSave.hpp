#pragma once

#include "MeetingCore/FileSystem.hpp"
#include "MeetingCore/TranscriptDocument.hpp"
#include "MeetingCore/Uuid.hpp"
#include "VarneloApp/viewmodel/results/SpeakerNamesForm.hpp"
#include "VarneloApp/viewmodel/results/TranscriptCorrectionForm.hpp"

#include <filesystem>
#include <string>

namespace varnelo {

// One save of a transcript sheet into the meeting's "transcript-edits.json" (written whole,
// atomically, 0600), starting from the edits of the transcript as loaded.
//
// Names belong to one speaker assignment: a sheet keeps the generation it was opened with, and
// when the speaker worker has made the assignment again since (the meeting folder's
// "diarization.json" holds another generation), the voices behind the speaker IDs may have
// changed. Names typed for the old voices are then refused and nothing is written; the
// corrected texts of a block do not depend on speakers and are still saved.
struct TranscriptEditSave {
    enum class Outcome {
        saved,
        // The corrected texts were written, the speaker name was refused.
        savedWithoutName,
        // Nothing was written: the speaker assignment changed.
        refused,
        // Nothing was written: the file could not be read or written.
        failed,
    };

    static constexpr const char* namesRefused =
        "Die Sprecherzuordnung wurde inzwischen neu berechnet. Die Namen wurden nicht gespeichert: Bitte das "
        "Fenster schließen und die Stimmen erneut benennen.";
    static constexpr const char* nameNotKept =
        "Die Korrekturen sind gespeichert. Der Sprechername wurde nicht übernommen, weil die Sprecherzuordnung "
        "inzwischen neu berechnet wurde.";

    Outcome outcome = Outcome::saved;
    // Why it was refused or failed, or what was not kept; empty when everything was saved.
    std::string message;

    // The form's names, each trimmed and cut to 100 characters, blank ones dropped, for its
    // speaker assignment; a refusal is also noted in the form.
    static TranscriptEditSave speakerNames(const std::filesystem::path& root, const Uuid& meeting,
                                           const TranscriptDocument& document, SpeakerNamesForm& form,
                                           FileSystem& files = FileSystem::real());
    // The form's texts for every segment of its block and, for a diarized speaker, the name; a
    // name that was not kept is also noted in the form.
    static TranscriptEditSave corrections(const std::filesystem::path& root, const Uuid& meeting,
                                          const TranscriptDocument& document, TranscriptCorrectionForm& form,
                                          FileSystem& files = FileSystem::real());
};

}  // namespace varnelo
