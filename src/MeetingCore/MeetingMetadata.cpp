/*
 * Checks, aligns and serialises the details a user enters for a meeting. `validated` applies the
 * limits declared in the header before the data is kept. `resolving` lines the stored field values
 * up with the library's current field definitions. `addParticipant` cleans a name and refuses
 * duplicates, while `toJson` and `fromJson` map to and from the stored form without checking
 * anything.
 */
#include "MeetingCore/MeetingMetadata.hpp"

#include "MeetingCore/MeetingError.hpp"
#include "MeetingCore/SpeechConfiguration.hpp"
#include "MeetingCore/UnicodeText.hpp"

#include <algorithm>
#include <set>

namespace varnelo {
namespace {

MeetingError invalidMetadata() {
    return MeetingError::invalidData("Meeting-Angaben sind zu lang oder ungültig.");
}

// Length is counted in characters rather than bytes, so a 100-letter name with umlauts still fits.
bool acceptableParticipant(const std::string& participant) {
    return !UnicodeText::isBlank(participant) &&
           UnicodeText::characterCount(participant) <= MeetingMetadata::maximumParticipantCharacters;
}

bool acceptableValue(const MeetingFieldValue& field) {
    const std::size_t nameCharacters = UnicodeText::characterCount(field.name);
    return nameCharacters >= 1 && nameCharacters <= MeetingMetadata::maximumFieldNameCharacters &&
           UnicodeText::characterCount(field.value) <= MeetingMetadata::maximumFieldValueCharacters;
}

// `insert` reports false for an id seen before, which stops `all_of` at the first duplicate.
bool idsAreDistinct(const std::vector<MeetingFieldValue>& fields) {
    std::set<Uuid> ids;
    return std::all_of(fields.begin(), fields.end(), [&](const MeetingFieldValue& field) {
        return ids.insert(field.id).second;
    });
}

}  // namespace

MeetingMetadata MeetingMetadata::validated() const {
    // A throwaway configuration is built only to run its phrase checks; a missing phrase list is
    // checked as an empty one, and its error passes on unchanged.
    SpeechConfiguration{SpeechModel::nemotron, "de-DE", transcriptionPhrases.value_or(std::vector<std::string>{}),
                        SpeechConfiguration::standardBoost}
        .validated();
    // Counts are checked before contents, so an oversized list is refused without scanning it.
    if (participants.size() > maximumParticipants || fields.size() > maximumFieldValues) throw invalidMetadata();
    if (!std::all_of(participants.begin(), participants.end(), acceptableParticipant)) throw invalidMetadata();
    if (!idsAreDistinct(fields)) throw invalidMetadata();
    if (!std::all_of(fields.begin(), fields.end(), acceptableValue)) throw invalidMetadata();
    return *this;
}

MeetingMetadata MeetingMetadata::resolving(const std::vector<MeetingFieldDefinition>& definitions) const {
    // Participants and phrases carry over; only the field values are rebuilt.
    MeetingMetadata resolved{participants, {}, transcriptionPhrases};
    std::set<Uuid> defined;
    for (const MeetingFieldDefinition& definition : definitions) {
        defined.insert(definition.id);
        const auto stored = std::find_if(fields.begin(), fields.end(),
                                         [&](const MeetingFieldValue& field) { return field.id == definition.id; });
        // The value keeps its id but takes the definition's current name; definitions A and B with
        // stored B = "x", C = "y", D = "" give A "", B "x", then C "y", while D is dropped as
        // blank.
        resolved.fields.push_back({definition.id, definition.name, stored == fields.end() ? "" : stored->value});
    }
    for (const MeetingFieldValue& field : fields) {
        // Values of definitions that no longer exist survive only when they hold text.
        if (!defined.contains(field.id) && !UnicodeText::isBlank(field.value)) resolved.fields.push_back(field);
    }
    return resolved;
}

void MeetingMetadata::addParticipant(std::string_view name) {
    const std::string cleaned =
        UnicodeText::firstCharacters(UnicodeText::collapsingWhiteSpace(name), maximumParticipantCharacters);
    // Cleaning comes first, so a name of only white space ends up empty and is ignored.
    if (cleaned.empty() || participants.size() >= maximumParticipants) return;
    const bool known = std::any_of(participants.begin(), participants.end(), [&](const std::string& participant) {
        // Duplicates are judged on the cleaned name, so "  Anna  " is not added when "anna"
        // already exists.
        return UnicodeText::equalIgnoringCaseAndDiacritics(participant, cleaned, UnicodeText::Locale::root);
    });
    if (!known) participants.push_back(cleaned);
}

Json MeetingMetadata::toJson() const {
    Json object = {{"participants", encodeJson(participants)}, {"fields", encodeJson(fields)}};
    // The key is left out when there is no phrase list, so absent stays apart from empty on the
    // next read.
    putOptional(object, "transcriptionPhrases", transcriptionPhrases);
    return object;
}

// Reading checks no limits; `validated` is a separate step.
MeetingMetadata MeetingMetadata::fromJson(const Json& json) {
    return {requireKey<std::vector<std::string>>(json, "participants"),
            requireKey<std::vector<MeetingFieldValue>>(json, "fields"),
            optionalKey<std::vector<std::string>>(json, "transcriptionPhrases")};
}

}  // namespace varnelo
