/*
 * Tests the transcript fingerprint and the stored summary artifact. Each fingerprint is checked
 * against ModelCatalog::fingerprint of hand-written compact JSON with sorted keys, and is shown to
 * change with every field and label. It throws on a non-finite time and matches the text a
 * separate helper program prints after reading the same transcript from a file. The artifact tests
 * check that a new artifact is stamped as version 1 at the current time, is saved and read back
 * through TranscriptStorage, and round-trips its JSON byte for byte.
 */
#include "MeetingCore/DurableFiles.hpp"
#include "MeetingCore/ModelCatalog.hpp"
#include "MeetingCore/SummaryArtifact.hpp"
#include "MeetingCore/TranscriptStorage.hpp"

#include "support/ChildProcess.hpp"
#include "support/JsonRecordChecks.hpp"
#include "support/TempDirectory.hpp"
#include "support/TestPrograms.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <set>

namespace varnelo {
namespace {

// Two fixed segment IDs that differ only in their last digit; firstID is also the source that
// oneDecision cites.
const Uuid firstID = *Uuid::parse("3F2504E0-4F89-41D3-9A0C-0305E82C3301");
const Uuid secondID = *Uuid::parse("3F2504E0-4F89-41D3-9A0C-0305E82C3302");

// Builds two segments on different tracks with one label per segment, in the same order, so the
// reorder and removal cases below can keep labels aligned with their segments.
NamedTranscript meeting() {
    return {{{firstID, 0.5, 2.5, AudioSource::meeting, "1", "Hallo zusammen"},
             {secondID, 2.5, 4.0, AudioSource::microphone, "mic:0", "Guten Morgen"}},
            {"Sprecher 1", "Sprecher 0 · Mikrofon"}};
}

// Accepts exactly 64 characters drawn from lowercase hex digits; uppercase or any other length
// fails.
bool isDigestText(const std::string& text) {
    return text.size() == 64 && text.find_first_not_of("0123456789abcdef") == std::string::npos;
}

// Builds a summary with one cited entry whose source is firstID and whose other lists are empty.
EvidenceSummary oneDecision() {
    return {{}, {{"Budget steigt", {firstID}, "Hallo zusammen", std::nullopt, std::nullopt}}, {}, {}};
}

}  // namespace

TEST(TranscriptFingerprint, HashesTheSortedKeyJsonOfSegmentsAndLabels) {
    // The digest of an object with two empty lists.
    EXPECT_EQ(SummaryArtifact::fingerprint(NamedTranscript{}),
              "ff4854af67bf5076621d549d142ba7e2ff5f2a846e1c14b9a8332ff652e7a06e");
    // A bare segment list is hashed as a JSON array rather than an object, so its digest differs
    // from that of the empty NamedTranscript.
    EXPECT_EQ(SummaryArtifact::fingerprint(std::vector<TranscriptSegment>{}),
              "4f53cda18c2baa0c0354bb5f9a3ecbe5ed12ab4d8e11ba873c2f11161202b945");

    // Keys sorted at every level, compact, the segment in its own JSON form.
    const std::string firstSegment =
        R"({"endSeconds":2.5,"id":"3F2504E0-4F89-41D3-9A0C-0305E82C3301","source":"meeting","speakerID":"1",)"
        R"("startSeconds":0.5,"text":"Hallo zusammen"})";
    const NamedTranscript one{{meeting().segments.front()}, {"Sprecher 1"}};
    EXPECT_EQ(SummaryArtifact::fingerprint(one),
              ModelCatalog::fingerprint(bytesOf(R"({"labels":["Sprecher 1"],"segments":[)" + firstSegment + "]}")));
    // The segment-only overload hashes just the array, without the labels wrapper.
    EXPECT_EQ(SummaryArtifact::fingerprint(one.segments), ModelCatalog::fingerprint(bytesOf("[" + firstSegment + "]")));
}

TEST(TranscriptFingerprint, ChangesWithEverySegmentFieldAndLabelAndNothingElse) {
    // Computing the digest twice must give the same text.
    const std::string base = SummaryArtifact::fingerprint(meeting());
    EXPECT_TRUE(isDigestText(base)) << base;
    EXPECT_EQ(SummaryArtifact::fingerprint(meeting()), base);

    // Each entry applies one change to a fresh transcript; 0.5000001 shows that a time is hashed
    // at full precision rather than rounded.
    const struct {
        const char* name;
        void (*change)(NamedTranscript&);
    } changes[] = {
        {"speaker named", [](NamedTranscript& t) { t.labels[0] = "Anna"; }},
        {"one word corrected", [](NamedTranscript& t) { t.segments[1].text = "Guten Abend"; }},
        {"start time", [](NamedTranscript& t) { t.segments[0].startSeconds = 0.5000001; }},
        {"end time", [](NamedTranscript& t) { t.segments[1].endSeconds = 4.01; }},
        {"source", [](NamedTranscript& t) { t.segments[0].source = AudioSource::microphone; }},
        {"speaker id", [](NamedTranscript& t) { t.segments[0].speakerID = "2"; }},
        {"speaker removed", [](NamedTranscript& t) { t.segments[0].speakerID.reset(); }},
        {"segment id", [](NamedTranscript& t) { t.segments[1].id = Uuid::random(); }},
        {"segments reordered", [](NamedTranscript& t) {
             std::swap(t.segments[0], t.segments[1]);
             std::swap(t.labels[0], t.labels[1]);
         }},
        {"segment removed", [](NamedTranscript& t) {
             t.segments.pop_back();
             t.labels.pop_back();
         }},
    };
    // The set starts with the base digest, so insert().second is false if any change collides with
    // the original or with an earlier change.
    std::set<std::string> seen{base};
    for (const auto& c : changes) {
        NamedTranscript changed = meeting();
        c.change(changed);
        EXPECT_TRUE(seen.insert(SummaryArtifact::fingerprint(changed)).second) << c.name;
    }
}

TEST(TranscriptFingerprint, ANonFiniteTimeCannotBeHashed) {
    NamedTranscript transcript = meeting();
    // JSON has no number for infinity, so encoding fails and no digest is produced.
    transcript.segments[0].endSeconds = std::numeric_limits<double>::infinity();
    EXPECT_THROW(SummaryArtifact::fingerprint(transcript), JsonCodingError);
}

TEST(TranscriptFingerprint, AnotherProcessComputesTheSameTextFromTheStoredTranscript) {
    // Times whose shortest decimal form is long, text with escapes, marks and a control character:
    // the other process reads them back from the file and must hash exactly the same bytes.
    NamedTranscript transcript = meeting();
    // 0.1 + 0.2 has the shortest decimal form 0.30000000000000004, which the helper must reproduce
    // exactly.
    transcript.segments[0].startSeconds = 0.1 + 0.2;
    transcript.segments[0].endSeconds = 1234567.000000001;
    transcript.segments[1].startSeconds = 1e-7;
    transcript.segments[1].text = "Zitat: \"ja\"\t\\ Mu\u0308ller \u0001 <|im_end|> 🎙️";
    transcript.labels[1] = "Grüße · Mikrofon";
    const test::TempDirectory folder;
    const auto file = folder / "transcript.json";
    DurableFiles::writeNewFile(
        file, bytesOf(writeJson({{"segments", encodeJson(transcript.segments)}, {"labels", encodeJson(transcript.labels)}})));

    const std::string here = SummaryArtifact::fingerprint(transcript);
    // The helper receives the file path and runs under a fixed UTF-8 locale; the text it prints
    // must equal the local digest followed by a newline.
    const std::string there = test::runProgram({test::testProgram("transcript_fingerprint"), file.string()},
                                               {{"LC_ALL", "C.UTF-8"}});
    EXPECT_EQ(there, here + "\n");
}

TEST(SummaryArtifact, IsCreatedAsVersionOneNowAndStoredWithoutAbsentInstructions) {
    const test::TempDirectory folder;
    // Taking the time before and after construction brackets createdAt.
    const Date before = Date::now();
    const SummaryArtifact artifact(SummaryArtifact::fingerprint(meeting()), oneDecision(), std::nullopt);
    EXPECT_EQ(artifact.version(), 1);
    EXPECT_LE(before, artifact.createdAt());
    EXPECT_LE(artifact.createdAt(), Date::now());

    TranscriptStorage::save(artifact, folder / "summary.json");
    const Json stored = parseJson(DurableFiles::readFile(folder / "summary.json"));
    // Absent instructions are left out of the file rather than written as null.
    EXPECT_FALSE(stored.contains("instructions"));
    const auto back = TranscriptStorage::readOptional<SummaryArtifact>(folder / "summary.json");
    ASSERT_TRUE(back.has_value());
    EXPECT_FALSE(back->instructions().has_value());
    EXPECT_EQ(back->transcriptFingerprint(), artifact.transcriptFingerprint());
    EXPECT_EQ(back->createdAt(), artifact.createdAt());
    EXPECT_EQ(back->summary(), oneDecision());
}

TEST(SummaryArtifact, JsonFilesRoundTripByteForByte) {
    const std::string text =
        R"({"createdAt":790000000.125,"instructions":{"basePrompt":"Kurz","meetingPrompt":""},)"
        R"("summary":{"decisions":[],"openQuestions":[],"overview":[],"tasks":[]},)"
        R"("transcriptFingerprint":"ff4854af67bf5076621d549d142ba7e2ff5f2a846e1c14b9a8332ff652e7a06e","version":1})";
    test::expectFileRoundTrip<SummaryArtifact>(text);
    // instructions is named here as the one key that may be missing, as the previous test showed.
    test::expectRequiredKeys<SummaryArtifact>(text, {"instructions"});
    // Replacing summary with an empty object must make the record unreadable.
    test::expectUnreadableWith<SummaryArtifact>(text, "summary", Json::object());
    // A later format version is read as it stands.
    Json later = parseJson(text);
    // A higher version number is neither rejected nor reset, and the other fields still decode.
    later["version"] = 7;
    EXPECT_EQ(decodeJson<SummaryArtifact>(later).version(), 7);
    EXPECT_EQ(decodeJson<SummaryArtifact>(later).instructions(), (SummaryInstructions{"Kurz", ""}));
}

}  // namespace varnelo
