#pragma once

#include "MeetingCore/MeetingEntry.hpp"
#include "VarneloApp/support/Lifetime.hpp"

#include <functional>
#include <optional>
#include <string>

namespace varnelo {

class RecorderViewModel;

// The rules of renaming one meeting: the title as typed (seeded with the stored one), whether
// a save waits for the disk, and the message of the last failed save.
class MeetingRenameForm {
public:
    static constexpr const char* fallbackError = "Der Titel konnte nicht gespeichert werden.";

    explicit MeetingRenameForm(const MeetingEntry& meeting) : meetingID_(meeting.id), title_(meeting.title) {}

    const std::string& title() const { return title_; }
    void setTitle(std::string title) { title_ = std::move(title); }
    const std::optional<std::string>& saveError() const { return saveError_; }
    // A save was handed to the library and has not been answered yet: the sheet takes no
    // second one and stays open until it knows.
    bool isSaving() const { return saving_; }

    // The title holds more than white space and line breaks, and no save is under way.
    bool canSave() const;
    // Stores the trimmed title in the meeting's library entry and ends its wait for an
    // automatic title, so no automatic title replaces the user's. `answered` runs on the main
    // thread once the library knows: true when stored (the sheet closes); on a failure the
    // typed title stays and `saveError` holds the view model's message. A blank title stores
    // nothing, changes nothing and is not answered. The answer never reaches a form that is gone.
    void save(RecorderViewModel& model, std::function<void(bool stored)> answered);

private:
    Uuid meetingID_;
    std::string title_;
    std::optional<std::string> saveError_;
    bool saving_ = false;
    Lifetime lifetime_;
};

}  // namespace varnelo
