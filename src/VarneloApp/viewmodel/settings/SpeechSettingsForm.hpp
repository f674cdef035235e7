#pragma once

#include "MeetingCore/SpeechConfiguration.hpp"

#include <array>
#include <string>
#include <string_view>

namespace varnelo {

class InferenceController;

// The library-wide speech defaults as the settings pane edits them: a copy of the processing
// controller's configuration, stored only by `save`, and the line that reports the last save.
class SpeechSettingsForm {
public:
    struct LanguageOption {
        std::string_view label;
        std::string_view language;
    };
    struct BoostOption {
        std::string_view label;
        float boost;
    };
    static constexpr std::array<LanguageOption, 2> languageOptions{
        LanguageOption{"Deutsch", "de-DE"}, LanguageOption{"Automatisch", "auto"}};
    static constexpr std::array<BoostOption, 3> boostOptions{
        BoostOption{"Dezent", 1.0f}, BoostOption{"Normal", 2.0f}, BoostOption{"Stärker", 3.0f}};
    static constexpr const char* savedMessage = "Gespeichert. Gilt für neue Aufnahmen und „Erneut verarbeiten“.";

    const SpeechConfiguration& configuration() const { return configuration_; }
    // The controls write here: model, language, boost and the words.
    SpeechConfiguration& editable() { return configuration_; }
    const std::string& message() const { return message_; }

    // Whether the language and boost choices apply: Parakeet finds the language itself and
    // takes no words; its choices stay stored, hidden.
    bool showsNemotronChoices() const { return configuration_.model == SpeechModel::nemotron; }

    // The pane appears: the stored defaults replace unsaved edits; the message stays.
    void load(const InferenceController& inference);
    // Stores the configuration as it stands (hidden choices included) and shows the checked,
    // normalised result; a failure keeps every edit and reports the reason.
    void save(InferenceController& inference);

private:
    SpeechConfiguration configuration_ = SpeechConfiguration::initialDefaults();
    std::string message_;
};

}  // namespace varnelo
