/*
 * Checks the two core records of a recording, audio chunks and meeting sessions. Each validation
 * case starts from validChunk, applies one change and compares the message from validate. One
 * table therefore fixes the storable range of sample counts, start times, sequence, schema and
 * sample rate. The JSON tests pass the fixed texts chunkText and sessionText to the shared helpers
 * for an exact file round trip, for refusal when a required key is missing and for refusal of
 * wrongly typed values. Decoding is shown to run no validation, and encoding writes identifiers in
 * upper case.
 */
#include "MeetingCore/AudioChunk.hpp"
#include "MeetingCore/AudioSource.hpp"
#include "MeetingCore/MeetingError.hpp"
#include "MeetingCore/MeetingSession.hpp"

#include "support/JsonRecordChecks.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace varnelo {
namespace {

using test::expectFileRoundTrip;
using test::expectRequiredKeys;
using test::expectUnreadableWith;

// Both identifiers are parsed from upper-case text, and chunkText and sessionText carry the same
// session id, so both refer to one meeting.
const Uuid chunkID = *Uuid::parse("6F9619FF-8B86-4D01-B42D-00C04FC964FF");
const Uuid sessionID = *Uuid::parse("E621E1F8-C36C-495A-93FC-0C247A3E6E5F");

// 160,000 samples at 16,000 Hz make a chunk of 10 seconds that starts at 30 s with sequence 3. It
// passes validate, which the first table row relies on.
AudioChunk validChunk() {
    return AudioChunk(chunkID, sessionID, AudioSource::meeting, 3, 30.0, 160000, 16000);
}

// The keys stand in alphabetical order, and startSeconds lies just above 30.0 rather than on it,
// so the round trip must reproduce every digit written.
const std::string chunkText =
    R"({"id":"6F9619FF-8B86-4D01-B42D-00C04FC964FF","sampleCount":160000,"sampleRate":16000,"schemaVersion":1,)"
    R"("sequence":3,"sessionID":"E621E1F8-C36C-495A-93FC-0C247A3E6E5F","source":"meeting","startSeconds":30.000000000000004})";

const std::string sessionText =
    R"({"applicationBundleID":"firefox-esr","consentConfirmed":true,"createdAt":760000000.125,)"
    R"("id":"E621E1F8-C36C-495A-93FC-0C247A3E6E5F","microphoneID":"alsa_input.usb","schemaVersion":1,"title":"Weekly"})";

// Returns "valid" when validate throws nothing. Otherwise it checks that the error kind is
// invalidData and returns the message. Any other exception escapes and fails the test.
std::string validationMessage(const AudioChunk& chunk) {
    try {
        chunk.validate();
        return "valid";
    } catch (const MeetingError& error) {
        EXPECT_EQ(error.kind(), MeetingError::Kind::invalidData);
        return error.message();
    }
}

}  // namespace

TEST(AudioSource, StoredNamesAreExactAndMicrophoneComesFirst) {
    // The case list fixes the order: microphone, then meeting. Names match exactly, so the listed
    // variants with other case, the abbreviation, the empty name and a trailing space all yield no
    // value.
    EXPECT_EQ(allCases<AudioSource>(), (std::array{AudioSource::microphone, AudioSource::meeting}));
    EXPECT_EQ(storedName(AudioSource::meeting), "meeting");
    EXPECT_EQ(fromStoredName<AudioSource>("microphone"), AudioSource::microphone);
    for (const char* name : {"Microphone", "MEETING", "mic", "", "meeting "}) {
        EXPECT_FALSE(fromStoredName<AudioSource>(name).has_value()) << name;
    }
}

TEST(AudioChunk, ValidationAcceptsOnlyStorableChunks) {
    struct Case {
        const char* what;
        void (*change)(AudioChunk&);
        bool valid;
    };
    // Each row names one change to the valid chunk. 960,000 samples (60 s at 16 kHz) is accepted
    // and one more is refused, and zero or negative counts are refused. A start of 0 or negative
    // zero passes, while -0.001, NaN and infinity do not. The table also refuses a negative
    // sequence, schema 2 and 48,000 Hz.
    const std::vector<Case> cases = {
        {"as built", [](AudioChunk&) {}, true},
        {"960000 samples", [](AudioChunk& c) { c.sampleCount = 960000; }, true},
        {"960001 samples", [](AudioChunk& c) { c.sampleCount = 960001; }, false},
        {"no samples", [](AudioChunk& c) { c.sampleCount = 0; }, false},
        {"negative samples", [](AudioChunk& c) { c.sampleCount = -1; }, false},
        {"start 0", [](AudioChunk& c) { c.startSeconds = 0.0; }, true},
        {"start -0", [](AudioChunk& c) { c.startSeconds = -0.0; }, true},
        {"start 3599.5", [](AudioChunk& c) { c.startSeconds = 3599.5; }, true},
        {"start -0.001", [](AudioChunk& c) { c.startSeconds = -0.001; }, false},
        {"start NaN", [](AudioChunk& c) { c.startSeconds = std::numeric_limits<double>::quiet_NaN(); }, false},
        {"start infinite", [](AudioChunk& c) { c.startSeconds = std::numeric_limits<double>::infinity(); }, false},
        {"sequence -1", [](AudioChunk& c) { c.sequence = -1; }, false},
        {"schema 2", [](AudioChunk& c) { c.schemaVersion = 2; }, false},
        {"48000 Hz", [](AudioChunk& c) { c.sampleRate = 48000; }, false},
    };
    for (const Case& item : cases) {
        AudioChunk chunk = validChunk();
        item.change(chunk);
        // Every refusal carries the same message, so only the row name in the output tells which
        // case broke.
        EXPECT_EQ(validationMessage(chunk), item.valid ? "valid" : "Ungültige Audioabschnitt-Metadaten.") << item.what;
    }
}

TEST(AudioChunk, DerivedTimesAndExactEquality) {
    AudioChunk chunk = validChunk();
    // 160,000 samples at 16,000 Hz last 10 s, so a start of 10 gives an end of 20.
    chunk.startSeconds = 10.0;
    EXPECT_EQ(chunk.durationSeconds(), 10.0);
    EXPECT_EQ(chunk.endSeconds(), 20.0);
    EXPECT_EQ(chunk.schemaVersion, 1);

    AudioChunk neighbour = chunk;
    EXPECT_EQ(neighbour, chunk);
    // Equality compares startSeconds exactly, so moving it by the smallest representable step
    // makes the chunks differ.
    neighbour.startSeconds = std::nextafter(10.0, 11.0);
    EXPECT_NE(neighbour, chunk);
}

TEST(AudioChunk, JsonFileRoundTripsAndEveryKeyIsRequired) {
    expectFileRoundTrip<AudioChunk>(chunkText);
    expectRequiredKeys<AudioChunk>(chunkText);
    // Each pair gives one key a value of the wrong form: a source name in the wrong case or
    // unknown, a truncated identifier, a number where text is expected, a fraction for an integer,
    // and numbers written as strings.
    for (const auto& [key, value] : std::vector<std::pair<std::string, Json>>{
             {"source", "Microphone"},
             {"source", "speaker"},
             {"id", "6F9619FF-8B86-4D01-B42D"},
             {"sessionID", 7},
             {"sequence", 3.5},
             {"sampleCount", "160000"},
             {"startSeconds", "30"},
         }) {
        expectUnreadableWith<AudioChunk>(chunkText, key, value);
    }
}

TEST(AudioChunk, ReadingAppliesNoCheckAndAcceptsLowerCaseIdentifiers) {
    // Decoding accepts a sample count of zero, which validate would refuse. It also ignores an
    // unknown key and parses a lower-case identifier to the same Uuid.
    Json json = parseJson(chunkText);
    json["id"] = "6f9619ff-8b86-4d01-b42d-00c04fc964ff";
    json["sampleCount"] = 0;
    json["unknown"] = {1, 2};
    const AudioChunk chunk = decodeJson<AudioChunk>(json);
    EXPECT_EQ(chunk.id, chunkID);
    EXPECT_EQ(chunk.sampleCount, 0);
    // The upper-case id is found at offset 7, right after the seven characters of {"id":", so
    // encoding writes it first and in upper case.
    EXPECT_EQ(toJsonText(chunk).find("6F9619FF-8B86-4D01-B42D-00C04FC964FF"), 7u);
}

TEST(MeetingSession, CreationStampsSchemaAndTime) {
    // createdAt must fall between the two clock readings. A session without a microphone writes no
    // microphoneID key at all.
    const double before = Date::now().secondsSinceReferenceDate();
    const MeetingSession session(sessionID, "Neues Meeting", "firefox-esr", std::nullopt, true);
    EXPECT_EQ(session.schemaVersion, 1);
    EXPECT_GE(session.createdAt.secondsSinceReferenceDate(), before);
    EXPECT_LE(session.createdAt.secondsSinceReferenceDate(), Date::now().secondsSinceReferenceDate());
    EXPECT_EQ(toJsonText(session).find("microphoneID"), std::string::npos);
}

TEST(MeetingSession, JsonFileRoundTripsWithAnOptionalMicrophone) {
    expectFileRoundTrip<MeetingSession>(sessionText);
    // microphoneID is the only key that may be absent. A boolean or a time given as a string is
    // refused.
    expectRequiredKeys<MeetingSession>(sessionText, {"microphoneID"});
    expectUnreadableWith<MeetingSession>(sessionText, "consentConfirmed", "true");
    expectUnreadableWith<MeetingSession>(sessionText, "createdAt", "2024-05-01T10:00:00Z");

    Json withNull = parseJson(sessionText);
    // An explicit null decodes like a missing microphone, and createdAt keeps its fraction
    // exactly.
    withNull["microphoneID"] = nullptr;
    const MeetingSession session = decodeJson<MeetingSession>(withNull);
    EXPECT_FALSE(session.microphoneID.has_value());
    EXPECT_EQ(session.createdAt, Date(760000000.125));
}

}  // namespace varnelo
