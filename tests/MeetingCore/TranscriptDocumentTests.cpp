/*
 * Tests how TranscriptDocument decides whether speaker assignment is still pending and whether the
 * microphone track counts as diarized. The outcome depends on which tracks have speech, on the
 * requiresMicrophone flag and on whether the diarization result is finished and which version it
 * is. The tests also cover speaker labels: stored names appear only when their run matches the
 * current diarization, segments without a speaker fall back to a track label, and "mic:" IDs are
 * reprinted as numbers.
 */
#include "MeetingCore/TranscriptDocument.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace varnelo {
namespace {

// A fixed meeting ID and two distinct run IDs; runA is the default run of each diarization result.
const Uuid meeting = *Uuid::parse("E621E1F8-C36C-495A-93FC-0C247A3E6E5F");
const Uuid runA = *Uuid::parse("0B7A1C2D-3E4F-4A5B-8C6D-7E8F9A0B1C2D");
const Uuid runB = *Uuid::parse("3F2504E0-4F89-41D3-9A0C-0305E82C3301");

TranscriptSegment segmentOn(AudioSource source, std::optional<std::string> speaker = std::nullopt) {
    return {Uuid::random(), 1.0, 2.0, source, std::move(speaker), "Hallo"};
}

// Builds a result for the fixed meeting with the given finished flag and version, and an empty
// fourth argument.
DiarizationResult diarization(bool finished, std::int64_t version, Uuid run = runA) {
    return DiarizationResult(meeting, run, finished, {}, version);
}

// The recognised and shown segments are the same list, and no edits are applied.
TranscriptDocument documentWith(std::vector<TranscriptSegment> raw, std::optional<DiarizationResult> diarizationResult,
                                bool requiresMicrophone) {
    return {raw, raw, std::move(diarizationResult), TranscriptEdits{}, requiresMicrophone};
}

}  // namespace

TEST(TranscriptDocument, SpeakerAssignmentIsPendingUntilEveryDemandedTrackIsDiarized) {
    const auto microphone = segmentOn(AudioSource::microphone);
    const auto meetingTrack = segmentOn(AudioSource::meeting);
    struct Case {
        const char* name;
        TranscriptDocument document;
        bool pending;
        bool microphoneDiarized;
    };
    // From the table: an unfinished result is pending even with no speech; meeting speech needs a
    // finished result; requiresMicrophone needs a finished version 2; the microphone counts as
    // diarized whenever requiresMicrophone is set or the result is version 2.
    const std::vector<Case> cases = {
        {"no results", documentWith({}, std::nullopt, false), false, false},
        {"no results, unfinished diarization", documentWith({}, diarization(false, 2), false), true, true},
        {"meeting speech, no diarization", documentWith({meetingTrack}, std::nullopt, false), true, false},
        {"meeting speech, finished version 1", documentWith({meetingTrack}, diarization(true, 1), false), false, false},
        {"meeting speech, unfinished", documentWith({meetingTrack}, diarization(false, 1), false), true, false},
        {"version-1 microphone speech only", documentWith({microphone}, std::nullopt, false), false, false},
        {"version-2 result, no diarization", documentWith({microphone}, std::nullopt, true), true, true},
        {"version-2 result, finished version 1", documentWith({microphone}, diarization(true, 1), true), true, true},
        {"version-2 result, finished version 2", documentWith({microphone, meetingTrack}, diarization(true, 2), true),
         false, true},
        {"version-1 result, finished version 2", documentWith({microphone}, diarization(true, 2), false), false, true},
    };
    for (const Case& testCase : cases) {
        EXPECT_EQ(testCase.document.diarizationPending(), testCase.pending) << testCase.name;
        EXPECT_EQ(testCase.document.microphoneDiarized(), testCase.microphoneDiarized) << testCase.name;
    }
}

TEST(TranscriptDocument, NamesShowOnlyForTheDiarizationRunTheyWereGivenFor) {
    TranscriptEdits named;
    // mic:1 is deliberately given an empty name.
    named.speakerNames = {{"0", "Anna"}, {"mic:1", ""}};
    const auto labelled = [&](std::optional<Uuid> namesFor, std::optional<DiarizationResult> current,
                              const TranscriptSegment& segment) {
        TranscriptEdits edits = named;
        edits.speakerGeneration = namesFor;
        // Names are tied to a run through speakerGeneration, which is compared with the
        // diarization's run.
        return TranscriptDocument{{segment}, {segment}, std::move(current), edits, false}.speakerLabel(segment);
    };
    const auto anna = segmentOn(AudioSource::meeting, "0");
    const auto unnamed = segmentOn(AudioSource::meeting, "5");
    EXPECT_EQ(labelled(runA, diarization(true, 2, runA), anna), "Anna");
    // A name stored for runA is ignored once the diarization comes from runB, and the default
    // label is shown instead.
    EXPECT_EQ(labelled(runA, diarization(true, 2, runB), anna), "Sprecher 0");
    EXPECT_EQ(labelled(std::nullopt, diarization(true, 2, runA), anna), "Sprecher 0");
    EXPECT_EQ(labelled(runA, std::nullopt, anna), "Sprecher 0");
    // When neither the names nor the diarization has a run, the stored name still applies.
    EXPECT_EQ(labelled(std::nullopt, std::nullopt, anna), "Anna") << "names and diarization both without a run";
    EXPECT_EQ(labelled(runA, diarization(true, 2, runA), unnamed), "Sprecher 5");
    EXPECT_EQ(labelled(runA, diarization(true, 2, runA), segmentOn(AudioSource::microphone, "mic:1")), "")
        << "a stored name is shown exactly as stored";
}

TEST(TranscriptDocument, SegmentsWithoutSpeakerAreLabelledByTrack) {
    const auto microphone = segmentOn(AudioSource::microphone);
    const auto meetingTrack = segmentOn(AudioSource::meeting);
    EXPECT_EQ(documentWith({}, std::nullopt, false).speakerLabel(meetingTrack), "Meeting-Ton");
    EXPECT_EQ(documentWith({}, diarization(true, 2), false).speakerLabel(meetingTrack), "Meeting-Ton");
    // The microphone track without a speaker is labelled as the user only when it is not counted
    // as diarized, matching microphoneDiarized in the table above.
    EXPECT_EQ(documentWith({}, diarization(true, 1), false).speakerLabel(microphone), "Ich · Mikrofon");
    EXPECT_EQ(documentWith({}, diarization(true, 2), false).speakerLabel(microphone), "Mikrofon · unklar");
    EXPECT_EQ(documentWith({}, std::nullopt, true).speakerLabel(microphone), "Mikrofon · unklar");
}

TEST(TranscriptDocument, DefaultLabelsReprintMicrophoneNumbersAndKeepEverythingElse) {
    // Text after "mic:" is reprinted as a signed 64-bit number, which drops leading zeros and a
    // plus sign; overflow, spaces, an empty or non-numeric rest, or a different case falls back to
    // "Sprecher " followed by the raw ID.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"mic:3", "Sprecher 3 · Mikrofon"},
        {"mic:0", "Sprecher 0 · Mikrofon"},
        {"mic:-1", "Sprecher -1 · Mikrofon"},
        {"mic:007", "Sprecher 7 · Mikrofon"},
        {"mic:+4", "Sprecher 4 · Mikrofon"},
        {"mic:-9223372036854775808", "Sprecher -9223372036854775808 · Mikrofon"},
        {"mic:99999999999999999999", "Sprecher mic:99999999999999999999"},
        {"mic: 3", "Sprecher mic: 3"},
        {"mic:3 ", "Sprecher mic:3 "},
        {"mic:+-3", "Sprecher mic:+-3"},
        {"mic:", "Sprecher mic:"},
        {"mic:a", "Sprecher mic:a"},
        {"mic:-", "Sprecher mic:-"},
        {"Mic:3", "Sprecher Mic:3"},
        {"7", "Sprecher 7"},
        {"0", "Sprecher 0"},
    };
    for (const auto& [speaker, label] : cases) EXPECT_EQ(TranscriptDocument::defaultSpeakerLabel(speaker), label) << speaker;
}

}  // namespace varnelo
