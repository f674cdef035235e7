// Where recognised words land on the recording's time line, and how they group into segments.

#include "Vocatrix/SegmentBuilder.hpp"
#include "Vocatrix/WordTimeline.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace varnelo {

namespace {

// Checks two steps of placing recognised words: WordTimeline maps a time in the joined sample
// buffer to a time on the recording, and SegmentBuilder groups words into segments. chunkAt makes
// a 16000 Hz meeting chunk with fresh ids, and each append passes the chunk together with the
// buffer offset of its first sample. segmentsOf feeds words to a builder and calls finish. It
// checks that each segment keeps the builder's source and has no speaker, and keeps only text,
// start and end for comparison.
AudioChunk chunkAt(double startSeconds, std::int64_t samples) {
    return AudioChunk(Uuid::random(), Uuid::random(), AudioSource::meeting, 0, startSeconds, samples, 16000);
}

TEST(WordTimeline, PlacesTimesInTheChunkTheyFallIntoAndNeverOutsideIt) {
    // Two 10-second chunks with a 0.03-second gap between them, and a shorter third one.
    WordTimeline timeline;
    // 160000 samples are 10 s, so the buffer runs 0..10 s for the first chunk, 10..20 s for the
    // second and 20..20.5 s for the third chunk's 8000 samples.
    timeline.append(chunkAt(120.0, 160000), 0);
    timeline.append(chunkAt(130.03, 160000), 160000);
    timeline.append(chunkAt(140.03, 8000), 320000);

    const struct {
        double seconds;
        double expected;
    } cases[] = {
        {-0.005, 120.0},                                      // before the buffer: the first chunk's start
        {std::numeric_limits<double>::quiet_NaN(), 120.0},    // no number: the first chunk's start
        {0.0, 120.0},
        {4.25, 124.25},
        {9.99, 129.99},
        {10.0, 130.03},   // the second chunk begins exactly here: measured from its start
        {12.5, 132.53},
        {20.2, 140.23},
        {20.5, 140.53},   // the third chunk's end
        {21.0, 140.53},   // past the last chunk: its end
        {1e9, 140.53},
    };
    for (const auto& test : cases) {
        // Worked case: 12.5 s lies 2.5 s into the second chunk, giving 130.03 + 2.5 = 132.53. The
        // tolerance absorbs rounding in such sums.
        EXPECT_NEAR(timeline.recordingTime(test.seconds), test.expected, 1e-9) << test.seconds;
    }
}

struct Expected {
    std::string text;
    double start;
    double end;
    bool operator==(const Expected&) const = default;
};

std::ostream& operator<<(std::ostream& stream, const Expected& segment) {
    return stream << "\"" << segment.text << "\" " << segment.start << "-" << segment.end;
}

std::vector<Expected> segmentsOf(const std::vector<TranscriptWord>& words, AudioSource source = AudioSource::meeting) {
    SegmentBuilder builder(source);
    for (const TranscriptWord& word : words) builder.add(word);
    std::vector<Expected> result;
    for (const TranscriptSegment& segment : builder.finish()) {
        EXPECT_EQ(segment.source, source);
        EXPECT_FALSE(segment.speakerID.has_value());
        result.push_back({segment.text, segment.startSeconds, segment.endSeconds});
    }
    return result;
}

// Traced rules: a gap above 0.7 s separates segments (0.9 to 1.7 is 0.8). A segment closes at the
// word whose end reaches 4 s after its start (c ends at 4.0). Words are joined with one space and
// only the segment's ends are trimmed, so " offen " and "Ende. " give "offen  Ende.". A segment
// that trims to nothing is dropped.
TEST(SegmentBuilder, ClosesSegmentsAtPausesSentenceEndsAndFourSeconds) {
    const struct {
        const char* name;
        std::vector<TranscriptWord> words;
        std::vector<Expected> segments;
    } cases[] = {
        {"a full stop closes, a pause of 0.8 s separates",
         {{"Guten", 0.0, 0.4}, {"Morgen.", 0.5, 0.9}, {"Heute", 1.7, 1.9}},
         {{"Guten Morgen.", 0.0, 0.9}, {"Heute", 1.7, 1.9}}},
        {"a pause of exactly 0.7 s does not separate",
         {{"eins", 0.2, 1.0}, {"zwei", 1.7, 2.0}},
         {{"eins zwei", 0.2, 2.0}}},
        {"a segment spanning 4 s closes at the word that reaches it",
         {{"a", 0.0, 1.0}, {"b", 1.5, 2.5}, {"c", 3.0, 4.0}, {"d", 4.2, 4.5}},
         {{"a b c", 0.0, 4.0}, {"d", 4.2, 4.5}}},
        {"question and exclamation marks close",
         {{"Wer?", 0.0, 0.3}, {"Ich!", 0.4, 0.6}, {"Gut", 0.7, 0.9}},
         {{"Wer?", 0.0, 0.3}, {"Ich!", 0.4, 0.6}, {"Gut", 0.7, 0.9}}},
        {"an empty word adds only a space",
         {{"vor", 0.0, 0.3}, {"", 0.4, 0.5}, {"nach", 0.6, 0.9}},
         {{"vor  nach", 0.0, 0.9}}},
        {"a segment of blank words is dropped",
         {{"", 0.0, 0.3}, {" ", 0.4, 0.5}, {"danach", 2.0, 2.5}},
         {{"danach", 2.0, 2.5}}},
        {"white space around the words is trimmed",
         {{" offen ", 0.0, 0.3}, {"Ende. ", 0.4, 0.6}},
         {{"offen  Ende.", 0.0, 0.6}}},
        {"no words, no segments", {}, {}},
    };
    for (const auto& test : cases) {
        EXPECT_EQ(segmentsOf(test.words), test.segments) << test.name;
    }
}

// Each segment gets a distinct id, even when both come from one builder.
TEST(SegmentBuilder, GivesEverySegmentItsOwnID) {
    SegmentBuilder builder(AudioSource::microphone);
    builder.add({"Eins.", 0.0, 0.5});
    builder.add({"Zwei.", 0.6, 1.0});
    const auto segments = builder.finish();
    ASSERT_EQ(segments.size(), 2u);
    EXPECT_NE(segments[0].id, segments[1].id);
}

}  // namespace

}  // namespace varnelo
