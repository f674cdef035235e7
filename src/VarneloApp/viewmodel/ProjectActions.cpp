#include "VarneloApp/viewmodel/RecorderViewModel.hpp"

#include "MeetingCore/MeetingError.hpp"
#include "MeetingCore/UnicodeText.hpp"
#include "VarneloApp/support/ErrorDescription.hpp"

namespace varnelo {

// Names are not compared with the existing projects: two projects may share a name, each with
// its own id. The library checks the whole result before anything is stored.
bool RecorderViewModel::createProject(const std::string& name) {
    const std::string trimmed = UnicodeText::trimmed(name);
    if (trimmed.empty()) return false;
    const MeetingProject project{Uuid::random(), trimmed};
    try {
        if (!library_) throw MeetingError::storage(libraryUnavailable);
        updateLibraryAndWait([&](LibrarySnapshot& snapshot) { snapshot.projects.push_back(project); });
    } catch (...) {
        assign(errorMessage_, describeError(std::current_exception()), RecorderChange::messages);
        return false;
    }
    publishLibrary();
    setSelectedProjectID(project.id);
    return true;
}

}  // namespace varnelo
