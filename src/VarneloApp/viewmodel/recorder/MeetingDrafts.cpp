#include "VarneloApp/viewmodel/recorder/MeetingDrafts.hpp"

#include <map>
#include <string>
#include <utility>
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

// A save of the user's that failed leaves the details planned for the autosave, as they were
// before it; a failed autosave waits for the next change.
void MeetingDrafts::saveDetails(const Uuid& id, std::function<void(bool stored)> answered) {
    storeDetails(id, [this, answered = std::move(answered)](bool stored) {
        if (!stored) scheduleDetailAutosaves();
        if (answered) answered(stored);
    });
}

// The one road of both the user's save and the autosave. Runs while the user types or clicks,
// so it never waits for the disk: the details are the entry's at once and the drafts go, unless
// the library refused them (they stay as drafts then).
void MeetingDrafts::storeDetails(const Uuid& id, std::function<void(bool stored)> answered) {
    const MeetingEntry* entry = context_.libraryState().meeting(id);
    if (!entry) {
        if (answered) {
            context_.ports().main.post([weak = context_.weakTo(*this), answered = std::move(answered)] {
                if (weak.lock()) answered(false);
            });
        }
        return;
    }
    const MeetingEntry before = *entry;
    const std::function<void(MeetingEntry&)> storing = storingDetails(before);
    MeetingEntry saved = before;
    storing(saved);
    context_.editMeeting(id, storing,
                         [weak = context_.weakTo(*this), before, saved, answered = std::move(answered)](bool stored) {
                             const auto drafts = weak.lock();
                             if (!drafts) return;
                             if (!stored) drafts->saveFailed(before, saved);
                             if (answered) answered(stored);
                         });
    const MeetingEntry* now = context_.libraryState().meeting(id);
    if (now && now->notes == saved.notes && now->metadata == saved.metadata) dropDetailDrafts(id);
}

void MeetingDrafts::saveDetailsInTurn(std::vector<Uuid> ids, std::function<void(bool stored)> answered) {
    if (ids.empty()) return answered(true);
    const Uuid next = ids.front();
    ids.erase(ids.begin());
    // Answered only while these drafts live, so `this` is still there.
    saveDetails(next, [this, rest = std::move(ids), answered = std::move(answered)](bool stored) {
        if (!stored) return answered(false);
        saveDetailsInTurn(rest, answered);
    });
}

// A failed write was taken back by the library where nothing changed the entry since, so the
// file and the entry hold the details from `before` again: what the save stored becomes drafts
// again, and the meeting view shows it unsaved and a quit asks about it, as after a save that
// was refused at once. A draft typed since stays, and so do details saved since.
void MeetingDrafts::saveFailed(const MeetingEntry& before, const MeetingEntry& saved) {
    const MeetingEntry* entry = context_.libraryState().meeting(saved.id);
    if (!entry) return;
    bool restored = false;
    if (saved.notes != before.notes && entry->notes == before.notes) {
        restored |= noteDrafts_.try_emplace(saved.id, saved.notes).second;
    }
    if (saved.metadata != before.metadata && entry->metadata == before.metadata) {
        restored |= metadataDrafts_.try_emplace(saved.id, saved.metadata.value_or(MeetingMetadata{})).second;
    }
    if (restored) context_.notify(RecorderChange::drafts);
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

// Only the written file earns the "saved" mark.
void MeetingDrafts::detailAutosaveFired(const Uuid& id) {
    // The task gives up its own slot first: a failed save is not tried again by itself, only
    // with the next change of the drafts.
    detailAutosaveTasks_.erase(id);
    storeDetails(id, [this, id](bool stored) {
        if (stored) markAutomaticallySaved(id);
    });
}

// Not when the details were changed again while the write ran.
void MeetingDrafts::markAutomaticallySaved(const Uuid& id) {
    const MeetingEntry* entry = context_.libraryState().meeting(id);
    if (entry && !hasDetailChanges(*entry) && automaticallySavedMeetings_.insert(id).second) {
        context_.notify(RecorderChange::drafts);
    }
}

}  // namespace varnelo
