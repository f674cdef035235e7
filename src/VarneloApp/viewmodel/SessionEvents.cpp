#include "VarneloApp/viewmodel/RecorderViewModel.hpp"

#include "MeetingCore/SessionEvent.hpp"
#include "VarneloApp/support/ErrorDescription.hpp"

namespace varnelo {

// The event log and the entry state belong to the meeting being recorded; without one (or
// without a chunk store to hold its folder) there is nothing to write to.

void RecorderViewModel::event(std::string_view kind, const std::optional<std::string>& detail) {
    if (!activeSessionID_ || !store_) return;
    MeetingLibrary::appendEvent(SessionEvent(std::string(kind), detail), store_->sessionDirectory(*activeSessionID_));
}

void RecorderViewModel::logEvent(std::string_view kind, const std::optional<std::string>& detail) {
    try {
        event(kind, detail);
    } catch (...) {
        assign(warning_, "Ereignis konnte nicht gespeichert werden: " + describeError(std::current_exception()),
               RecorderChange::messages);
    }
}

void RecorderViewModel::recordState(std::string_view state) {
    if (!activeSessionID_) return;
    if (!library_) {
        assign(warning_, std::string(libraryUnavailable), RecorderChange::messages);
        return;
    }
    const Uuid id = *activeSessionID_;
    try {
        libraryWriter_->update(
            [&](LibrarySnapshot& snapshot) {
                if (MeetingEntry* entry = snapshot.meeting(id)) entry->state = state;
            },
            reportingWriteFailure(&RecorderViewModel::warning_));
    } catch (...) {
        assign(warning_, describeError(std::current_exception()), RecorderChange::messages);
        return;
    }
    publishLibrary();
}

}  // namespace varnelo
