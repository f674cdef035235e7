#include "VarneloApp/viewmodel/RecorderViewModel.hpp"

#include "MeetingCore/SessionEvent.hpp"
#include "VarneloApp/support/ErrorDescription.hpp"

namespace varnelo {

// The event log and the entry state belong to the meeting being recorded; without one (or
// without a chunk store to hold its folder) there is nothing to write to.

void RecorderViewModel::event(std::string_view kind, const std::optional<std::string>& detail) {
    if (!activeSessionID_ || !store_) return;
    MeetingLibrary::appendEvent(SessionEvent(std::string(kind), detail), store_->sessionDirectory(*activeSessionID_),
                                ports_.libraryFiles);
}

// A pause, a mute or a capture warning must not wait for the log's sync: the append joins the
// library's writes, in order, and a failure comes back as a warning.
void RecorderViewModel::logEvent(std::string_view kind, const std::optional<std::string>& detail) {
    if (!activeSessionID_ || !store_) return;
    if (!libraryWriter_) {
        try {
            event(kind, detail);
        } catch (...) {
            eventNotLogged(std::current_exception());
        }
        return;
    }
    libraryWriter_->runInOrder(
        [entry = SessionEvent(std::string(kind), detail), directory = store_->sessionDirectory(*activeSessionID_),
         &files = ports_.libraryFiles] { MeetingLibrary::appendEvent(entry, directory, files); },
        [weak = weak_from_this()](std::exception_ptr error) {
            const auto model = weak.lock();
            if (model && error) model->eventNotLogged(error);
        });
}

void RecorderViewModel::eventNotLogged(std::exception_ptr error) {
    assign(warning_, "Ereignis konnte nicht gespeichert werden: " + describeError(error), RecorderChange::messages);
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
