#pragma once

#include "MeetingCore/MeetingFieldDefinition.hpp"
#include "MeetingCore/Uuid.hpp"
#include "VarneloApp/support/Lifetime.hpp"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace varnelo {

class RecorderViewModel;

// The library's custom field definitions as the settings pane edits them: a working copy that
// adding, renaming, moving and removing change, and that only saving hands to the library, as
// one list. The limits are the core's validation, run on the whole list by adding and saving.
// While a save waits for the library's answer the working copy stays as it was handed over.
class MeetingFieldsSettingsForm {
public:
    static constexpr const char* unsavedStatus = "Nicht gespeichert";
    static constexpr const char* savedStatus = "Gespeichert";
    static constexpr const char* idleStatus = "Bis zu 20 eigene Felder";
    static constexpr const char* savingStatus = "Wird gespeichert …";

    const std::vector<MeetingFieldDefinition>& fields() const { return fields_; }
    const std::string& newName() const { return newName_; }
    void setNewName(std::string name) { newName_ = std::move(name); }
    const std::optional<std::string>& error() const { return error_; }
    bool saved() const { return saved_; }
    // A save was handed to the library and has not been answered yet.
    bool isSaving() const { return saving_; }

    // The pane comes on screen: the working copy becomes the library's list (absent: empty);
    // unsaved edits are dropped, the entry, the error and the saved flag stay. A copy whose save
    // is under way stays, so a failure can still keep what was typed.
    void load(const std::optional<std::vector<MeetingFieldDefinition>>& library);
    // The working copy differs from the library's list (order matters).
    bool changed(const std::optional<std::vector<MeetingFieldDefinition>>& library) const;
    // "Nicht gespeichert" before "Gespeichert" before "Bis zu 20 eigene Felder"; while a save
    // waits for the disk, "Wird gespeichert …": the list is the library's already but not the
    // file's, and "Nicht gespeichert" right after the click would read as a failure.
    std::string status(const std::optional<std::vector<MeetingFieldDefinition>>& library) const;

    // The add button: a name that is not blank and room for another field.
    bool canAdd() const;
    bool canMove(const Uuid& id, int offset) const;
    // Something differs from the library's list and no save is under way.
    bool canSave(const std::optional<std::vector<MeetingFieldDefinition>>& library) const;

    void rename(const Uuid& id, std::string name);
    // Trades places with the neighbour `offset` away; nothing at the ends.
    void move(const Uuid& id, int offset);
    void remove(const Uuid& id);
    // Appends a field with a new id and the entry as its name when the whole list then passes
    // the core's validation, whose trimmed names replace the working copy; else shows the
    // validation's message and changes nothing. Return reaches this also when the add button
    // is disabled.
    void add();
    // Replaces the library's list with the working copy through the view model, without
    // waiting for the disk; `answered` once the library has answered (never when the form is
    // gone by then). On success the working copy becomes the library's validated list; on
    // failure it stays with the message.
    void save(RecorderViewModel& model, std::function<void()> answered = {});

private:
    std::vector<MeetingFieldDefinition> fields_;
    std::string newName_;
    std::optional<std::string> error_;
    bool saved_ = false;
    bool saving_ = false;
    Lifetime lifetime_;
};

}  // namespace varnelo
