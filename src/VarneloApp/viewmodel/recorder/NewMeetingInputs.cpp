/*
 * Keeps what the user sets up for the next meeting, each setter handing its value to the context's
 * assign under the newMeeting group, and builds the library entry for a started session from these
 * inputs.
 */
#include "VarneloApp/viewmodel/recorder/NewMeetingInputs.hpp"

namespace varnelo {

void NewMeetingInputs::setMeetingTitle(const std::string& title) {
    context_.assign(meetingTitle_, title, RecorderChange::newMeeting);
}

void NewMeetingInputs::setConsentConfirmed(bool confirmed) {
    context_.assign(consentConfirmed_, confirmed, RecorderChange::newMeeting);
}

void NewMeetingInputs::setNewMeetingMetadata(const MeetingMetadata& metadata) {
    context_.assign(newMeetingMetadata_, metadata, RecorderChange::newMeeting);
}

void NewMeetingInputs::setSelectedProjectID(const std::optional<Uuid>& project) {
    context_.assign(selectedProjectID_, project, RecorderChange::newMeeting);
}

MeetingEntry NewMeetingInputs::makeMeetingEntry(const MeetingSession& session, bool automaticTitle) const {
    MeetingEntry entry(session, selectedProjectID_);
    // The details are resolved against the library's custom fields (an empty list when it has
    // none) and then validated; a validation throw leaves no entry made.
    entry.metadata =
        newMeetingMetadata_.resolving(RecorderContext::fieldDefinitions(context_.libraryState())).validated();
    entry.automaticTitlePending = automaticTitle;
    return entry;
}

}  // namespace varnelo
