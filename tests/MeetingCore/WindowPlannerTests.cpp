/*
 * Tests WindowPlanner::plan, which groups the audio chunks of one track into TranscriptionWindows
 * of a target length, and the JSON forms of TranscriptionWindow and WorkItem. A window closes once
 * its chunk lengths add up to the target, or at a gap between neighbours. The last open window is
 * kept only when flushTail is set. Overlaps, duplicates, invalid metadata and mixed tracks are
 * refused in a fixed order. The input order does not change the result, and a window's id names
 * the session, the source, and its first and last chunk by time.
 */
#include "MeetingCore/MeetingError.hpp"
#include "MeetingCore/TranscriptionWindow.hpp"
#include "MeetingCore/WindowPlanner.hpp"

#include "JobStoreTesting.hpp"
#include "support/JsonRecordChecks.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <random>

namespace varnelo::test {
namespace {

// Chunks of one track at the given starts and lengths, sequence in the given order.
std::vector<AudioChunk> chunksAt(const std::vector<std::pair<double, double>>& startsAndLengths) {
    std::vector<AudioChunk> chunks;
    for (const auto& [start, length] : startsAndLengths) {
        chunks.push_back(chunkAt(meetingA, AudioSource::microphone, static_cast<std::int64_t>(chunks.size()), start, length));
    }
    return chunks;
}

// Reduces windows to their chunk counts, so the cases compare only how the chunks were grouped.
std::vector<std::size_t> windowSizes(const std::vector<TranscriptionWindow>& windows) {
    std::vector<std::size_t> sizes;
    for (const auto& window : windows) sizes.push_back(window.chunks.size());
    return sizes;
}

}  // namespace

TEST(WindowPlanner, TargetMustBeFiniteAndPositiveEvenWithoutChunks) {
    const auto chunks = trackChunks(meetingA, AudioSource::meeting, 7);
    for (const double target : {0.0, -60.0, std::numeric_limits<double>::infinity(),
                                std::numeric_limits<double>::quiet_NaN()}) {
        // The target is checked both with no chunks and with seven, and every bad target gives the
        // same message.
        for (const auto& given : {std::vector<AudioChunk>{}, chunks}) {
            EXPECT_EQ(meetingFailure([&] { WindowPlanner::plan(given, target, true); }),
                      "Die Fensterlänge muss positiv sein.")
                << target;
        }
    }
    // With a valid target and no chunks, the plan is empty rather than an error.
    EXPECT_TRUE(WindowPlanner::plan({}, 60, true).empty());
}

TEST(WindowPlanner, WindowsCloseAtTheTargetAndAtGapsAndKeepTheTailOnlyWhenAsked) {
    struct Case {
        const char* what;
        std::vector<std::pair<double, double>> chunks;
        bool flushTail;
        std::vector<std::size_t> sizes;
    };
    // Makes count chunks, each length seconds long, placed back to back from 0.
    auto contiguous = [](int count, double length = 10.0) {
        std::vector<std::pair<double, double>> chunks;
        for (int index = 0; index < count; ++index) chunks.emplace_back(length * index, length);
        return chunks;
    };
    // With a 60 s target, twelve 10 s chunks fill two windows. Eleven chunks leave a 50 s tail
    // that is dropped unless flushTail is set, and 25 + 35 closes a window at exactly 60. A gap of
    // 0.04 s still joins neighbours while 0.06 s splits them. In the overlap case, six chunk
    // lengths add up to 60 although they span only 59.8 s, so the window closes at the sixth chunk
    // and the seventh stays an unflushed tail.
    const std::vector<Case> cases = {
        {"twelve chunks of 10 s", contiguous(12), false, {6, 6}},
        {"eleven chunks, tail left for later", contiguous(11), false, {6}},
        {"eleven chunks, tail flushed", contiguous(11), true, {6, 5}},
        {"59 s never reach the target", contiguous(59, 1.0), false, {}},
        {"59 s flushed", contiguous(59, 1.0), true, {59}},
        {"uneven chunks reach exactly 60", {{0, 25}, {25, 35}, {60, 10}}, true, {2, 1}},
        {"gap of 0.04 s joins", {{0, 10}, {10.04, 10}}, true, {2}},
        {"gap of 0.06 s closes", {{0, 10}, {10.06, 10}}, true, {1, 1}},
        {"gap closes an open window but leaves none behind", {{0, 60}, {70, 10}}, true, {1, 1}},
        {"overlap of 0.04 s is counted in full",
         {{0, 10}, {9.96, 10}, {19.92, 10}, {29.88, 10}, {39.84, 10}, {49.80, 10}, {59.76, 10}},
         false,
         {6}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(windowSizes(WindowPlanner::plan(chunksAt(c.chunks), 60.0, c.flushTail)), c.sizes) << c.what;
    }
    // An overlap of 0.06 s, beyond what is joined, is refused instead of being counted.
    EXPECT_EQ(meetingFailure([&] { WindowPlanner::plan(chunksAt({{0, 10}, {9.94, 10}}), 60.0, true); }),
              "Überlappende Audioabschnitte sind nicht zulässig.");
    // The gap test compares neighbours across a closed window too.
    EXPECT_EQ(meetingFailure([&] { WindowPlanner::plan(chunksAt({{0, 60}, {59.9, 10}}), 60.0, true); }),
              "Überlappende Audioabschnitte sind nicht zulässig.");
}

TEST(WindowPlanner, RefusesChunksThatCannotFormOneTrackInTheOrderOfItsChecks) {
    auto chunks = trackChunks(meetingA, AudioSource::microphone, 3);
    auto invalid = chunks;
    invalid[1].sampleRate = 48000;
    auto duplicateAndInvalid = invalid;
    duplicateAndInvalid.push_back(duplicateAndInvalid[2]);
    auto otherTrack = chunks;
    otherTrack.push_back(chunkAt(meetingA, AudioSource::meeting, 3, 30));
    auto otherMeeting = chunks;
    otherMeeting.push_back(chunkAt(meetingB, AudioSource::microphone, 3, 30));
    auto invalidBeforeOtherTrack = otherTrack;
    invalidBeforeOtherTrack[2].sequence = -1;

    // A sampleRate of 48000 makes the metadata invalid. Adding a copy of chunk 2 on top of that is
    // still reported as a duplicate. A chunk of another source or meeting gives the track message.
    // With sequence -1 in that same list, the metadata message wins instead. So duplicates are
    // checked before metadata, and metadata before the track.
    const std::vector<std::pair<std::vector<AudioChunk>, std::string>> cases = {
        {invalid, "Ungültige Audioabschnitt-Metadaten."},
        {duplicateAndInvalid, "Doppelte Audioabschnitte im Verarbeitungsfenster."},
        {otherTrack, "Ein Fenster darf nur eine Spur einer Sitzung enthalten."},
        {otherMeeting, "Ein Fenster darf nur eine Spur einer Sitzung enthalten."},
        {invalidBeforeOtherTrack, "Ungültige Audioabschnitt-Metadaten."},
    };
    for (const auto& [given, message] : cases) {
        EXPECT_EQ(meetingFailure([&] { WindowPlanner::plan(given, 60, true); }), message);
    }
}

TEST(WindowPlanner, AnyOrderGivesTheSameWindowsWhoseIdsNameTheirFirstAndLastChunkByTime) {
    for (const AudioSource source : allCases<AudioSource>()) {
        // For every source, fourteen chunks give two full windows and a flushed tail of two.
        const auto chunks = trackChunks(meetingA, source, 14);
        const auto planned = WindowPlanner::plan(chunks, 60, true);
        ASSERT_EQ(windowSizes(planned), (std::vector<std::size_t>{6, 6, 2}));
        const TranscriptionWindow& first = planned.front();
        EXPECT_EQ(first.id(), meetingA.text() + ":" + std::string(storedName(source)) + ":" + chunks[0].id.text() + ":" +
                                  chunks[5].id.text() + ":v1");
        // The three UUID texts take 108 characters and the four colons and v1 take six more. So
        // the stored source name is ten characters for the microphone and seven for every other
        // source.
        EXPECT_EQ(first.id().size(), source == AudioSource::microphone ? 124u : 121u);
        EXPECT_EQ(first.startSeconds(), 0.0);
        EXPECT_EQ(planned.back().endSeconds(), 140.0);

        // The fixed seed makes the shuffles the same on every run.
        std::mt19937 random(42);
        for (int round = 0; round < 5; ++round) {
            auto shuffled = chunks;
            std::shuffle(shuffled.begin(), shuffled.end(), random);
            EXPECT_EQ(WindowPlanner::plan(shuffled, 60, true), planned);
        }
        // The speech worker's check: a window's own chunks plan into exactly that window.
        for (const auto& window : planned) {
            // With flushTail set, a window's own chunks come back as that one window even in
            // reverse order and even when it is the short tail.
            auto reversed = window.chunks;
            std::reverse(reversed.begin(), reversed.end());
            EXPECT_EQ(WindowPlanner::plan(reversed, 60, true), std::vector<TranscriptionWindow>{window});
        }
    }
}

TEST(TranscriptionWindow, ReadsBackFromItsJsonAndAWindowWithoutChunksHasNoId) {
    // Two chunks with flushTail set give one window, whose JSON is checked by the shared record
    // helpers and must decode back equal.
    const auto window = WindowPlanner::plan(trackChunks(meetingB, AudioSource::meeting, 2), 60, true).front();
    expectFileRoundTrip<TranscriptionWindow>(toJsonText(window));
    expectRequiredKeys<TranscriptionWindow>(toJsonText(window));
    EXPECT_EQ(fromJsonText<TranscriptionWindow>(toJsonText(window)), window);

    // A window with an empty chunk list still decodes, and the lower-case session id reads as
    // meetingB. Such a window has no id or time span, so each of the three accessors throws the
    // same MeetingError.
    const auto empty = fromJsonText<TranscriptionWindow>(
        R"({"chunks":[],"sessionID":"0b7a1c2d-3e4f-4a5b-8c6d-7e8f9a0b1c2d","source":"meeting"})");
    EXPECT_EQ(empty.sessionID, meetingB);
    for (const auto& use : std::vector<std::function<void()>>{[&] { (void)empty.id(); },
                                                              [&] { (void)empty.startSeconds(); },
                                                              [&] { (void)empty.endSeconds(); }}) {
        EXPECT_EQ(meetingFailure(use), "Das Verarbeitungsfenster enthält keine Audioabschnitte.");
    }
    // Both a missing chunks key and a source written as "Meeting" are refused, so chunks is
    // required and source names are case-sensitive.
    for (const char* broken : {R"({"sessionID":"0B7A1C2D-3E4F-4A5B-8C6D-7E8F9A0B1C2D","source":"meeting"})",
                               R"({"chunks":[],"sessionID":"0B7A1C2D-3E4F-4A5B-8C6D-7E8F9A0B1C2D","source":"Meeting"})"}) {
        EXPECT_THROW(fromJsonText<TranscriptionWindow>(broken), JsonCodingError) << broken;
    }
}

TEST(WorkItem, ReadsBackFromItsJsonWithEveryKeyRequired) {
    const std::string text = R"({"id":"w1","kind":"transcribe","payloadJSON":"{\"chunks\":[]}",)"
                             R"("sessionID":"E621E1F8-C36C-495A-93FC-0C247A3E6E5F"})";
    expectFileRoundTrip<WorkItem>(text);
    expectRequiredKeys<WorkItem>(text);
    // Decoding must equal the item that jobItem builds, so meetingA is the session id written in
    // the text.
    EXPECT_EQ(fromJsonText<WorkItem>(text), jobItem("w1", meetingA, R"({"chunks":[]})"));
}

}  // namespace varnelo::test
