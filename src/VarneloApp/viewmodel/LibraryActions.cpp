#include "VarneloApp/viewmodel/RecorderViewModel.hpp"

#include "MeetingCore/MeetingError.hpp"
#include "VarneloApp/support/ErrorDescription.hpp"

namespace varnelo {

// The one road by which the windows change a library entry: the change runs on a copy in one
// library update, which checks and writes the whole library before it is adopted.
bool RecorderViewModel::editMeeting(const Uuid& id, const std::function<void(MeetingEntry&)>& change) {
    if (!library_) {
        assign(errorMessage_, std::string(libraryUnavailable), RecorderChange::messages);
        return false;
    }
    try {
        library_->update([&](LibrarySnapshot& snapshot) {
            MeetingEntry* entry = snapshot.meeting(id);
            if (!entry) throw MeetingError::invalidData("Meeting nicht gefunden.");
            change(*entry);
        });
    } catch (...) {
        assign(errorMessage_, describeError(std::current_exception()), RecorderChange::messages);
        return false;
    }
    publishLibrary();
    return true;
}

}  // namespace varnelo
