#pragma once

#include "MeetingCore/JsonCoding.hpp"
#include "MeetingCore/MeetingFieldDefinition.hpp"
#include "MeetingCore/MeetingFieldValue.hpp"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace varnelo {

// The details of a meeting the user types in before or after recording: participants, the
// values of the library's custom fields and the meeting's own recognition phrases. Kept in the
// meeting's library entry. Equality compares all three fields; an absent phrase list differs
// from an empty one (the details editor tells unsaved edits by it).
struct MeetingMetadata {
    static constexpr std::size_t maximumParticipants = 100;
    static constexpr std::size_t maximumParticipantCharacters = 100;
    static constexpr std::size_t maximumFieldValues = 100;
    static constexpr std::size_t maximumFieldNameCharacters = 60;
    static constexpr std::size_t maximumFieldValueCharacters = 4000;

    // In the order entered.
    std::vector<std::string> participants;
    // In definition order after `resolving`.
    std::vector<MeetingFieldValue> fields;
    // Left out of the JSON when absent.
    std::optional<std::vector<std::string>> transcriptionPhrases;

    bool operator==(const MeetingMetadata&) const = default;

    // The metadata unchanged when it is within its limits. The phrases must pass the phrase
    // rules of SpeechConfiguration::validated (whose error is passed on; the phrases are not
    // cleaned here). Then throws MeetingError invalidData "Meeting-Angaben sind zu lang oder
    // ungültig." for more than 100 participants or field values, a participant that is blank or
    // longer than 100 characters as stored, two values with one id, a value name of 0 or more
    // than 60 characters or a value of more than 4000 characters.
    MeetingMetadata validated() const;

    // The values aligned with the library's definitions: one value per definition in their
    // order, named as the definition and holding the stored value of the same id (or empty);
    // then the stored values of deleted definitions that are not blank, under their own names.
    MeetingMetadata resolving(const std::vector<MeetingFieldDefinition>& definitions) const;

    // Appends the name with white space collapsed and cut to 100 characters, unless it is empty,
    // the list is full, or a participant of that name exists already (case and diacritics
    // ignored, no locale: "MÜLLER" is "Müller", "Mueller" is not).
    void addParticipant(std::string_view name);

    Json toJson() const;
    static MeetingMetadata fromJson(const Json& json);
};

}  // namespace varnelo
