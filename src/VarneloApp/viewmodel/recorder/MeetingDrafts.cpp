#include "VarneloApp/viewmodel/recorder/MeetingDrafts.hpp"

#include "VarneloApp/support/ErrorDescription.hpp"

#include <map>
#include <string>
#include <vector>

namespace varnelo {

namespace {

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
void MeetingDrafts::setNoteDraft(const Uuid& id, const std::string& notes) {
    if (storeDraft(noteDrafts_, id, notes)) context_.notify(RecorderChange::drafts);
    scheduleDetailAutosaves();
}

void MeetingDrafts::setMetadataDraft(const Uuid& id, const MeetingMetadata& metadata) {
    if (storeDraft(metadataDrafts_, id, metadata)) context_.notify(RecorderChange::drafts);
    scheduleDetailAutosaves();
}

void MeetingDrafts::setSummaryDraft(const Uuid& id, const std::string& hint) {
    if (storeDraft(summaryDrafts_, id, hint)) context_.notify(RecorderChange::drafts);
}

// What the windows show and export ----------------------------------------------------------------

MeetingMetadata MeetingDrafts::metadata(const MeetingEntry& entry) const {
    const auto draft = metadataDrafts_.find(entry.id);
    const MeetingMetadata base =
        draft != metadataDrafts_.end() ? draft->second : entry.metadata.value_or(MeetingMetadata{});
    return base.resolving(RecorderContext::fieldDefinitions(context_.libraryState()));
}

// Compared with the entry handed in, not with the library's copy of it.
bool MeetingDrafts::hasDetailChanges(const MeetingEntry& entry) const {
    const auto note = noteDrafts_.find(entry.id);
    if (note != noteDrafts_.end() && note->second != entry.notes) return true;
    const auto definitions = RecorderContext::fieldDefinitions(context_.libraryState());
    return metadata(entry) != entry.metadata.value_or(MeetingMetadata{}).resolving(definitions);
}

std::vector<Uuid> MeetingDrafts::unsavedMeetings() const {
    std::vector<Uuid> unsaved;
    for (const MeetingEntry& entry : context_.libraryState().meetings) {
        if (hasDetailChanges(entry)) unsaved.push_back(entry.id);
    }
    return unsaved;
}

MeetingEntry MeetingDrafts::meetingForExport(const MeetingEntry& entry) const {
    const MeetingEntry* stored = context_.libraryState().meeting(entry.id);
    MeetingEntry copy = stored ? *stored : entry;
    if (const auto note = noteDrafts_.find(entry.id); note != noteDrafts_.end()) copy.notes = note->second;
    copy.metadata = metadata(copy);
    return copy;
}

// Saving --------------------------------------------------------------------------------------------

bool MeetingDrafts::saveDetails(const Uuid& id) {
    const MeetingEntry* entry = context_.libraryState().meeting(id);
    if (!entry) return false;
    if (!context_.editMeetingAndWait(id, storingDetails(*entry))) {
        // The drafts stay, so nothing typed is lost; `editMeeting` says why.
        return false;
    }
    dropDetailDrafts(id);
    return true;
}

std::function<void(MeetingEntry&)> MeetingDrafts::storingDetails(const MeetingEntry& entry) const {
    const auto note = noteDrafts_.find(entry.id);
    return [notes = note != noteDrafts_.end() ? note->second : entry.notes, details = metadata(entry)](
               MeetingEntry& stored) {
        stored.notes = notes;
        stored.metadata = details;
    };
}

void MeetingDrafts::forget(const Uuid& id) {
    dropDetailDrafts(id);
    if (automaticallySavedMeetings_.erase(id) > 0) context_.notify(RecorderChange::drafts);
}

void MeetingDrafts::dropDetailDrafts(const Uuid& id) {
    if (const auto task = detailAutosaveTasks_.find(id); task != detailAutosaveTasks_.end()) {
        task->second.cancel();
        detailAutosaveTasks_.erase(task);
    }
    if (noteDrafts_.erase(id) > 0) context_.notify(RecorderChange::drafts);
    scheduleDetailAutosaves();
    if (metadataDrafts_.erase(id) > 0) context_.notify(RecorderChange::drafts);
    scheduleDetailAutosaves();
}

// A meeting's details are saved at the latest one delay after its first unsaved change: a
// pending save is never postponed by later edits, and it is dropped once nothing differs any
// more. Drafts of meetings the library does not hold are left alone.
void MeetingDrafts::scheduleDetailAutosaves() {
    for (const MeetingEntry& entry : context_.libraryState().meetings) {
        const auto task = detailAutosaveTasks_.find(entry.id);
        if (!hasDetailChanges(entry)) {
            if (task != detailAutosaveTasks_.end()) {
                task->second.cancel();
                detailAutosaveTasks_.erase(task);
            }
            continue;
        }
        if (automaticallySavedMeetings_.erase(entry.id) > 0) context_.notify(RecorderChange::drafts);
        if (task == detailAutosaveTasks_.end()) startDetailAutosave(entry.id);
    }
}

void MeetingDrafts::startDetailAutosave(const Uuid& id) {
    const CancellationSource task;
    detailAutosaveTasks_.emplace(id, task);
    const auto weak = context_.weakTo(*this);
    context_.ports().main.postAfter(detailAutosaveDelay_, [weak, id, cancelled = task.token()] {
        if (cancelled.isCancelled()) return;
        if (const auto model = weak.lock()) model->detailAutosaveFired(id);
    });
}

// Runs while the user types, so it never waits for the disk: the details are the library's
// content at once and the drafts go. Only the written file earns the "saved" mark; a failed
// write puts things back as they were before the save (see `autosaveFailed`).
void MeetingDrafts::detailAutosaveFired(const Uuid& id) {
    // The task gives up its own slot first: a failed save is not tried again by itself, only
    // with the next change of the drafts.
    detailAutosaveTasks_.erase(id);
    const MeetingEntry* entry = context_.libraryState().meeting(id);
    if (!entry) return;
    LibraryWriter* writer = context_.libraryWriter();
    if (!writer) return context_.setErrorMessage(std::string(RecorderContext::libraryUnavailable));
    const std::function<void(MeetingEntry&)> storing = storingDetails(*entry);
    MeetingEntry saved = *entry;
    storing(saved);
    try {
        writer->updateMeeting(
            id, storing,
            [weak = context_.weakTo(*this), before = *entry, saved](std::exception_ptr error) {
                const auto drafts = weak.lock();
                if (!drafts) return;
                if (error) return drafts->autosaveFailed(before, saved, error);
                const MeetingEntry* now = drafts->context_.libraryState().meeting(saved.id);
                if (now && !drafts->hasDetailChanges(*now) && drafts->automaticallySavedMeetings_.insert(saved.id).second) {
                    drafts->context_.notify(RecorderChange::drafts);
                }
            });
    } catch (...) {
        return context_.setErrorMessage(describeError(std::current_exception()));
    }
    context_.publishLibrary();
    dropDetailDrafts(id);
}

// The file still holds the details from `before`: they become drafts again over an entry that
// says what the file says, so the meeting view shows them unsaved and a quit asks about them,
// as after a save that failed at once. A draft typed since, or details saved since, stay.
void MeetingDrafts::autosaveFailed(const MeetingEntry& before, const MeetingEntry& saved, std::exception_ptr error) {
    context_.setErrorMessage(describeError(error));
    const MeetingEntry* entry = context_.libraryState().meeting(saved.id);
    if (!entry || entry->notes != saved.notes || entry->metadata != saved.metadata) return;
    noteDrafts_.try_emplace(saved.id, saved.notes);
    metadataDrafts_.try_emplace(saved.id, saved.metadata.value_or(MeetingMetadata{}));
    try {
        context_.libraryWriter()->updateMeeting(
            saved.id,
            [&before](MeetingEntry& stored) {
                stored.notes = before.notes;
                stored.metadata = before.metadata;
            },
            context_.reportingWriteFailure(&RecorderContext::setErrorMessage));
    } catch (...) {
        context_.setErrorMessage(describeError(std::current_exception()));
    }
    context_.publishLibrary();
    context_.notify(RecorderChange::drafts);
}

}  // namespace varnelo
