#pragma once

#include "support/SpokenMeeting.hpp"

#include <filesystem>
#include <string>
#include <vector>

namespace varnelo::test {

// A meeting of about seventy seconds in three flite voices: rms and slt talk in a call (the
// meeting track, played by a conferencing application), awb sits at the computer's microphone.
// Spoken at test time and the same on every run; each track is written as raw s16le 48 kHz
// stereo, the form a fake application plays.
class ThreeVoiceConversation {
public:
    static constexpr const char* microphoneVoice = "awb";
    static constexpr double seconds = 70.0;

    explicit ThreeVoiceConversation(const std::filesystem::path& folder);

    // What the call's two voices say, with the microphone's turns silent.
    const std::filesystem::path& meetingSound() const { return meetingSound_; }
    // What the microphone voice says, with the call's turns silent.
    const std::filesystem::path& microphoneSound() const { return microphoneSound_; }
    // Every spoken word in order, lower case without punctuation.
    std::vector<std::string> words() const;
    const SpokenMeeting& spoken() const { return spoken_; }

private:
    SpokenMeeting spoken_;
    std::filesystem::path meetingSound_;
    std::filesystem::path microphoneSound_;
};

}  // namespace varnelo::test
