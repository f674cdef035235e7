#pragma once

#include "MeetingCore/JsonCoding.hpp"
#include "MeetingCore/Uuid.hpp"

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace varnelo {

// The user's corrections of segment texts and names for speakers, "transcript-edits.json" in
// the meeting folder. A new value (no file) has no corrections, no names and no generation.
struct TranscriptEdits {
    static constexpr std::string_view fileName = "transcript-edits.json";

    // Replacement text by segment id in canonical upper-case UUID text; applies as long as a
    // segment with that id exists, whatever the diarization.
    std::map<std::string, std::string> correctedText;
    // Display name by diarization speaker ID.
    std::map<std::string, std::string> speakerNames;
    // The diarization generation the names were given for; the names show only while the
    // meeting's diarization has this generation (both absent counts as equal).
    std::optional<Uuid> speakerGeneration;

    Json toJson() const;
    static TranscriptEdits fromJson(const Json& json);
};

}  // namespace varnelo
