/*
 * Table-driven tests of AudioInputSelection, which decides which sources to record. The selection
 * is made either from a live choice (a process id and an optional microphone id) or from a stored
 * MeetingSession. Sources come out in the order microphone, then meeting. hasInput is checked to
 * agree with an empty or non-empty list. The last check shows that a stored session and the
 * matching live choice compare equal.
 */
#include "MeetingCore/AudioInputSelection.hpp"
#include "MeetingCore/MeetingSession.hpp"

#include <gtest/gtest.h>

namespace varnelo {

using Sources = std::vector<AudioSource>;
constexpr auto microphone = AudioSource::microphone;
constexpr auto meeting = AudioSource::meeting;

TEST(AudioInputSelection, LiveChoiceSwitchesTracksOffOnlyByTheSentinels) {
    const std::string off(AudioInputSelection::disabledID);
    struct Case {
        std::int32_t pid;
        std::optional<std::string> microphoneID;
        Sources sources;
    };
    // A pid of 0 turns the meeting track off, while -1 and 4242 keep it. The microphone is off
    // only for an id equal to disabledID; a missing id, an empty id, or any other string keeps it
    // on.
    const std::vector<Case> cases = {
        {0, off, {}},
        {0, std::nullopt, {microphone}},
        {0, "alsa_input.usb", {microphone}},
        {-1, off, {meeting}},
        {-1, "alsa_input.usb", {microphone, meeting}},
        {4242, std::nullopt, {microphone, meeting}},
        {4242, "LOCAL.VARNELO.AUDIO-OFF", {microphone, meeting}},
        {4242, "", {microphone, meeting}},
    };
    for (const Case& item : cases) {
        // hasInput is expected to be true exactly when at least one source is selected.
        const auto selection = AudioInputSelection::fromChoice(item.pid, item.microphoneID);
        EXPECT_EQ(selection.sources(), item.sources) << item.pid << " " << item.microphoneID.value_or("(none)");
        EXPECT_EQ(selection.hasInput(), !item.sources.empty());
    }
}

TEST(AudioInputSelection, StoredSessionSwitchesTracksOffByTheSentinelIdentifier) {
    const std::string off(AudioInputSelection::disabledID);
    struct Case {
        std::string bundleID;
        std::optional<std::string> microphoneID;
        Sources sources;
    };
    // In a stored session, a bundle id equal to disabledID turns the meeting track off, while an
    // empty bundle id keeps it on.
    const std::vector<Case> cases = {
        {off, std::nullopt, {microphone}},
        {"firefox-esr", off, {meeting}},
        {off, off, {}},
        {"firefox-esr", "alsa_input.usb", {microphone, meeting}},
        {"", std::nullopt, {microphone, meeting}},
    };
    for (const Case& item : cases) {
        const MeetingSession session(Uuid::random(), "Neues Meeting", item.bundleID, item.microphoneID, true);
        EXPECT_EQ(AudioInputSelection::fromSession(session).sources(), item.sources) << item.bundleID;
    }
    // A session with the meeting track off and no microphone id must equal the live choice with
    // pid 0 and no microphone id.
    EXPECT_EQ(AudioInputSelection::fromSession(MeetingSession(Uuid::random(), "", off, std::nullopt, true)),
              AudioInputSelection::fromChoice(0, std::nullopt));
}

}  // namespace varnelo
