#pragma once

#include "MeetingCore/MeetingFieldDefinition.hpp"
#include "MeetingCore/MeetingMetadata.hpp"
#include "MeetingCore/Uuid.hpp"

#include <string>
#include <vector>

namespace varnelo {

// The rules of the meeting-details editor. The details themselves belong to the host (the next
// meeting's details, or a recorded meeting's draft): every operation here takes the host's
// value and returns the whole value to write back; the form keeps only the participant entry
// and its hint.
class MeetingMetadataEditor {
public:
    static constexpr const char* participantHintText = "Dieser Name ist bereits hinzugefügt oder die Liste ist voll.";

    // One custom field as the editor shows it: the defined fields in library order, then the
    // values of fields the library no longer defines that still hold text ("saved" fields).
    struct FieldRow {
        Uuid id;
        std::string name;
        std::string value;
        bool saved = false;
        bool operator==(const FieldRow&) const = default;
    };

    static std::vector<FieldRow> fieldRows(const MeetingMetadata& metadata,
                                           const std::vector<MeetingFieldDefinition>& definitions);
    // The value shown for the field `id`; empty when the details show no such field.
    static std::string fieldValue(const MeetingMetadata& metadata, const std::vector<MeetingFieldDefinition>& definitions,
                                  const Uuid& id);
    // The details resolved against the definitions with the field `id` set to the first 4000
    // characters of `text`; resolved also when no field has that id.
    static MeetingMetadata withFieldValue(const MeetingMetadata& metadata,
                                          const std::vector<MeetingFieldDefinition>& definitions, const Uuid& id,
                                          const std::string& text);

    // The meeting's own words; an absent list reads as empty.
    static std::vector<std::string> phrases(const MeetingMetadata& metadata);
    // The details with exactly these words (an empty list stays an empty list, not absent).
    static MeetingMetadata withPhrases(MeetingMetadata metadata, std::vector<std::string> phrases);

    // Every participant whose text is exactly `name` taken out; the others keep their order.
    static MeetingMetadata withoutParticipant(MeetingMetadata metadata, const std::string& name);

    const std::string& participantName() const { return participantName_; }
    void setParticipantName(std::string name) { participantName_ = std::move(name); }
    // Shown under the entry row while not empty.
    const std::string& participantHint() const { return participantHint_; }

    // The entry holds more than white space and line breaks: Return adds it.
    bool canSubmitParticipant() const;
    // The add button: the entry can be submitted and the list has room.
    bool canAddParticipant(const MeetingMetadata& metadata) const;
    // The details after adding the entry as a participant (white space collapsed, cut to 100
    // characters, not twice ignoring case and diacritics, at most 100). The entry is emptied
    // when it was added; otherwise it stays and the hint says why nothing happened.
    MeetingMetadata addParticipant(const MeetingMetadata& metadata);

private:
    std::string participantName_;
    std::string participantHint_;
};

}  // namespace varnelo
