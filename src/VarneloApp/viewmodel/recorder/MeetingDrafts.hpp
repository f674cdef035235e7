#pragma once

#include "MeetingCore/MeetingEntry.hpp"
#include "MeetingCore/MeetingMetadata.hpp"
#include "MeetingCore/Uuid.hpp"
#include "VarneloApp/support/CancellationSource.hpp"
#include "VarneloApp/support/Executor.hpp"
#include "VarneloApp/viewmodel/recorder/RecorderContext.hpp"

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace varnelo {

// What the user typed into a finished meeting's notes, details and summary hint and has not
// saved yet, and the automatic save of notes and details one delay after their first unsaved
// change. Published in the group `RecorderChange::drafts`.
class MeetingDrafts {
public:
    MeetingDrafts(RecorderContext& context, Executor::Clock::duration autosaveDelay)
        : context_(context), detailAutosaveDelay_(autosaveDelay) {}

    const std::map<Uuid, std::string>& noteDrafts() const { return noteDrafts_; }
    const std::map<Uuid, MeetingMetadata>& metadataDrafts() const { return metadataDrafts_; }
    const std::map<Uuid, std::string>& summaryDrafts() const { return summaryDrafts_; }
    const std::set<Uuid>& automaticallySavedMeetings() const { return automaticallySavedMeetings_; }
    // The wait between a meeting's first unsaved change and its automatic save.
    Executor::Clock::duration detailAutosaveDelay() const { return detailAutosaveDelay_; }
    // Every draft change plans the autosaves again.
    void setNoteDraft(const Uuid& id, const std::string& notes);
    void setMetadataDraft(const Uuid& id, const MeetingMetadata& metadata);
    void setSummaryDraft(const Uuid& id, const std::string& hint);

    // The meeting's details as the user sees them, unsaved changes included.
    MeetingMetadata metadata(const MeetingEntry& entry) const;
    bool hasDetailChanges(const MeetingEntry& entry) const;
    // The library's meetings whose notes or details differ from what is stored.
    std::vector<Uuid> unsavedMeetings() const;
    // Stores the meeting's notes and details without waiting for the disk: they are the
    // entry's at once and the drafts go. `answered` runs on the main thread once the library
    // knows, true when they are in the file, and only while these drafts live. A failure says
    // why in the view model's message and makes the details drafts again (see `saveFailed`), so
    // nothing typed is lost, and their autosave is planned again. A meeting the library does
    // not hold stores nothing: false.
    void saveDetails(const Uuid& id, std::function<void(bool stored)> answered);
    // Saves the meetings' details one after the other, each once the one before is in the file;
    // stops at the first that cannot be saved (false), those before it stay saved.
    void saveDetailsInTurn(std::vector<Uuid> ids, std::function<void(bool stored)> answered);
    MeetingEntry meetingForExport(const MeetingEntry& entry) const;
    // Drops everything unsaved of a meeting that is gone, and its pending autosave.
    void forget(const Uuid& id);

private:
    // Cancels the meeting's pending autosave and drops its unsaved notes and details.
    void dropDetailDrafts(const Uuid& id);
    void scheduleDetailAutosaves();
    // The pending automatic save of one meeting's details, and its end.
    void startDetailAutosave(const Uuid& id);
    void detailAutosaveFired(const Uuid& id);
    // What `saveDetails` does, without planning the autosave again after a failure; `answered`
    // runs only while these drafts live.
    void storeDetails(const Uuid& id, std::function<void(bool stored)> answered);
    void markAutomaticallySaved(const Uuid& id);
    void saveFailed(const MeetingEntry& before, const MeetingEntry& saved);
    // The library change that stores the meeting's drafts (or its stored values where none).
    std::function<void(MeetingEntry&)> storingDetails(const MeetingEntry& entry) const;

    RecorderContext& context_;
    Executor::Clock::duration detailAutosaveDelay_;
    std::map<Uuid, std::string> noteDrafts_;
    std::map<Uuid, MeetingMetadata> metadataDrafts_;
    std::set<Uuid> automaticallySavedMeetings_;
    std::map<Uuid, CancellationSource> detailAutosaveTasks_;
    std::map<Uuid, std::string> summaryDrafts_;
};

}  // namespace varnelo
