/*
 * Applies the meeting-details editor's rules to MeetingMetadata owned by the host, returning
 * changed copies. Custom fields are looked up and edited on the metadata as resolved against the
 * library's definitions, resolved afresh on each call. Only the participant entry and its hint
 * persist in the editor between calls.
 */
#include "VarneloApp/viewmodel/details/MeetingMetadataEditor.hpp"

#include "MeetingCore/UnicodeText.hpp"

#include <algorithm>
#include <set>

namespace varnelo {

std::vector<MeetingMetadataEditor::FieldRow> MeetingMetadataEditor::fieldRows(
    const MeetingMetadata& metadata, const std::vector<MeetingFieldDefinition>& definitions) {
    std::set<Uuid> defined;
    // Any resolved field whose id is not in this set comes from a deleted definition; its row is
    // marked saved. A field whose definition was removed keeps its row with saved true.
    for (const MeetingFieldDefinition& definition : definitions) defined.insert(definition.id);
    std::vector<FieldRow> rows;
    for (const MeetingFieldValue& field : metadata.resolving(definitions).fields) {
        rows.push_back({field.id, field.name, field.value, !defined.contains(field.id)});
    }
    return rows;
}

std::string MeetingMetadataEditor::fieldValue(const MeetingMetadata& metadata,
                                            const std::vector<MeetingFieldDefinition>& definitions, const Uuid& id) {
    // Lookups use the resolved form, so a value shown in fieldRows is also what this returns for
    // the same id.
    const MeetingMetadata resolved = metadata.resolving(definitions);
    const auto field = std::find_if(resolved.fields.begin(), resolved.fields.end(),
                                    [&](const MeetingFieldValue& value) { return value.id == id; });
    return field == resolved.fields.end() ? std::string() : field->value;
}

MeetingMetadata MeetingMetadataEditor::withFieldValue(const MeetingMetadata& metadata,
                                                    const std::vector<MeetingFieldDefinition>& definitions,
                                                    const Uuid& id, const std::string& text) {
    MeetingMetadata resolved = metadata.resolving(definitions);
    const auto field = std::find_if(resolved.fields.begin(), resolved.fields.end(),
                                    [&](const MeetingFieldValue& value) { return value.id == id; });
    // With no matching id the resolved copy is still returned, so the call normalises the fields
    // even when it sets nothing.
    if (field != resolved.fields.end()) {
        field->value = UnicodeText::firstCharacters(text, MeetingMetadata::maximumFieldValueCharacters);
    }
    return resolved;
}

std::vector<std::string> MeetingMetadataEditor::phrases(const MeetingMetadata& metadata) {
    return metadata.transcriptionPhrases.value_or(std::vector<std::string>{});
}

MeetingMetadata MeetingMetadataEditor::withPhrases(MeetingMetadata metadata, std::vector<std::string> phrases) {
    metadata.transcriptionPhrases = std::move(phrases);
    return metadata;
}

MeetingMetadata MeetingMetadataEditor::withoutParticipant(MeetingMetadata metadata, const std::string& name) {
    std::erase(metadata.participants, name);
    return metadata;
}

bool MeetingMetadataEditor::canSubmitParticipant() const {
    return !UnicodeText::isBlank(participantName_);
}

bool MeetingMetadataEditor::canAddParticipant(const MeetingMetadata& metadata) const {
    // addParticipant does not consult this check itself; it learns the outcome only from the
    // list's size after MeetingMetadata::addParticipant.
    return canSubmitParticipant() && metadata.participants.size() < MeetingMetadata::maximumParticipants;
}

MeetingMetadata MeetingMetadataEditor::addParticipant(const MeetingMetadata& metadata) {
    MeetingMetadata changed = metadata;
    changed.addParticipant(participantName_);
    // Success is read from the list growing. With 3 names before and 3 after, the name was a
    // duplicate or the list was full: the hint is set and the entry stays for correction.
    const bool added = changed.participants.size() > metadata.participants.size();
    participantHint_ = added ? "" : participantHintText;
    if (added) participantName_.clear();
    return changed;
}

}  // namespace varnelo
