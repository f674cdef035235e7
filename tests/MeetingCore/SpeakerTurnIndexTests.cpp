/*
 * Checks SpeakerTurnIndex against a linear scan that states the rule: a time gets a speaker only
 * when exactly one turn of that track covers it, start inclusive and end exclusive. A hand-built
 * set covers edge cases, and a seeded random set covers many overlaps.
 */
#include "MeetingCore/SpeakerTurnIndex.hpp"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace varnelo {
namespace {

// The rule itself: the one turn of the track with start ≤ time < end.
std::optional<std::string> scannedSpeaker(const std::vector<SpeakerTurn>& turns, AudioSource source, double time) {
    std::optional<std::string> found;
    int covering = 0;
    for (const auto& turn : turns) {
        if (turn.audioSource() == source && turn.startSeconds <= time && time < turn.endSeconds) {
            ++covering;
            found = turn.speakerID;
        }
    }
    // Two covering turns give no answer even when they name the same speaker.
    return covering == 1 ? found : std::nullopt;
}

}  // namespace

TEST(SpeakerTurnIndex, AnswersExactlyAsAScanOfEveryTurn) {
    const std::vector<SpeakerTurn> turns = {
        SpeakerTurn("0", 0, 5, AudioSource::meeting),       SpeakerTurn("1", 5, 10, AudioSource::meeting),
        SpeakerTurn("0", 12, 20, AudioSource::meeting),     SpeakerTurn("0", 10, 14, AudioSource::meeting),
        SpeakerTurn("2", 2.5, 3.5, std::nullopt),           SpeakerTurn("3", 7, 7, AudioSource::meeting),
        SpeakerTurn("mic:0", 0, 10, AudioSource::microphone),
    };
    const SpeakerTurnIndex index(turns);
    // At 2.5 the sourceless turn overlaps speaker 0, so the expectations count it on the meeting
    // track; at 7 the zero-length turn covers nothing; at 12 two turns of speaker 0 overlap and
    // the answer is empty.
    const std::vector<std::pair<double, std::optional<std::string>>> meetingTrack = {
        {-1, std::nullopt}, {0, "0"}, {2.5, std::nullopt}, {3.5, "0"}, {4.999, "0"}, {5, "1"}, {7, "1"},
        {10, "0"},          {12, std::nullopt}, {14, "0"}, {19.99, "0"}, {20, std::nullopt},
    };
    for (const auto& [time, speaker] : meetingTrack) EXPECT_EQ(index.speakerAt(AudioSource::meeting, time), speaker) << time;
    EXPECT_EQ(index.speakerAt(AudioSource::microphone, 3.0), "mic:0");
    EXPECT_EQ(index.speakerAt(AudioSource::microphone, 10.0), std::nullopt);

    // Many overlapping turns on a coarse grid, so that times fall on boundaries often.
    std::mt19937 random(20'240'315);
    std::uniform_int_distribution<int> tick(0, 400);
    std::vector<SpeakerTurn> many;
    for (int count = 0; count < 300; ++count) {
        // Starts fall on quarter seconds up to 100 and lengths up to 9.75, zero included; every
        // third turn is on the microphone and every fifth has no source.
        const double start = tick(random) * 0.25;
        const double end = start + (tick(random) % 40) * 0.25;
        const AudioSource source = count % 3 == 0 ? AudioSource::microphone : AudioSource::meeting;
        many.emplace_back(std::to_string(count % 7), start, end, count % 5 == 0 ? std::nullopt : std::optional(source));
    }
    const SpeakerTurnIndex manyIndex(many);
    // Queries step by an eighth of a second from -0.5, so many land exactly on turn boundaries.
    for (int step = -4; step < 480; ++step) {
        for (const AudioSource source : {AudioSource::microphone, AudioSource::meeting}) {
            const double time = step * 0.125;
            EXPECT_EQ(manyIndex.speakerAt(source, time), scannedSpeaker(many, source, time)) << time;
        }
    }
}

}  // namespace varnelo
