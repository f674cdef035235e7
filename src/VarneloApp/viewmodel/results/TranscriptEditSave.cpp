/*
 * Writes a sheet's edits into the meeting's edits file after checking the speaker generation on
 * disk against the form's. Each save starts from `document.edits`, applies the form through
 * `TranscriptEditsChange` and writes the whole result. Any exception from reading or writing
 * becomes a `failed` outcome with its description. Refusals and dropped names are also noted in
 * the form.
 */
#include "VarneloApp/viewmodel/results/TranscriptEditSave.hpp"

#include "MeetingCore/DiarizationResult.hpp"
#include "MeetingCore/MeetingFolder.hpp"
#include "MeetingCore/TranscriptEdits.hpp"
#include "MeetingCore/TranscriptStorage.hpp"
#include "VarneloApp/support/ErrorDescription.hpp"
#include "VarneloApp/viewmodel/results/TranscriptEditsChange.hpp"

namespace varnelo {
namespace {

// The generation of the speaker assignment on disk now, which may be newer than the loaded one.
std::optional<Uuid> storedGeneration(const std::filesystem::path& root, const Uuid& meeting, FileSystem& files) {
    const auto stored = TranscriptStorage::readOptional<DiarizationResult>(
        meetingFolder(root, meeting) / DiarizationResult::fileName, files);
    // Without a diarization file the generation is none, which matches a form opened on a meeting
    // without speakers.
    if (!stored) return std::nullopt;
    return stored->generation;
}

TranscriptEditSave failure() {
    // Relies on `std::current_exception`, so it is called only from inside the `catch` blocks
    // below.
    return {TranscriptEditSave::Outcome::failed, describeError(std::current_exception())};
}

void write(const TranscriptEdits& edits, const std::filesystem::path& root, const Uuid& meeting, FileSystem& files) {
    TranscriptStorage::save(edits, meetingFolder(root, meeting) / TranscriptEdits::fileName, files);
}

}  // namespace

TranscriptEditSave TranscriptEditSave::speakerNames(const std::filesystem::path& root, const Uuid& meeting,
                                                    const TranscriptDocument& document, SpeakerNamesForm& form,
                                                    FileSystem& files) {
    try {
        // The check comes before the write, so a refused save leaves the file untouched.
        if (storedGeneration(root, meeting, files) != form.generation()) {
            form.refuse(namesRefused);
            return {Outcome::refused, namesRefused};
        }
        write(TranscriptEditsChange::withSpeakerNames(document.edits, form.names(), form.generation()), root, meeting,
              files);
        return {};
    } catch (...) {
        return failure();
    }
}

TranscriptEditSave TranscriptEditSave::corrections(const std::filesystem::path& root, const Uuid& meeting,
                                                   const TranscriptDocument& document,
                                                   TranscriptCorrectionForm& form, FileSystem& files) {
    try {
        const bool named = form.offersName();
        // Without a name to save, the disk is not read. For a form opened with generation A while
        // disk holds B, `named` is true and `nameKept` false: the texts are written without the
        // name and the outcome is `savedWithoutName`.
        const bool nameKept = !named || storedGeneration(root, meeting, files) == form.generation();
        const std::optional<std::string> name = named && nameKept ? std::optional(form.name()) : std::nullopt;
        write(TranscriptEditsChange::withBlockCorrections(document.edits, form.block(), form.texts(), name,
                                                          form.generation()),
              root, meeting, files);
        if (nameKept) return {};
        form.nameRefused(nameNotKept);
        return {Outcome::savedWithoutName, nameNotKept};
    } catch (...) {
        return failure();
    }
}

}  // namespace varnelo
