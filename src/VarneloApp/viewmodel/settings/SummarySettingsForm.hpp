#pragma once

#include <cstddef>
#include <string>

namespace varnelo {

class InferenceController;

// The base prompt of every new summary as the settings pane edits it: the text as typed, its
// length against the core's limit, and the line that reports the last action. The text is
// neither cut nor blocked beyond the limit; only saving is.
class SummarySettingsForm {
public:
    static constexpr const char* notSavedMessage = "Noch nicht gespeichert.";
    static constexpr const char* savedMessage = "Gespeichert. Gilt ab der nächsten Zusammenfassung.";

    const std::string& prompt() const { return prompt_; }
    void setPrompt(std::string prompt) { prompt_ = std::move(prompt); }
    const std::string& message() const { return message_; }

    // User-perceived characters of the untrimmed text, as the core counts them.
    std::size_t count() const;
    bool overLimit() const;
    // "<count> / 3.000 Zeichen".
    std::string counterText() const;
    // Within the limit and not exactly the stored base prompt.
    bool canSave(const InferenceController& inference) const;

    // The pane appears: the stored base prompt replaces the text; the message stays.
    void load(const InferenceController& inference);
    // The built-in prompt, not yet stored.
    void insertDefault();
    // Stores the text as typed (the controller stores it trimmed); the text stays as typed.
    void save(InferenceController& inference);

private:
    std::string prompt_;
    std::string message_;
};

}  // namespace varnelo
