/*
 * Checks and carries out the rename of one meeting through the view model's `editMeeting`, keeping
 * the form's saving flag and error in step with the library's answer.
 */
#include "VarneloApp/viewmodel/meeting/MeetingRenameForm.hpp"

#include "MeetingCore/UnicodeText.hpp"
#include "VarneloApp/viewmodel/recorder/RecorderViewModel.hpp"

namespace varnelo {

bool MeetingRenameForm::canSave() const {
    return !saving_ && !UnicodeText::isBlank(title_);
}

void MeetingRenameForm::save(RecorderViewModel& model, std::function<void(bool stored)> answered) {
    const std::string trimmed = UnicodeText::trimmed(title_);
    // Both checks come before `saving_` is set, so a blank title or a second save returns with no
    // answer.
    if (trimmed.empty() || saving_) return;
    saving_ = true;
    saveError_.reset();
    model.editMeeting(
        meetingID_,
        [trimmed](MeetingEntry& entry) {
            entry.title = trimmed;
            entry.automaticTitlePending = false;
        },
        [this, alive = lifetime_.watch(), &model, answered = std::move(answered)](bool stored) {
            // Once the form is gone, nothing of `this` is touched.
            if (alive.expired()) return;
            saving_ = false;
            if (!stored) saveError_ = model.errorMessage().value_or(fallbackError);
            answered(stored);
        });
}

}  // namespace varnelo
