#pragma once

#include "MeetingCore/Date.hpp"
#include "MeetingCore/JsonCoding.hpp"
#include "MeetingCore/Uuid.hpp"

#include <cstdint>
#include <optional>
#include <string>

namespace varnelo {

// The manifest of one recording, "session.json" in the meeting's folder. A track that is
// switched off carries the input-off identifier of AudioInputSelection.
struct MeetingSession {
    static constexpr std::int64_t currentSchemaVersion = 1;

    std::int64_t schemaVersion = currentSchemaVersion;
    Uuid id;
    Date createdAt;
    std::string title;
    std::string applicationBundleID;
    // No value: no particular microphone was chosen (the track counts as on).
    std::optional<std::string> microphoneID;
    bool consentConfirmed = false;

    // A manifest of schema version 1 created now; nothing is checked.
    MeetingSession(Uuid sessionID, std::string meetingTitle, std::string bundleID,
                   std::optional<std::string> microphone, bool consent);

    Json toJson() const;
    static MeetingSession fromJson(const Json& json);
};

}  // namespace varnelo
