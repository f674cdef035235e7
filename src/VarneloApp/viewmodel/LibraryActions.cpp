#include "VarneloApp/viewmodel/RecorderViewModel.hpp"

#include "MeetingCore/DurableFiles.hpp"
#include "MeetingCore/MeetingError.hpp"
#include "MeetingCore/MeetingFolder.hpp"
#include "MeetingCore/RecordingClock.hpp"
#include "MeetingCore/SummaryArtifact.hpp"
#include "MeetingCore/TranscriptStorage.hpp"
#include "VarneloApp/support/ErrorDescription.hpp"

#include <algorithm>
#include <string_view>

namespace varnelo {

namespace {

// The meeting's library entry, left in its folder when the folder goes to the trash, so the
// user who restores it finds its notes and details.
constexpr std::string_view libraryEntryFileName = "library-entry.json";

}  // namespace

// The one road by which the windows change a library entry: the change runs on a copy in one
// library update, which checks and writes the whole library before it is adopted.
bool RecorderViewModel::editMeeting(const Uuid& id, const std::function<void(MeetingEntry&)>& change) {
    if (!library_) {
        assign(errorMessage_, std::string(libraryUnavailable), RecorderChange::messages);
        return false;
    }
    try {
        updateLibraryAndWait([&](LibrarySnapshot& snapshot) {
            MeetingEntry* entry = snapshot.meeting(id);
            if (!entry) throw MeetingError::invalidData("Meeting nicht gefunden.");
            change(*entry);
        });
    } catch (...) {
        assign(errorMessage_, describeError(std::current_exception()), RecorderChange::messages);
        return false;
    }
    publishLibrary();
    return true;
}

// Meetings as a whole ------------------------------------------------------------------------------

// Only the text a meeting row offers when dragged: "varnelo:" and the canonical upper-case id,
// nothing around it, so no other text dropped on a project ever moves a meeting.
bool RecorderViewModel::moveMeeting(const std::string& payload, const Uuid& projectID) {
    constexpr std::string_view prefix = "varnelo:";
    if (!payload.starts_with(prefix)) return false;
    const std::string_view text = std::string_view(payload).substr(prefix.size());
    const std::optional<Uuid> meeting = Uuid::parse(text);
    if (!meeting || meeting->text() != text) return false;
    const auto& projects = libraryState_.projects;
    if (std::none_of(projects.begin(), projects.end(), [&](const MeetingProject& project) {
            return project.id == projectID;
        })) {
        return false;
    }
    if (!libraryState_.meeting(*meeting)) return false;
    return editMeeting(*meeting, [&](MeetingEntry& entry) { entry.projectID = projectID; });
}

void RecorderViewModel::confirmUnsavedNotes(std::function<void(bool proceed)> proceed) {
    std::vector<Uuid> unsaved;
    for (const MeetingEntry& entry : libraryState_.meetings) {
        if (hasDetailChanges(entry)) unsaved.push_back(entry.id);
    }
    if (unsaved.empty()) return proceed(true);
    ports_.dialogs.askUnsavedDetails([weak = weak_from_this(), unsaved,
                                      proceed = std::move(proceed)](RecorderDialogs::UnsavedDetailsAnswer answer) {
        switch (answer) {
            case RecorderDialogs::UnsavedDetailsAnswer::saveAndQuit: {
                // Stops at the first meeting that cannot be saved: its edit says why.
                const auto model = weak.lock();
                proceed(model && std::all_of(unsaved.begin(), unsaved.end(),
                                             [&](const Uuid& id) { return model->saveDetails(id); }));
                return;
            }
            case RecorderDialogs::UnsavedDetailsAnswer::discard: return proceed(true);
            case RecorderDialogs::UnsavedDetailsAnswer::cancel: return proceed(false);
        }
    });
}

void RecorderViewModel::revealMeeting(const Uuid& id) {
    if (libraryState_.meeting(id)) ports_.shell.openFolder(meetingFolder(root_, id));
}

void RecorderViewModel::exportMeeting(const Uuid& id, bool plain, MeetingExport::Content content, Done done) {
    const MeetingEntry* entry = libraryState_.meeting(id);
    if (!entry) {
        if (done) done();
        return;
    }
    std::string name = entry->title;
    std::replace(name.begin(), name.end(), '/', '-');
    name += plain ? ".txt" : ".md";
    ports_.dialogs.chooseExportPath(
        name, plain,
        [weak = weak_from_this(), entry = *entry, plain, content,
         done = std::move(done)](std::optional<std::filesystem::path> location) {
            const auto model = weak.lock();
            if (model && location) model->writeExport(entry, plain, content, *location);
            if (done) done();
        });
}

// What the user sees, unsaved details included, written whole or not at all.
void RecorderViewModel::writeExport(const MeetingEntry& entry, bool plain, MeetingExport::Content content,
                                    const std::filesystem::path& location) {
    try {
        const std::filesystem::path folder = meetingFolder(root_, entry.id);
        std::optional<TranscriptDocument> transcript;
        if (database_) transcript = TranscriptStorage::load(entry.id, root_, *database_);
        const auto summary = TranscriptStorage::readOptional<SummaryArtifact>(folder / SummaryArtifact::fileName);
        const auto clock = TranscriptStorage::readOptional<RecordingClock>(folder / RecordingClock::fileName);
        const std::string text =
            MeetingExport::render(meetingForExport(entry), plain, transcript, summary, content, clock);
        DurableFiles::replaceAtomically(location, bytesOf(text));
    } catch (...) {
        assign(errorMessage_, "Export fehlgeschlagen: " + describeError(std::current_exception()),
               RecorderChange::messages);
    }
}

void RecorderViewModel::trashMeeting(const Uuid& id) {
    if (activeSessionID_ == id || isBusy_ || stopping_ || inference_->isRunning()) return;
    const MeetingEntry* stored = libraryState_.meeting(id);
    if (!stored) return;
    const MeetingEntry entry = *stored;
    const std::filesystem::path folder = meetingFolder(root_, id);
    try {
        TranscriptStorage::save(entry, folder / libraryEntryFileName);
        const std::filesystem::path inTrash = ports_.trash.moveToTrash(folder);
        try {
            forgetMeeting(entry);
        } catch (...) {
            ports_.trash.restore(inTrash, folder);
            throw;
        }
    } catch (...) {
        assign(errorMessage_, "Meeting konnte nicht entfernt werden: " + describeError(std::current_exception()),
               RecorderChange::messages);
        return;
    }
    publishLibrary();
    dropDetailDrafts(id);
    if (automaticallySavedMeetings_.erase(id) > 0) notify(RecorderChange::drafts);
}

// The library first, then the jobs: a meeting the library still lists keeps everything it
// needs, and when the jobs cannot go the entry comes back, so nothing of it goes unless all
// of it goes.
void RecorderViewModel::forgetMeeting(const MeetingEntry& entry) {
    if (!library_) throw MeetingError::storage(libraryUnavailable);
    const auto& meetings = library_->snapshot().meetings;
    const auto position = std::find(meetings.begin(), meetings.end(), entry) - meetings.begin();
    updateLibraryAndWait([&](LibrarySnapshot& snapshot) {
        std::erase_if(snapshot.meetings, [&](const MeetingEntry& meeting) { return meeting.id == entry.id; });
    });
    if (!database_) return;
    try {
        database_->forgetSession(entry.id);
    } catch (...) {
        updateLibraryAndWait([&](LibrarySnapshot& snapshot) {
            snapshot.meetings.insert(snapshot.meetings.begin() + position, entry);
        });
        throw;
    }
}

}  // namespace varnelo
