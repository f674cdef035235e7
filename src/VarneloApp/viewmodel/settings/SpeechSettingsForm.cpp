/*
 * Keeps an editable copy of the controller's speech configuration; saving stores it and then shows
 * what the controller kept.
 */
#include "VarneloApp/viewmodel/settings/SpeechSettingsForm.hpp"

#include "VarneloApp/processing/InferenceController.hpp"
#include "VarneloApp/support/ErrorDescription.hpp"

namespace varnelo {

void SpeechSettingsForm::load(const InferenceController& inference) {
    configuration_ = inference.speechConfiguration();
}

void SpeechSettingsForm::save(InferenceController& inference) {
    try {
        inference.saveSpeechConfiguration(configuration_);
    } catch (...) {
        message_ = describeError(std::current_exception());
        return;
    }
    // Re-read after storing so the form shows the checked, normalised configuration.
    configuration_ = inference.speechConfiguration();
    message_ = savedMessage;
}

}  // namespace varnelo
