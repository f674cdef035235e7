/*
 * Tests the JSON form of transcript segments, speaker turns and words. Files must round-trip byte
 * for byte, required keys and value types are enforced strictly, an absent or null optional is
 * written without its key, and a time that is not finite cannot be written. The shared record
 * checks from JsonRecordChecks do the decoding and comparison.
 */
#include "MeetingCore/SpeakerTurn.hpp"
#include "MeetingCore/TranscriptSegment.hpp"
#include "MeetingCore/TranscriptWord.hpp"

#include "support/JsonRecordChecks.hpp"

#include <gtest/gtest.h>

#include <limits>

namespace varnelo {
namespace {

using test::expectFileRoundTrip;
using test::expectRequiredKeys;
using test::expectUnreadableWith;

// Keys are in alphabetical order and the start has twelve decimals. A byte-for-byte round trip
// therefore means the encoder writes keys in this order and keeps the full precision.
const std::string segmentText =
    R"({"endSeconds":14.5,"id":"3F2504E0-4F89-41D3-9A0C-0305E82C3301","source":"microphone","speakerID":"mic:2",)"
    R"("startSeconds":12.345678901234,"text":"Guten Morgen"})";
// The negative start shows that decoding a turn does not check its times.
const std::string turnText = R"({"endSeconds":20.25,"source":"meeting","speakerID":"0","startSeconds":-1.5})";
const std::string wordText = R"({"endSeconds":0.7,"startSeconds":0.35,"text":"Morgen"})";

}  // namespace

TEST(TranscriptRecords, JsonFilesRoundTripByteForByte) {
    expectFileRoundTrip<TranscriptSegment>(segmentText);
    // Values that later checks reject are carried unchanged: empty text, end before start.
    expectFileRoundTrip<TranscriptSegment>(
        R"({"endSeconds":-3.0,"id":"3F2504E0-4F89-41D3-9A0C-0305E82C3301","source":"meeting","startSeconds":-2.0,"text":""})");
    expectFileRoundTrip<SpeakerTurn>(turnText);
    // A turn without source also round-trips unchanged.
    expectFileRoundTrip<SpeakerTurn>(R"({"endSeconds":2.0,"speakerID":"3","startSeconds":1.0})");
    expectFileRoundTrip<TranscriptWord>(wordText);
    expectFileRoundTrip<std::vector<TranscriptWord>>("[" + wordText + "," + wordText + "]");
}

TEST(TranscriptRecords, RequiredKeysAndTypesAreStrict) {
    // speakerID for segments and source for turns are passed as the exceptions among the keys.
    expectRequiredKeys<TranscriptSegment>(segmentText, {"speakerID"});
    expectRequiredKeys<SpeakerTurn>(turnText, {"source"});
    expectRequiredKeys<TranscriptWord>(wordText);
    // Source values are matched exactly, so "Microphone" is refused. Ids must be UUIDs, and
    // speakerID must be a string.
    expectUnreadableWith<TranscriptSegment>(segmentText, "source", "Microphone");
    expectUnreadableWith<TranscriptSegment>(segmentText, "id", "segment-1");
    expectUnreadableWith<TranscriptSegment>(segmentText, "speakerID", 2);
    expectUnreadableWith<SpeakerTurn>(turnText, "source", "system");
    expectUnreadableWith<TranscriptWord>(wordText, "startSeconds", "0.35");
}

TEST(TranscriptRecords, AbsentOrNullOptionalsAreWrittenWithoutTheKey) {
    Json segmentJson = parseJson(segmentText);
    segmentJson["speakerID"] = nullptr;
    const auto segment = decodeJson<TranscriptSegment>(segmentJson);
    EXPECT_FALSE(segment.speakerID.has_value());
    EXPECT_EQ(toJsonText(segment).find("speakerID"), std::string::npos);

    // A turn whose source is null decodes with no source, and audioSource() then reports the
    // meeting track.
    const auto turn = fromJsonText<SpeakerTurn>(R"({"endSeconds":2,"speakerID":"3","startSeconds":1,"source":null})");
    EXPECT_FALSE(turn.source.has_value());
    EXPECT_EQ(turn.audioSource(), AudioSource::meeting);
    EXPECT_EQ(fromJsonText<SpeakerTurn>(turnText).audioSource(), AudioSource::meeting);
    EXPECT_EQ(SpeakerTurn("mic:1", 0, 1, AudioSource::microphone).audioSource(), AudioSource::microphone);
}

// Encoding an infinite end or a NaN start throws JsonCodingError instead of writing the value.
TEST(TranscriptRecords, NonFiniteTimesCannotBeWritten) {
    const TranscriptWord word{"x", 0.0, std::numeric_limits<double>::infinity()};
    EXPECT_THROW(toJsonText(word), JsonCodingError);
    const SpeakerTurn turn("1", std::numeric_limits<double>::quiet_NaN(), 1.0, std::nullopt);
    EXPECT_THROW(toJsonText(turn), JsonCodingError);
}

}  // namespace varnelo
