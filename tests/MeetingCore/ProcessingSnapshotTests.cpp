/*
 * Checks that a processing snapshot keeps a transcript document's raw and corrected segments,
 * edits and diarization, plus an optional summary and its own creation time. The tests compare
 * each JSON key with the separately encoded part and round-trip a snapshot through a file. They
 * also show that absent optional parts drop their keys, and that a non-finite segment time stops
 * saving before any file appears.
 */
#include "MeetingCore/ProcessingSnapshot.hpp"
#include "MeetingCore/TranscriptStorage.hpp"

#include "support/JsonRecordChecks.hpp"
#include "support/TempDirectory.hpp"

#include <gtest/gtest.h>

#include <limits>

namespace varnelo {
namespace {

const Uuid meeting = *Uuid::parse("6B29FC40-CA47-1067-B31D-00DD010662DA");
const Uuid generation = *Uuid::parse("6B29FC40-CA47-1067-B31D-00DD010662DB");
const Uuid firstID = *Uuid::parse("3F2504E0-4F89-41D3-9A0C-0305E82C3301");
const Uuid secondID = *Uuid::parse("3F2504E0-4F89-41D3-9A0C-0305E82C3302");

// A document as loading leaves it: the shown segments differ from the recognised ones only in
// speaker and text.
TranscriptDocument namedDocument() {
    // The edits mirror the differences between the two segment lists: corrected text for the
    // second segment, a display name for speaker "0", and the same generation UUID the diarization
    // result carries.
    TranscriptEdits edits;
    edits.correctedText[secondID.text()] = "Guten Morgen allerseits";
    edits.speakerNames = {{"0", "Anna"}};
    edits.speakerGeneration = generation;
    // Corrected segments come first and raw ones second, as the correctedSegments and rawSegments
    // comparisons in the first test show.
    return {{{firstID, 0.5, 2.5, AudioSource::meeting, "0", "Hallo zusammen"},
             {secondID, 2.5, 4.0, AudioSource::microphone, "mic:0", "Guten Morgen allerseits"}},
            {{firstID, 0.5, 2.5, AudioSource::meeting, "9", "Hallo zusammen"},
             {secondID, 2.5, 4.0, AudioSource::microphone, std::nullopt, "Guten Morgen"}},
            DiarizationResult(meeting, generation, true,
                              {SpeakerTurn("0", 0, 2.5, AudioSource::meeting), SpeakerTurn("mic:0", 2, 5, std::nullopt)}),
            edits,
            true};
}

}  // namespace

TEST(ProcessingSnapshot, KeepsTheDocumentsPartsAndTheSummaryAsTheyAre) {
    const TranscriptDocument document = namedDocument();
    // A summary of an earlier transcript is kept without being judged.
    const SummaryArtifact outdated(std::string(64, 'a'), {{{"Begrüßung", {firstID}, "Hallo zusammen", {}, {}}}, {}, {}, {}},
                                   std::nullopt);
    // Read before construction so that createdAt can be bracketed between two clock readings,
    // which shows the snapshot stamps its own time.
    const Date before = Date::now();
    const ProcessingSnapshot snapshot(document, outdated);
    EXPECT_LE(before, snapshot.createdAt());
    EXPECT_LE(snapshot.createdAt(), Date::now());

    const Json json = encodeJson(snapshot);
    EXPECT_EQ(json.at("rawSegments"), encodeJson(document.rawSegments));
    EXPECT_EQ(json.at("correctedSegments"), encodeJson(document.segments));
    EXPECT_EQ(json.at("edits"), encodeJson(document.edits));
    EXPECT_EQ(json.at("diarization"), encodeJson(*document.diarization));
    EXPECT_EQ(json.at("summary"), encodeJson(outdated));
    EXPECT_EQ(json.at("createdAt"), encodeJson(snapshot.createdAt()));
    // Whatever else the document holds, this key does not appear in the snapshot's JSON.
    EXPECT_FALSE(json.contains("requiresMicrophoneDiarization"));

    // Into the meeting's "Versions" folder and back, byte for byte.
    const test::TempDirectory versions;
    const auto file = versions / (Uuid::random().text() + ".json");
    TranscriptStorage::save(snapshot, file);
    const auto back = TranscriptStorage::readOptional<ProcessingSnapshot>(file);
    ASSERT_TRUE(back.has_value());
    // Comparing encoded text covers every field at once, including segment order and the exact
    // createdAt value.
    EXPECT_EQ(toJsonText(*back), toJsonText(snapshot));
    EXPECT_EQ(back->createdAt(), snapshot.createdAt());
    // diarization and summary are the two keys the next test shows can be absent.
    test::expectRequiredKeys<ProcessingSnapshot>(toJsonText(snapshot), {"diarization", "summary"});
}

TEST(ProcessingSnapshot, WithoutDiarizationAndSummaryLeavesTheirKeysOut) {
    TranscriptDocument document = namedDocument();
    document.diarization.reset();
    // With no summary given and the diarization reset, both optional keys are omitted rather than
    // written as null.
    const ProcessingSnapshot snapshot(document, std::nullopt);
    const Json json = encodeJson(snapshot);
    EXPECT_FALSE(json.contains("diarization"));
    EXPECT_FALSE(json.contains("summary"));
    const auto back = fromJsonText<ProcessingSnapshot>(toJsonText(snapshot));
    EXPECT_FALSE(back.diarization().has_value());
    EXPECT_FALSE(back.summary().has_value());
    // Leaving the optional parts out does not disturb the segments; both survive the text round
    // trip.
    EXPECT_EQ(back.correctedSegments().size(), 2u);
}

TEST(ProcessingSnapshot, ASegmentTimeThatIsNotFiniteCannotBeWritten) {
    TranscriptDocument document = namedDocument();
    // An infinite end time cannot be encoded as JSON, so saving throws JsonCodingError.
    document.segments[1].endSeconds = std::numeric_limits<double>::infinity();
    const test::TempDirectory versions;
    EXPECT_THROW(TranscriptStorage::save(ProcessingSnapshot(document, std::nullopt), versions / "version.json"),
                 JsonCodingError);
    // Encoding fails before anything reaches the disk, so no partial version file is left behind.
    EXPECT_FALSE(std::filesystem::exists(versions / "version.json"));
}

}  // namespace varnelo
