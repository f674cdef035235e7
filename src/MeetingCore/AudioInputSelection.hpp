#pragma once

#include "MeetingCore/AudioSource.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace varnelo {

struct MeetingSession;

// Which tracks a recording has. A track is switched off by a sentinel: the process id 0 for
// the meeting sound in the live choice, and "local.varnelo.audio-off" as microphone identifier
// or, in a stored session, as the application bundle identifier.
struct AudioInputSelection {
    static constexpr std::string_view disabledID = "local.varnelo.audio-off";
    static constexpr std::int32_t disabledApplicationPID = 0;

    bool microphoneEnabled = false;
    bool meetingEnabled = false;

    // From the new-meeting screen: any process id but 0 (the whole system's value included)
    // records the meeting track; no microphone id means the default microphone, so only the
    // exact sentinel switches the microphone off.
    static AudioInputSelection fromChoice(std::int32_t applicationPID, const std::optional<std::string>& microphoneID);
    static AudioInputSelection fromSession(const MeetingSession& session);

    bool hasInput() const { return microphoneEnabled || meetingEnabled; }
    // The enabled tracks, microphone first.
    std::vector<AudioSource> sources() const;

    bool operator==(const AudioInputSelection&) const = default;
};

}  // namespace varnelo
