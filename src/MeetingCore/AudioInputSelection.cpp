/*
 * Derives which tracks a recording has, either from the live choice or from a stored session, and
 * lists the enabled tracks in track order.
 */
#include "MeetingCore/AudioInputSelection.hpp"

#include "MeetingCore/MeetingSession.hpp"

namespace varnelo {
namespace {

bool microphoneIsOn(const std::optional<std::string>& microphoneID) {
    return !microphoneID || *microphoneID != AudioInputSelection::disabledID;
}

}  // namespace

AudioInputSelection AudioInputSelection::fromChoice(std::int32_t applicationPID,
                                                    const std::optional<std::string>& microphoneID) {
    // Example: fromChoice(0, nullopt) gives microphone on and meeting off, so `sources()` is
    // {microphone}.
    return {microphoneIsOn(microphoneID), applicationPID != disabledApplicationPID};
}

AudioInputSelection AudioInputSelection::fromSession(const MeetingSession& session) {
    // A stored session has no process id, so the meeting track is off only when the bundle
    // identifier equals the sentinel.
    return {microphoneIsOn(session.microphoneID), session.applicationBundleID != disabledID};
}

std::vector<AudioSource> AudioInputSelection::sources() const {
    std::vector<AudioSource> enabled;
    if (microphoneEnabled) enabled.push_back(AudioSource::microphone);
    if (meetingEnabled) enabled.push_back(AudioSource::meeting);
    return enabled;
}

}  // namespace varnelo
