#pragma once

#include "MeetingCore/MeetingEntry.hpp"

#include <optional>
#include <string>

namespace varnelo {

class RecorderViewModel;

// The rules of renaming one meeting: the title as typed (seeded with the stored one) and the
// message of the last failed save.
class MeetingRenameForm {
public:
    static constexpr const char* fallbackError = "Der Titel konnte nicht gespeichert werden.";

    explicit MeetingRenameForm(const MeetingEntry& meeting) : meetingID_(meeting.id), title_(meeting.title) {}

    const std::string& title() const { return title_; }
    void setTitle(std::string title) { title_ = std::move(title); }
    const std::optional<std::string>& saveError() const { return saveError_; }

    // The title holds more than white space and line breaks.
    bool canSave() const;
    // Stores the trimmed title in the meeting's library entry and ends its wait for an
    // automatic title, so no automatic title replaces the user's; true when stored (the sheet
    // closes). A blank title stores nothing and changes nothing. A failure keeps the typed
    // title and sets `saveError` to the view model's message.
    bool save(RecorderViewModel& model);

private:
    Uuid meetingID_;
    std::string title_;
    std::optional<std::string> saveError_;
};

}  // namespace varnelo
