/*
 * Tests the cursor that lines up chunks of one track on a single diarization timeline. input works
 * out, without changing the cursor, how many samples of silence go before a chunk and how many of
 * its leading samples to drop. It may also refuse the chunk, or answer nothing for one already
 * fed. commit then records the chunk's id and moves the position forward, never back. inputText
 * flattens each outcome to one string, so the tables compare them directly.
 */
#include "MeetingCore/DiarizationCursor.hpp"
#include "MeetingCore/MeetingError.hpp"

#include "support/Failures.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace varnelo {
namespace {

const Uuid meeting = *Uuid::parse("E621E1F8-C36C-495A-93FC-0C247A3E6E5F");

AudioChunk chunkAt(double start, std::int64_t samples = 16'000, AudioSource source = AudioSource::meeting) {
    // One second at 16 kHz by default, and a random id makes every chunk new to the cursor.
    return AudioChunk(Uuid::random(), meeting, source, 0, start, samples, 16'000);
}

// "silence 24000", "drop 640", "fed already" or the failure's message.
std::string inputText(const DiarizationCursor& cursor, const AudioChunk& chunk) {
    std::optional<DiarizationCursor::Input> input;
    const std::string failure =
        test::meetingErrorOf(MeetingError::Kind::invalidData, [&] { input = cursor.input(chunk); });
    if (failure != test::noFailure) return failure;
    if (!input) return "fed already";
    std::ostringstream text;
    text << "silence " << input->silenceSamples << ", drop " << input->dropSamples;
    return text.str();
}

// A cursor after a chunk of 10 seconds from 0: position 10.
DiarizationCursor cursorAtTenSeconds() {
    DiarizationCursor cursor(AudioSource::meeting);
    cursor.commit(chunkAt(0.0, 160'000));
    return cursor;
}

}  // namespace

TEST(DiarizationCursor, FillsGapsWithSilenceAndCutsSmallOverlaps) {
    const DiarizationCursor fresh(AudioSource::meeting);
    const DiarizationCursor atTen = cursorAtTenSeconds();
    ASSERT_EQ(atTen.position(), 10.0);
    struct Case {
        const DiarizationCursor& cursor;
        double start;
        std::string expected;
    };
    // At 16,000 samples per second, a 1.5 s gap from position 0 needs 24,000 samples of silence
    // and 86,400 s needs 1,382,400,000. From position 10, a start at 9.96 overlaps by 0.04 s,
    // which drops 640 samples, and 9.95 drops 800, while 9.9 is refused. A gap of 1/32,001 s,
    // under half a sample, adds no silence, while 1/16,000 s adds one sample.
    const std::vector<Case> cases = {
        {fresh, 0.0, "silence 0, drop 0"},
        {fresh, 1.5, "silence 24000, drop 0"},
        {fresh, 86'400.0, "silence 1382400000, drop 0"},
        {fresh, 86'400.001, "Ungültige Diarisierungszeitachse."},
        {atTen, 9.96, "silence 0, drop 640"},
        {atTen, 9.95, "silence 0, drop 800"},
        {atTen, 9.9, "Ungültige Diarisierungszeitachse."},
        {atTen, 10.0 + 1.0 / 32'001, "silence 0, drop 0"},
        {atTen, 10.0 + 1.0 / 16'000, "silence 1, drop 0"},
    };
    for (const Case& testCase : cases) {
        EXPECT_EQ(inputText(testCase.cursor, chunkAt(testCase.start)), testCase.expected) << testCase.start;
    }
}

TEST(DiarizationCursor, RefusesChecksAndAnswersFedChunksWithoutChanging) {
    DiarizationCursor cursor = cursorAtTenSeconds();
    const AudioChunk fed = chunkAt(10.0, 16'000);
    cursor.commit(fed);
    // Once committed, a chunk gets no input.
    EXPECT_EQ(inputText(cursor, fed), "fed already");

    // A fed chunk returns no input even though its start would now be refused.
    cursor.commit(chunkAt(20.0));
    EXPECT_EQ(inputText(cursor, fed), "fed already");

    AudioChunk otherTrack = fed;
    otherTrack.source = AudioSource::microphone;
    // Same id and times but the other track: the track check answers before the fed-id lookup.
    EXPECT_EQ(inputText(cursor, otherTrack), "Falsche Tonspur für Sprechererkennung.");
    // A chunk with zero samples fails chunk validation.
    EXPECT_EQ(inputText(cursor, chunkAt(30.0, 0)), "Ungültige Audioabschnitt-Metadaten.");

    const double position = cursor.position();
    const auto fedIDs = cursor.fedIDs();
    // A refused input leaves position and fed ids unchanged.
    EXPECT_EQ(inputText(cursor, chunkAt(1.0)), "Ungültige Diarisierungszeitachse.");
    EXPECT_EQ(cursor.position(), position);
    EXPECT_EQ(cursor.fedIDs(), fedIDs);
}

TEST(DiarizationCursor, CommitOnlyMovesForwardAndIsIdempotent) {
    DiarizationCursor cursor = cursorAtTenSeconds();
    const AudioChunk early = chunkAt(2.0, 16'000);
    // This chunk ends at 3 s, before position 10, but is still recorded as fed.
    cursor.commit(early);
    EXPECT_EQ(cursor.position(), 10.0) << "a chunk ending before the position only records its id";
    EXPECT_TRUE(cursor.fedIDs().contains(early.id));

    const AudioChunk next = chunkAt(10.5, 8'000);
    // 10.5 s plus 8,000 samples at 16 kHz ends at 11 s. The second commit changes nothing, so the
    // set holds three ids: the first chunk, the early one and this one.
    cursor.commit(next);
    cursor.commit(next);
    EXPECT_EQ(cursor.position(), 11.0);
    EXPECT_EQ(cursor.fedIDs().size(), 3u);
    EXPECT_EQ(cursor.source(), AudioSource::meeting);
}

}  // namespace varnelo
