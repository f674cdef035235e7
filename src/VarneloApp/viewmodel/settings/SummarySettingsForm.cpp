/*
 * Edits the summary base prompt as typed; the character count, the limit and a comparison with the
 * stored prompt decide whether saving is allowed. `save` and `insertDefault` report through
 * `message_`.
 */
#include "VarneloApp/viewmodel/settings/SummarySettingsForm.hpp"

#include "MeetingCore/SummaryInstructions.hpp"
#include "MeetingCore/UnicodeText.hpp"
#include "VarneloApp/processing/InferenceController.hpp"
#include "VarneloApp/support/ErrorDescription.hpp"

namespace varnelo {

std::size_t SummarySettingsForm::count() const {
    return UnicodeText::characterCount(prompt_);
}

bool SummarySettingsForm::overLimit() const {
    // The count is of user-perceived characters, so 3,000 emoji are still within the limit.
    return count() > SummaryInstructions::maximumBasePromptCharacters;
}

std::string SummarySettingsForm::counterText() const {
    // The thousands point belongs to the fixed text; the count has no grouping.
    return std::to_string(count()) + " / 3.000 Zeichen";
}

bool SummarySettingsForm::canSave(const InferenceController& inference) const {
    // This is an exact comparison: adding a trailing blank makes the text savable, although the
    // controller trims it.
    return !overLimit() && prompt_ != inference.summaryInstructions().basePrompt;
}

void SummarySettingsForm::load(const InferenceController& inference) {
    prompt_ = inference.summaryInstructions().basePrompt;
}

void SummarySettingsForm::insertDefault() {
    prompt_ = std::string(SummaryInstructions::defaultBasePrompt);
    // Only the text changes; nothing is stored until `save`.
    message_ = notSavedMessage;
}

void SummarySettingsForm::save(InferenceController& inference) {
    try {
        inference.saveSummaryBasePrompt(prompt_);
        // The message is set only after the controller accepted the text; a throw leaves the text
        // as typed.
        message_ = savedMessage;
    } catch (...) {
        message_ = describeError(std::current_exception());
    }
}

}  // namespace varnelo
