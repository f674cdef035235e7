#pragma once

#include "MeetingCore/SpeakerColorPreset.hpp"
#include "MeetingCore/TranscriptTimestampMode.hpp"
#include "MeetingCore/UserPreferences.hpp"
#include "VarneloApp/support/ChangeObservers.hpp"

#include <string>

namespace varnelo {

// The three user preferences of how transcripts look, shared by the settings pane that writes
// them and every transcript pane that follows them: each choice saved here is announced to the
// observers, so every open transcript follows at once. A missing value, or one that names no
// option, reads as the default. One for the whole app, used on the main thread.
class TranscriptAppearance {
public:
    // "elapsed" or "clock"; default elapsed.
    static constexpr const char* timestampModeKey = "transcriptTimestampMode";
    // "true" or "false"; default true.
    static constexpr const char* highlightSpeakersKey = "highlightTranscriptSpeakers";
    // A speaker colour's stored name; default sage.
    static constexpr const char* personalColorKey = "personalSpeakerColor";

    explicit TranscriptAppearance(UserPreferences& preferences) : preferences_(preferences) {}
    TranscriptAppearance(const TranscriptAppearance&) = delete;
    TranscriptAppearance& operator=(const TranscriptAppearance&) = delete;

    TranscriptTimestampMode timestampMode() const;
    void setTimestampMode(TranscriptTimestampMode mode);
    bool highlightSpeakers() const;
    void setHighlightSpeakers(bool highlight);
    SpeakerColorPreset personalColor() const;
    void setPersonalColor(SpeakerColorPreset preset);

    // `observer` runs after every choice saved here.
    [[nodiscard]] ChangeObservers::Subscription observe(ChangeObservers::Observer observer);

private:
    void save(const char* key, const std::string& value);

    UserPreferences& preferences_;
    ChangeObservers observers_;
};

}  // namespace varnelo
