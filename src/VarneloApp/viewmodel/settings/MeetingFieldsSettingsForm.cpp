/*
 * Keeps a working copy of the custom field definitions that edits change locally. `save` hands the
 * whole copy to the view model. `saving_` freezes every edit and `load` until the answer arrives,
 * so a failed save can keep what was typed. `lifetime_` drops answers that arrive after the form
 * is gone.
 */
#include "VarneloApp/viewmodel/settings/MeetingFieldsSettingsForm.hpp"

#include "MeetingCore/MeetingError.hpp"
#include "MeetingCore/UnicodeText.hpp"
#include "VarneloApp/viewmodel/recorder/RecorderViewModel.hpp"

#include <algorithm>
#include <utility>

namespace varnelo {
namespace {

// An absent library counts as an empty list, so `load` and `changed` agree on it.
std::vector<MeetingFieldDefinition> orEmpty(const std::optional<std::vector<MeetingFieldDefinition>>& library) {
    return library.value_or(std::vector<MeetingFieldDefinition>{});
}

}  // namespace

void MeetingFieldsSettingsForm::load(const std::optional<std::vector<MeetingFieldDefinition>>& library) {
    // During a save the handed-over copy must stay; a refresh from the library is ignored.
    if (saving_) return;
    fields_ = orEmpty(library);
}

bool MeetingFieldsSettingsForm::changed(const std::optional<std::vector<MeetingFieldDefinition>>& library) const {
    return fields_ != orEmpty(library);
}

std::string MeetingFieldsSettingsForm::status(const std::optional<std::vector<MeetingFieldDefinition>>& library) const {
    if (saving_) return savingStatus;
    if (changed(library)) return unsavedStatus;
    // Unsaved edits outrank a past save; `saved_` matters only once the copy matches the library
    // again.
    return saved_ ? savedStatus : idleStatus;
}

bool MeetingFieldsSettingsForm::canAdd() const {
    // Blank means blank after Unicode-aware checking. The count limit is checked before validation
    // runs.
    return !saving_ && !UnicodeText::isBlank(newName_) && fields_.size() < MeetingFieldDefinition::maximumDefinitions;
}

bool MeetingFieldsSettingsForm::canMove(const Uuid& id, int offset) const {
    if (saving_) return false;
    const auto found = std::find_if(fields_.begin(), fields_.end(), [&](const auto& field) { return field.id == id; });
    if (found == fields_.end()) return false;
    // For offset -1 on the first field the target is -1, and for +1 on the last it equals the
    // size; both are refused.
    const auto target = (found - fields_.begin()) + offset;
    return target >= 0 && target < static_cast<std::ptrdiff_t>(fields_.size());
}

bool MeetingFieldsSettingsForm::canSave(const std::optional<std::vector<MeetingFieldDefinition>>& library) const {
    return !saving_ && changed(library);
}

void MeetingFieldsSettingsForm::rename(const Uuid& id, std::string name) {
    if (saving_) return;
    for (MeetingFieldDefinition& field : fields_) {
        if (field.id == id) {
            field.name = std::move(name);
            return;
        }
    }
}

void MeetingFieldsSettingsForm::move(const Uuid& id, int offset) {
    if (!canMove(id, offset)) return;
    const auto index = std::find_if(fields_.begin(), fields_.end(), [&](const auto& field) { return field.id == id; });
    // `canMove` has already ensured that the id exists and the neighbour is in range.
    std::iter_swap(index, index + offset);
}

void MeetingFieldsSettingsForm::remove(const Uuid& id) {
    if (saving_) return;
    // Every field with that id is erased; an unknown id leaves the list unchanged.
    std::erase_if(fields_, [&](const MeetingFieldDefinition& field) { return field.id == id; });
}

void MeetingFieldsSettingsForm::add() {
    if (saving_) return;
    // Validation runs on a copy, so a refusal leaves `fields_` and the entry untouched.
    std::vector<MeetingFieldDefinition> candidate = fields_;
    candidate.push_back({Uuid::random(), newName_});
    try {
        fields_ = MeetingFieldDefinition::validated(candidate);
    } catch (const MeetingError& failure) {
        error_ = failure.message();
        return;
    }
    newName_.clear();
    error_.reset();
    // Any add clears the saved flag.
    saved_ = false;
}

void MeetingFieldsSettingsForm::save(RecorderViewModel& model, std::function<void()> answered) {
    if (saving_) return;
    saving_ = true;
    // The callback uses `model` by reference, so it relies on the view model still existing when
    // the library answers.
    model.saveCustomFields(fields_, [this, alive = lifetime_.watch(), &model,
                                     answered = std::move(answered)](std::optional<std::string> error) {
        if (alive.expired()) return;
        saving_ = false;
        error_ = std::move(error);
        if (!error_) {
            // `saving_` was cleared first; otherwise `load` would ignore the library's validated
            // list.
            load(model.libraryState().customFields);
            saved_ = true;
        }
        // `answered` runs after success and after failure alike.
        if (answered) answered();
    });
}

}  // namespace varnelo
