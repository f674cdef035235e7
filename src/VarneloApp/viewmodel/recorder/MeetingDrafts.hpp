#pragma once

#include "MeetingCore/MeetingEntry.hpp"
#include "MeetingCore/MeetingMetadata.hpp"
#include "MeetingCore/Uuid.hpp"
#include "VarneloApp/support/CancellationSource.hpp"
#include "VarneloApp/support/Executor.hpp"
#include "VarneloApp/viewmodel/recorder/RecorderContext.hpp"

#include <exception>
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
    // Stores the meeting's notes and details; false (and the drafts kept) when that failed.
    bool saveDetails(const Uuid& id);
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
    void autosaveFailed(const MeetingEntry& before, const MeetingEntry& saved, std::exception_ptr error);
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
