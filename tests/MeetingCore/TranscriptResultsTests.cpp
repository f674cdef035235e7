/*
 * Tests SpeechResult::validate against one transcription window, and the JSON form of speech
 * results, diarization results and transcript edits. The validation test starts every case from
 * one valid result, makes one change, and expects either no failure or the single invalidData
 * message. Both the bounds of the window and the count limits are checked right at and just past
 * their edges. The JSON tests check byte-exact round trips, strict keys and types, and that
 * speakerGeneration is optional in edits.
 */
#include "MeetingCore/DiarizationResult.hpp"
#include "MeetingCore/MeetingError.hpp"
#include "MeetingCore/SpeechResult.hpp"
#include "MeetingCore/TranscriptEdits.hpp"

#include "support/Failures.hpp"
#include "support/JsonRecordChecks.hpp"

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace varnelo {
namespace {

using test::expectFileRoundTrip;
using test::expectRequiredKeys;
using test::expectUnreadableWith;

// A fixed meeting id, so the chunks and the window built from it are the same in every call.
const Uuid meeting = *Uuid::parse("E621E1F8-C36C-495A-93FC-0C247A3E6E5F");

// Two chunks of the meeting track, 10-20 s and 20-30 s: segments may lie within 9.9-30.5 s.
TranscriptionWindow meetingWindow() {
    // 160,000 samples at 16,000 per second make each chunk 10 s long, starting at 10.0 and 20.0.
    // That gives the 10-30 s span the bounds are measured from.
    return {meeting,
            AudioSource::meeting,
            {AudioChunk(*Uuid::parse("11111111-1111-4111-8111-111111111111"), meeting, AudioSource::meeting, 1, 10.0,
                        160'000, 16'000),
             AudioChunk(*Uuid::parse("22222222-2222-4222-8222-222222222222"), meeting, AudioSource::meeting, 2, 20.0,
                        160'000, 16'000)}};
}

TranscriptSegment segmentAt(double start, double end, std::string text = "Guten Morgen") {
    return {Uuid::random(), start, end, AudioSource::meeting, std::nullopt, std::move(text)};
}

// A valid result: two segments and a word inside the window.
SpeechResult validResult() {
    // The window id comes from the same meetingWindow(), so it matches the window under test. The
    // two segments touch at 12.0, and the word lies inside the first one.
    return SpeechResult(meetingWindow().id(), {segmentAt(10.5, 12.0), segmentAt(12.0, 14.25, "zusammen")},
                        {TranscriptWord{"Guten", 10.5, 10.9}});
}

std::string repeated(const std::string& piece, std::size_t count) {
    std::string text;
    for (std::size_t index = 0; index < count; ++index) text += piece;
    return text;
}

const std::string speechResultText =
    R"({"segments":[{"endSeconds":12.0,"id":"3F2504E0-4F89-41D3-9A0C-0305E82C3301","source":"meeting",)"
    R"("speakerID":"4","startSeconds":10.5,"text":"Guten Morgen"}],"version":2,)"
    R"("windowID":"E621E1F8-C36C-495A-93FC-0C247A3E6E5F:meeting:A:B:v1",)"
    R"("words":[{"endSeconds":10.9,"startSeconds":10.5,"text":"Guten"}]})";
// The second turn has no source, and finished is false. Both are carried through the round trip.
const std::string diarizationText =
    R"({"finished":false,"generation":"0B7A1C2D-3E4F-4A5B-8C6D-7E8F9A0B1C2D",)"
    R"("sessionID":"E621E1F8-C36C-495A-93FC-0C247A3E6E5F","turns":[{"endSeconds":5.5,"source":"microphone",)"
    R"("speakerID":"mic:0","startSeconds":0.0},{"endSeconds":9.0,"speakerID":"1","startSeconds":2.0}],"version":2})";
// Corrections are keyed by a segment id, and speakerGeneration links the names to one diarization
// run.
const std::string editsText =
    R"({"correctedText":{"3F2504E0-4F89-41D3-9A0C-0305E82C3301":"Guten Tag"},)"
    R"("speakerGeneration":"0B7A1C2D-3E4F-4A5B-8C6D-7E8F9A0B1C2D","speakerNames":{"0":"Anna","mic:0":"Ich"}})";

}  // namespace

// Each case applies one change to a fresh valid result. Validation either passes or throws
// invalidData with the single message below. Segments and words are each capped at 20,000, and
// text is capped at 20,000 characters, not bytes. Window ids are compared exactly, so lower case
// fails. Words are checked for order, finiteness and the window bounds, but not for lying inside a
// segment.
TEST(SpeechResult, ValidateAcceptsExactlyWhatTheWindowAllows) {
    const TranscriptionWindow window = meetingWindow();
    const double lowest = 10.0 - 0.1;  // first chunk's start minus 0.1 s, in double arithmetic
    const double highest = 30.0 + 0.5;
    struct Case {
        const char* name;
        std::function<void(SpeechResult&)> change;
        bool valid;
    };
    // Worked bounds: 10.0 - 0.1001 gives 9.8999, below 9.9, so it is refused, and 30.5001 lies
    // past 30.5. A start equal to the end passes, but a start 1e-6 after it fails. A single blank
    // counts as text, while empty text does not. 20,000 "a" plus combining marks make 60,000 bytes
    // yet pass, while 20,001 two-byte "ä" fail on their count.
    const std::vector<Case> cases = {
        {"unchanged", [](SpeechResult&) {}, true},
        {"no segments and no words", [](SpeechResult& r) { r.segments.clear(), r.words.clear(); }, true},
        {"version 1", [](SpeechResult& r) { r.version = 1; }, true},
        {"version 3", [](SpeechResult& r) { r.version = 3; }, false},
        {"window id in other letter case", [](SpeechResult& r) { for (char& c : r.windowID) c = static_cast<char>(std::tolower(c)); }, false},
        {"start on the lower bound", [&](SpeechResult& r) { r.segments[0].startSeconds = lowest; }, true},
        {"start 0.1001 s before the first chunk", [](SpeechResult& r) { r.segments[0].startSeconds = 10.0 - 0.1001; }, false},
        {"end on the upper bound", [&](SpeechResult& r) { r.segments[1].endSeconds = highest; }, true},
        {"end 0.5001 s after the last chunk", [](SpeechResult& r) { r.segments[1].endSeconds = 30.5001; }, false},
        {"equal start and end", [](SpeechResult& r) { r.segments[0].endSeconds = r.segments[0].startSeconds; }, true},
        {"start one microsecond after end", [](SpeechResult& r) { r.segments[0].startSeconds = r.segments[0].endSeconds + 1e-6; }, false},
        {"infinite end", [](SpeechResult& r) { r.segments[0].endSeconds = std::numeric_limits<double>::infinity(); }, false},
        {"text of one blank", [](SpeechResult& r) { r.segments[0].text = " "; }, true},
        {"empty text", [](SpeechResult& r) { r.segments[0].text.clear(); }, false},
        // "ä" written as a + combining diaeresis: 3 bytes, one character.
        {"20,000 characters of 60,000 bytes", [](SpeechResult& r) { r.segments[0].text = repeated("a\xCC\x88", 20'000); }, true},
        {"20,001 characters", [](SpeechResult& r) { r.segments[0].text = repeated("a", 20'001); }, false},
        {"20,001 characters of two bytes each", [](SpeechResult& r) { r.segments[0].text = repeated("\xC3\xA4", 20'001); }, false},
        {"segment of the other track", [](SpeechResult& r) { r.segments[1].source = AudioSource::microphone; }, false},
        {"two segments with one id", [](SpeechResult& r) { r.segments[1].id = r.segments[0].id; }, false},
        {"20,000 segments", [](SpeechResult& r) { r.segments.resize(20'000, segmentAt(11, 12)); for (auto& s : r.segments) s.id = Uuid::random(); }, true},
        {"20,001 segments", [](SpeechResult& r) { r.segments.resize(20'001, segmentAt(11, 12)); for (auto& s : r.segments) s.id = Uuid::random(); }, false},
        {"20,000 words", [](SpeechResult& r) { r.words.resize(20'000, r.words[0]); }, true},
        {"20,001 words", [](SpeechResult& r) { r.words.resize(20'001, r.words[0]); }, false},
        {"word ending before it starts", [](SpeechResult& r) { r.words.push_back({"x", 12.0, 11.0}); }, false},
        {"word with a time that is no number", [](SpeechResult& r) { r.words.push_back({"x", std::nan(""), 11.0}); }, false},
        {"word outside the window", [](SpeechResult& r) { r.words.push_back({"x", 31.0, 31.5}); }, false},
        {"word outside every segment", [](SpeechResult& r) { r.words.push_back({"x", 25.0, 25.5}); }, true},
    };
    for (const Case& testCase : cases) {
        SpeechResult result = validResult();
        testCase.change(result);
        const std::string outcome =
            test::meetingErrorOf(MeetingError::Kind::invalidData, [&] { result.validate(window); });
        EXPECT_EQ(outcome, testCase.valid ? test::noFailure : "Ungültige Zeitmarken oder Textsegmente vom Sprachmodell.")
            << testCase.name;
    }
}

TEST(TranscriptResults, JsonFilesRoundTripByteForByte) {
    expectFileRoundTrip<SpeechResult>(speechResultText);
    expectFileRoundTrip<DiarizationResult>(diarizationText);
    expectFileRoundTrip<TranscriptEdits>(editsText);
    // Empty edits round-trip as two empty objects with no speakerGeneration key.
    expectFileRoundTrip<TranscriptEdits>(R"({"correctedText":{},"speakerNames":{}})");
}

TEST(TranscriptResults, RequiredKeysAndTypesAreStrict) {
    expectRequiredKeys<SpeechResult>(speechResultText);
    expectRequiredKeys<DiarizationResult>(diarizationText);
    // Only speakerGeneration may be left out of the edits.
    expectRequiredKeys<TranscriptEdits>(editsText, {"speakerGeneration"});
    // A fractional version, a word missing its times, finished as a string, a generation that is
    // no UUID, speakerNames as an array and a correction that is a number must all fail to decode.
    expectUnreadableWith<SpeechResult>(speechResultText, "version", 2.5);
    expectUnreadableWith<SpeechResult>(speechResultText, "words", Json::array({{{"text", "x"}}}));
    expectUnreadableWith<DiarizationResult>(diarizationText, "finished", "false");
    expectUnreadableWith<DiarizationResult>(diarizationText, "generation", "run-1");
    expectUnreadableWith<TranscriptEdits>(editsText, "speakerNames", Json::array());
    expectUnreadableWith<TranscriptEdits>(editsText, "correctedText", Json{{"A", 1}});
}

TEST(TranscriptResults, EditsWithoutAGenerationAreWrittenWithoutTheKey) {
    // Names without a generation decode with no speakerGeneration, and encoding them leaves the
    // key out again.
    const auto edits = fromJsonText<TranscriptEdits>(R"({"correctedText":{},"speakerNames":{"0":"Anna"}})");
    EXPECT_FALSE(edits.speakerGeneration.has_value());
    EXPECT_EQ(toJsonText(TranscriptEdits{}), R"({"correctedText":{},"speakerNames":{}})");
    EXPECT_EQ(toJsonText(edits).find("speakerGeneration"), std::string::npos);
}

}  // namespace varnelo
