#include "VarneloApp/viewmodel/meeting/MeetingRenameForm.hpp"

#include "MeetingCore/UnicodeText.hpp"
#include "VarneloApp/viewmodel/recorder/RecorderViewModel.hpp"

namespace varnelo {

bool MeetingRenameForm::canSave() const {
    return !UnicodeText::isBlank(title_);
}

bool MeetingRenameForm::save(RecorderViewModel& model) {
    const std::string trimmed = UnicodeText::trimmed(title_);
    if (trimmed.empty()) return false;
    const bool stored = model.editMeeting(meetingID_, [&](MeetingEntry& entry) {
        entry.title = trimmed;
        entry.automaticTitlePending = false;
    });
    if (!stored) saveError_ = model.errorMessage().value_or(fallbackError);
    return stored;
}

}  // namespace varnelo
