/*
 * Tests two pure functions: speaker colour assignment over transcript blocks, and the precedence
 * by which a transcript's processing state is resolved. Colours are keyed by each block's speaker
 * key, a source paired with an optional speaker ID. Undiarized sound gets fixed colours, and
 * diarized speakers take palette colours in order of first appearance. Each state case sets a few
 * flags and job counts and expects one state.
 */
#include "MeetingCore/SpeakerColorPreset.hpp"
#include "MeetingCore/TranscriptProcessingState.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace varnelo {
namespace {

// Builds a one-segment block whose key and segment share the given source and speaker.
TranscriptBlock blockOf(AudioSource source, std::optional<std::string> speaker) {
    return {{source, speaker}, 0, {{Uuid::random(), 0, 1, source, speaker, "Text"}}, "Text"};
}

std::vector<std::string> colorsOf(const std::vector<TranscriptBlock>& blocks, SpeakerColorPreset personal) {
    const auto colors = speakerColorAssignments(blocks, personal);
    std::vector<std::string> names;
    // Looks up each block's colour by its key, so a repeated speaker repeats a name.
    for (const TranscriptBlock& block : blocks) names.emplace_back(storedName(colors.at(block.speaker)));
    // Assignments are per distinct key, so there can be no more of them than blocks.
    EXPECT_LE(colors.size(), blocks.size());
    return names;
}

using Names = std::vector<std::string>;

}  // namespace

TEST(SpeakerColorPreset, StoredAndDisplayNames) {
    Names stored;
    Names shown;
    for (const SpeakerColorPreset preset : allCases<SpeakerColorPreset>()) {
        stored.emplace_back(storedName(preset));
        shown.emplace_back(displayName(preset));
    }
    EXPECT_EQ(stored, (Names{"ocean", "sage", "violet", "amber", "rose", "teal", "indigo", "clay", "olive", "slate"}));
    EXPECT_EQ(shown, (Names{"Ozean", "Salbei", "Flieder", "Honig", "Rosé", "Petrol", "Indigo", "Terrakotta", "Olive",
                            "Schiefer"}));
    EXPECT_EQ(fromStoredName<SpeakerColorPreset>("olive"), SpeakerColorPreset::olive);
    EXPECT_EQ(fromStoredName<SpeakerColorPreset>("Olive"), std::nullopt);
}

TEST(SpeakerColorPreset, GivesUndiarizedSoundFixedColoursAndSpeakersThePaletteInTurn) {
    EXPECT_TRUE(speakerColorAssignments({}, SpeakerColorPreset::ocean).empty());

    const std::vector<TranscriptBlock> mixed = {
        blockOf(AudioSource::microphone, std::nullopt), blockOf(AudioSource::meeting, std::nullopt),
        blockOf(AudioSource::meeting, "0"), blockOf(AudioSource::microphone, "mic:0"), blockOf(AudioSource::meeting, "0"),
        // The same ID on the other track is another speaker.
        blockOf(AudioSource::microphone, "0")};
    // Undiarized microphone sound takes the personal colour and undiarized meeting sound slate;
    // the three diarized keys take ocean, sage and violet in first-appearance order, giving five
    // keys in all.
    EXPECT_EQ(colorsOf(mixed, SpeakerColorPreset::rose), (Names{"rose", "slate", "ocean", "sage", "ocean", "violet"}));
    EXPECT_EQ(speakerColorAssignments(mixed, SpeakerColorPreset::rose).size(), 5u);
    // With the neutral colour as one's own, one's voice and meeting sound share it.
    EXPECT_EQ(colorsOf(mixed, SpeakerColorPreset::slate), (Names{"slate", "slate", "ocean", "sage", "ocean", "violet"}));

    std::vector<TranscriptBlock> ten;
    for (int speaker = 0; speaker < 10; ++speaker) ten.push_back(blockOf(AudioSource::meeting, std::to_string(speaker)));
    // The palette skips the personal colour and slate, leaving eight colours here, so the ninth
    // speaker wraps back to ocean.
    EXPECT_EQ(colorsOf(ten, SpeakerColorPreset::amber),
              (Names{"ocean", "sage", "violet", "rose", "teal", "indigo", "clay", "olive", "ocean", "sage"}));
    // Nine colours when the neutral one is one's own.
    EXPECT_EQ(colorsOf(ten, SpeakerColorPreset::slate),
              (Names{"ocean", "sage", "violet", "amber", "rose", "teal", "indigo", "clay", "olive", "ocean"}));
}

TEST(TranscriptProcessingState, ResolvesInItsOrderOfPrecedence) {
    using State = TranscriptProcessingState;
    // Every field but name and expected has a default, so each case names only the inputs that
    // differ; designated initializers must follow the field order.
    struct Case {
        const char* name;
        bool loaded = true;
        bool loadFailed = false;
        bool recording = false;
        const char* meetingState = "completed";
        std::map<std::string, int> stats = {};
        bool hasText = true;
        bool diarizationPending = false;
        bool audioRemoved = false;
        State expected;
    };
    // Read in order, the cases give the precedence: load failure, loading, recording, any failed
    // job, a running job, pending jobs or pending speakers, then interrupted, partial, complete or
    // empty. Removed audio turns failed jobs and pending speakers into partial. A meeting state
    // other than exactly "completed" resolves to interrupted, even with text or completed jobs.
    const std::vector<Case> cases = {
        {.name = "load failed while recording", .loadFailed = true, .recording = true, .expected = State::failed},
        {.name = "not loaded while recording", .loaded = false, .recording = true, .expected = State::loading},
        {.name = "recording", .recording = true, .stats = {{"failed", 1}}, .expected = State::recording},
        {.name = "failed and running", .stats = {{"failed", 1}, {"running", 2}}, .expected = State::failed},
        {.name = "running and pending", .stats = {{"running", 1}, {"pending", 3}}, .expected = State::processing},
        {.name = "pending", .stats = {{"pending", 1}, {"completed", 2}}, .expected = State::waiting},
        {.name = "speakers pending", .stats = {{"completed", 2}}, .diarizationPending = true, .expected = State::waiting},
        {.name = "no pending job, nothing", .stats = {{"pending", 0}}, .hasText = false, .expected = State::empty},
        {.name = "negative counts count as none", .stats = {{"failed", -1}}, .hasText = false, .expected = State::empty},
        {.name = "text without completed job", .expected = State::partial},
        {.name = "completed without text", .stats = {{"completed", 4}}, .hasText = false, .expected = State::complete},
        {.name = "audio removed with a failed job", .stats = {{"failed", 2}}, .audioRemoved = true, .expected = State::partial},
        {.name = "audio removed with speakers pending",
         .stats = {{"completed", 1}},
         .diarizationPending = true,
         .audioRemoved = true,
         .expected = State::partial},
        {.name = "audio removed, nothing outstanding, interrupted",
         .meetingState = "interrupted",
         .audioRemoved = true,
         .expected = State::interrupted},
        {.name = "audio removed after completing", .stats = {{"completed", 1}}, .audioRemoved = true, .expected = State::complete},
        {.name = "state word left from an earlier run", .meetingState = "recording", .stats = {{"completed", 1}},
         .expected = State::interrupted},
        {.name = "state word in other case", .meetingState = "Completed", .expected = State::interrupted},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(resolveTranscriptProcessingState(c.loaded, c.loadFailed, c.recording, c.meetingState, c.stats,
                                                   c.hasText, c.diarizationPending, c.audioRemoved),
                  c.expected)
            << c.name;
    }
}

}  // namespace varnelo
