#include "VarneloApp/viewmodel/RecorderViewModel.hpp"

#include "VarneloApp/support/ErrorDescription.hpp"

namespace varnelo {

namespace {

std::vector<MeetingFieldDefinition> fieldDefinitions(const LibrarySnapshot& library) {
    return library.customFields.value_or(std::vector<MeetingFieldDefinition>{});
}

// Stores the meeting's draft; whether that changed anything.
template <class Draft>
bool storeDraft(std::map<Uuid, Draft>& drafts, const Uuid& id, const Draft& draft) {
    const auto [stored, added] = drafts.try_emplace(id, draft);
    if (!added && stored->second == draft) return false;
    stored->second = draft;
    return true;
}

}  // namespace

// Drafts -------------------------------------------------------------------------------------------

// Every write of a note or details draft plans the autosaves again, changed or not.
void RecorderViewModel::setNoteDraft(const Uuid& id, const std::string& notes) {
    if (storeDraft(noteDrafts_, id, notes)) notify(RecorderChange::drafts);
    scheduleDetailAutosaves();
}

void RecorderViewModel::setMetadataDraft(const Uuid& id, const MeetingMetadata& metadata) {
    if (storeDraft(metadataDrafts_, id, metadata)) notify(RecorderChange::drafts);
    scheduleDetailAutosaves();
}

void RecorderViewModel::setSummaryDraft(const Uuid& id, const std::string& hint) {
    if (storeDraft(summaryDrafts_, id, hint)) notify(RecorderChange::drafts);
}

// What the windows show and export ----------------------------------------------------------------

MeetingMetadata RecorderViewModel::metadata(const MeetingEntry& entry) const {
    const auto draft = metadataDrafts_.find(entry.id);
    const MeetingMetadata base = draft != metadataDrafts_.end() ? draft->second : entry.metadata.value_or(MeetingMetadata{});
    return base.resolving(fieldDefinitions(libraryState_));
}

// Compared with the entry handed in, not with the library's copy of it.
bool RecorderViewModel::hasDetailChanges(const MeetingEntry& entry) const {
    const auto note = noteDrafts_.find(entry.id);
    if (note != noteDrafts_.end() && note->second != entry.notes) return true;
    return metadata(entry) != entry.metadata.value_or(MeetingMetadata{}).resolving(fieldDefinitions(libraryState_));
}

MeetingEntry RecorderViewModel::meetingForExport(const MeetingEntry& entry) const {
    const MeetingEntry* stored = libraryState_.meeting(entry.id);
    MeetingEntry copy = stored ? *stored : entry;
    if (const auto note = noteDrafts_.find(entry.id); note != noteDrafts_.end()) copy.notes = note->second;
    copy.metadata = metadata(copy);
    return copy;
}

// Saving --------------------------------------------------------------------------------------------

bool RecorderViewModel::saveDetails(const Uuid& id) {
    const MeetingEntry* entry = libraryState_.meeting(id);
    if (!entry) return false;
    if (!editMeeting(id, storingDetails(*entry))) {
        // The drafts stay, so nothing typed is lost; `editMeeting` says why.
        return false;
    }
    dropDetailDrafts(id);
    return true;
}

std::function<void(MeetingEntry&)> RecorderViewModel::storingDetails(const MeetingEntry& entry) const {
    const auto note = noteDrafts_.find(entry.id);
    return [notes = note != noteDrafts_.end() ? note->second : entry.notes, details = metadata(entry)](
               MeetingEntry& stored) {
        stored.notes = notes;
        stored.metadata = details;
    };
}

void RecorderViewModel::dropDetailDrafts(const Uuid& id) {
    if (const auto task = detailAutosaveTasks_.find(id); task != detailAutosaveTasks_.end()) {
        task->second.cancel();
        detailAutosaveTasks_.erase(task);
    }
    if (noteDrafts_.erase(id) > 0) notify(RecorderChange::drafts);
    scheduleDetailAutosaves();
    if (metadataDrafts_.erase(id) > 0) notify(RecorderChange::drafts);
    scheduleDetailAutosaves();
}

// A meeting's details are saved at the latest one delay after its first unsaved change: a
// pending save is never postponed by later edits, and it is dropped once nothing differs any
// more. Drafts of meetings the library does not hold are left alone.
void RecorderViewModel::scheduleDetailAutosaves() {
    for (const MeetingEntry& entry : libraryState_.meetings) {
        const auto task = detailAutosaveTasks_.find(entry.id);
        if (!hasDetailChanges(entry)) {
            if (task != detailAutosaveTasks_.end()) {
                task->second.cancel();
                detailAutosaveTasks_.erase(task);
            }
            continue;
        }
        if (automaticallySavedMeetings_.erase(entry.id) > 0) notify(RecorderChange::drafts);
        if (task == detailAutosaveTasks_.end()) startDetailAutosave(entry.id);
    }
}

void RecorderViewModel::startDetailAutosave(const Uuid& id) {
    const CancellationSource task;
    detailAutosaveTasks_.emplace(id, task);
    const std::weak_ptr<RecorderViewModel> weak = weak_from_this();
    ports_.main.postAfter(detailAutosaveDelay_, [weak, id, cancelled = task.token()] {
        if (cancelled.isCancelled()) return;
        if (const auto model = weak.lock()) model->detailAutosaveFired(id);
    });
}

// Runs while the user types, so it never waits for the disk: the details are the library's
// content at once and the drafts go. Only the written file earns the "saved" mark; a failed
// write puts things back as they were before the save (see `autosaveFailed`).
void RecorderViewModel::detailAutosaveFired(const Uuid& id) {
    // The task gives up its own slot first: a failed save is not tried again by itself, only
    // with the next change of the drafts.
    detailAutosaveTasks_.erase(id);
    const MeetingEntry* entry = libraryState_.meeting(id);
    if (!entry) return;
    if (!libraryWriter_) return assign(errorMessage_, std::string(libraryUnavailable), RecorderChange::messages);
    MeetingEntry saved = *entry;
    storingDetails(*entry)(saved);
    try {
        libraryWriter_->updateMeeting(
            id, storingDetails(*entry),
            [weak = weak_from_this(), before = *entry, saved](std::exception_ptr error) {
                const auto model = weak.lock();
                if (!model) return;
                if (error) return model->autosaveFailed(before, saved, error);
                const MeetingEntry* now = model->libraryState_.meeting(saved.id);
                if (now && !model->hasDetailChanges(*now) && model->automaticallySavedMeetings_.insert(saved.id).second) {
                    model->notify(RecorderChange::drafts);
                }
            });
    } catch (...) {
        return assign(errorMessage_, describeError(std::current_exception()), RecorderChange::messages);
    }
    publishLibrary();
    dropDetailDrafts(id);
}

// The file still holds the details from `before`: they become drafts again over an entry that
// says what the file says, so the meeting view shows them unsaved and a quit asks about them,
// as after a save that failed at once. A draft typed since, or details saved since, stay.
void RecorderViewModel::autosaveFailed(const MeetingEntry& before, const MeetingEntry& saved,
                                       std::exception_ptr error) {
    assign(errorMessage_, std::optional(describeError(error)), RecorderChange::messages);
    const MeetingEntry* entry = libraryState_.meeting(saved.id);
    if (!entry || entry->notes != saved.notes || entry->metadata != saved.metadata) return;
    noteDrafts_.try_emplace(saved.id, saved.notes);
    metadataDrafts_.try_emplace(saved.id, saved.metadata.value_or(MeetingMetadata{}));
    try {
        libraryWriter_->updateMeeting(
            saved.id,
            [&before](MeetingEntry& stored) {
                stored.notes = before.notes;
                stored.metadata = before.metadata;
            },
            reportingWriteFailure(&RecorderViewModel::errorMessage_));
    } catch (...) {
        assign(errorMessage_, std::optional(describeError(std::current_exception())), RecorderChange::messages);
    }
    publishLibrary();
    notify(RecorderChange::drafts);
}

// New entries and field definitions -------------------------------------------------------------------

MeetingEntry RecorderViewModel::makeMeetingEntry(const MeetingSession& session, bool automaticTitle) const {
    MeetingEntry entry(session, selectedProjectID_);
    entry.metadata = newMeetingMetadata_.resolving(fieldDefinitions(libraryState_)).validated();
    entry.automaticTitlePending = automaticTitle;
    return entry;
}

std::optional<std::string> RecorderViewModel::saveCustomFields(const std::vector<MeetingFieldDefinition>& definitions) {
    try {
        const std::vector<MeetingFieldDefinition> checked = MeetingFieldDefinition::validated(definitions);
        if (!library_) return std::string(libraryUnavailable);
        updateLibraryAndWait([&](LibrarySnapshot& snapshot) {
            // Stored values keep the names their fields had until now, so a deleted field's
            // values stay readable under its old name.
            const std::vector<MeetingFieldDefinition> previous = fieldDefinitions(snapshot);
            for (MeetingEntry& entry : snapshot.meetings) {
                if (entry.metadata) entry.metadata = entry.metadata->resolving(previous);
            }
            snapshot.customFields = checked;
        });
    } catch (...) {
        return describeError(std::current_exception());
    }
    publishLibrary();
    return std::nullopt;
}

}  // namespace varnelo
