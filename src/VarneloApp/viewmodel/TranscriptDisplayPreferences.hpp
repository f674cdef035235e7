#pragma once

#include "MeetingCore/SpeakerColorPreset.hpp"
#include "MeetingCore/TranscriptTimestampMode.hpp"
#include "MeetingCore/UserPreferences.hpp"

#include <string_view>

namespace varnelo {

// The three user preferences of how transcripts look, shared by the settings pane that writes
// them and the transcript pane that follows them. A missing value, or one that names no
// option, reads as the default.
class TranscriptDisplayPreferences {
public:
    // "elapsed" or "clock"; default elapsed.
    static constexpr const char* timestampModeKey = "transcriptTimestampMode";
    // "true" or "false"; default true.
    static constexpr const char* highlightSpeakersKey = "highlightTranscriptSpeakers";
    // A speaker colour's stored name; default sage.
    static constexpr const char* personalColorKey = "personalSpeakerColor";

    // One of the three keys above.
    static bool isDisplayKey(std::string_view key);

    static TranscriptTimestampMode timestampMode(const UserPreferences& preferences);
    static void setTimestampMode(UserPreferences& preferences, TranscriptTimestampMode mode);
    static bool highlightSpeakers(const UserPreferences& preferences);
    static void setHighlightSpeakers(UserPreferences& preferences, bool highlight);
    static SpeakerColorPreset personalColor(const UserPreferences& preferences);
    static void setPersonalColor(UserPreferences& preferences, SpeakerColorPreset preset);
};

}  // namespace varnelo
