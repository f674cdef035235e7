/*
 * Edits a word list owned by the host by wrapping it in a temporary speech configuration and
 * letting addingMeetingPhrases decide what the list becomes. The editor keeps only the entry text
 * and the feedback message.
 */
#include "VarneloApp/viewmodel/details/VocabularyEditor.hpp"

#include "MeetingCore/MeetingError.hpp"
#include "MeetingCore/SpeechConfiguration.hpp"
#include "MeetingCore/UnicodeText.hpp"

#include <algorithm>

namespace varnelo {

bool VocabularyEditor::canAdd() const {
    return !UnicodeText::isBlank(input_);
}

bool VocabularyEditor::add(std::vector<std::string>& phrases) {
    if (!canAdd()) return false;
    // The list is checked as the general words of a configuration would be, whatever its host.
    const SpeechConfiguration configuration{SpeechModel::nemotron, "de-DE", phrases, SpeechConfiguration::standardBoost};
    std::vector<std::string> added;
    try {
        // A MeetingError from the configuration, such as a term it rejects, becomes the feedback
        // line. The list and entry stay as they were.
        added = configuration.addingMeetingPhrases({input_}).phrases;
    } catch (const MeetingError& error) {
        message_ = error.message();
        return false;
    }
    // An unchanged result means the configuration accepted the word but found it already listed,
    // so this reports a duplicate rather than success.
    if (added == phrases) {
        message_ = duplicateMessage;
        return false;
    }
    phrases = std::move(added);
    input_.clear();
    message_.clear();
    return true;
}

void VocabularyEditor::remove(std::vector<std::string>& phrases, const std::string& word) {
    std::erase(phrases, word);
    message_.clear();
}

}  // namespace varnelo
