#pragma once

#include "MeetingCore/MeetingEntry.hpp"
#include "MeetingCore/MeetingMetadata.hpp"
#include "MeetingCore/MeetingSession.hpp"
#include "MeetingCore/Uuid.hpp"
#include "VarneloApp/viewmodel/recorder/RecorderContext.hpp"

#include <optional>
#include <string>

namespace varnelo {

// What the user sets up for the next meeting before it starts: its title, the consent, its
// details and its project. Published in the group `RecorderChange::newMeeting`.
class NewMeetingInputs {
public:
    explicit NewMeetingInputs(RecorderContext& context) : context_(context) {}

    const std::string& meetingTitle() const { return meetingTitle_; }
    bool consentConfirmed() const { return consentConfirmed_; }
    const MeetingMetadata& newMeetingMetadata() const { return newMeetingMetadata_; }
    const std::optional<Uuid>& selectedProjectID() const { return selectedProjectID_; }
    void setMeetingTitle(const std::string& title);
    void setConsentConfirmed(bool confirmed);
    void setNewMeetingMetadata(const MeetingMetadata& metadata);
    void setSelectedProjectID(const std::optional<Uuid>& project);

    // The library entry of a meeting started from these inputs. Throws the validation error of
    // the new meeting's details.
    MeetingEntry makeMeetingEntry(const MeetingSession& session, bool automaticTitle) const;

private:
    RecorderContext& context_;
    std::string meetingTitle_;
    MeetingMetadata newMeetingMetadata_;
    bool consentConfirmed_ = false;
    std::optional<Uuid> selectedProjectID_;
};

}  // namespace varnelo
