#pragma once

#include "MeetingCore/Uuid.hpp"
#include "VarneloApp/viewmodel/recorder/RecorderContext.hpp"

#include <optional>

namespace varnelo {

class RecordingSession;

// The titles the processing writes for meetings recorded without one: which meeting needs one
// next, and adopting a title once it is written (bound to the processing controller's hooks).
class AutomaticMeetingTitles {
public:
    AutomaticMeetingTitles(RecorderContext& context, RecordingSession& recording)
        : context_(context), recording_(recording) {}

    std::optional<Uuid> nextAutomaticTitle();
    void applyAutomaticTitle(const Uuid& id);

private:
    RecorderContext& context_;
    RecordingSession& recording_;
};

}  // namespace varnelo
