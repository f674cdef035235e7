#include "VarneloApp/viewmodel/settings/MeetingFieldsSettingsForm.hpp"

#include "MeetingCore/MeetingError.hpp"
#include "MeetingCore/UnicodeText.hpp"
#include "VarneloApp/viewmodel/recorder/RecorderViewModel.hpp"

#include <algorithm>
#include <utility>

namespace varnelo {
namespace {

std::vector<MeetingFieldDefinition> orEmpty(const std::optional<std::vector<MeetingFieldDefinition>>& library) {
    return library.value_or(std::vector<MeetingFieldDefinition>{});
}

}  // namespace

void MeetingFieldsSettingsForm::load(const std::optional<std::vector<MeetingFieldDefinition>>& library) {
    fields_ = orEmpty(library);
}

bool MeetingFieldsSettingsForm::changed(const std::optional<std::vector<MeetingFieldDefinition>>& library) const {
    return fields_ != orEmpty(library);
}

std::string MeetingFieldsSettingsForm::status(const std::optional<std::vector<MeetingFieldDefinition>>& library) const {
    if (changed(library)) return unsavedStatus;
    return saved_ ? savedStatus : idleStatus;
}

bool MeetingFieldsSettingsForm::canAdd() const {
    return !UnicodeText::isBlank(newName_) && fields_.size() < MeetingFieldDefinition::maximumDefinitions;
}

bool MeetingFieldsSettingsForm::canMove(const Uuid& id, int offset) const {
    const auto found = std::find_if(fields_.begin(), fields_.end(), [&](const auto& field) { return field.id == id; });
    if (found == fields_.end()) return false;
    const auto target = (found - fields_.begin()) + offset;
    return target >= 0 && target < static_cast<std::ptrdiff_t>(fields_.size());
}

void MeetingFieldsSettingsForm::rename(const Uuid& id, std::string name) {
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
    std::iter_swap(index, index + offset);
}

void MeetingFieldsSettingsForm::remove(const Uuid& id) {
    std::erase_if(fields_, [&](const MeetingFieldDefinition& field) { return field.id == id; });
}

void MeetingFieldsSettingsForm::add() {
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
    saved_ = false;
}

void MeetingFieldsSettingsForm::save(RecorderViewModel& model) {
    error_ = model.saveCustomFields(fields_);
    if (error_) return;
    load(model.libraryState().customFields);
    saved_ = true;
}

}  // namespace varnelo
