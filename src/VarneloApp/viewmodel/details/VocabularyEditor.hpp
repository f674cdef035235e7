#pragma once

#include <string>
#include <vector>

namespace varnelo {

// The state and rules of a word-list editor for the recogniser (the general words of the speech
// settings, a meeting's own words): the entry text and the feedback line. The list itself
// belongs to the host; `add` and `remove` change the list they are given and nothing else.
// Every check and normalisation is the speech configuration's, so a list built here is always
// one a speech configuration accepts.
class VocabularyEditor {
public:
    static constexpr const char* duplicateMessage = "Dieses Wort ist bereits hinzugefügt.";

    const std::string& input() const { return input_; }
    void setInput(std::string input) { input_ = std::move(input); }
    // The feedback line; hidden while empty.
    const std::string& message() const { return message_; }

    // The entry holds more than white space and line breaks: the add button and Return work.
    bool canAdd() const;

    // Adds the entry, trimmed, at the end of `phrases` after checking the list and the word as
    // a speech configuration does, and then empties the entry and the message. A failed check
    // or a word already listed (letter case ignored) sets the message and changes neither the
    // list nor the entry. Does nothing while `canAdd` is false. True when `phrases` changed.
    bool add(std::vector<std::string>& phrases);
    // Removes every entry equal to `word` and empties the message; the entry stays.
    void remove(std::vector<std::string>& phrases, const std::string& word);

private:
    std::string input_;
    std::string message_;
};

}  // namespace varnelo
