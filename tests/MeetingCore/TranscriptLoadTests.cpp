/*
 * Tests loading a meeting's transcript, where finished transcription windows of both tracks, a
 * saved diarization and saved edits become one TranscriptDocument whose segments are ordered by
 * start and labelled. MeetingWithSpeakers builds the stored meeting in its constructor: both
 * windows are completed first, then the diarization and the edits are saved. Each test then reads
 * everything back through data.load(). The tests check the assembled lines, that names saved for a
 * different diarization run are hidden while the edit file is kept, and that the summary
 * fingerprint follows the shown labels. They also check that any invalid stored record fails the
 * whole load with its own message, and that a meeting without a folder still loads from the
 * database.
 */
#include "MeetingCore/DiarizationResult.hpp"
#include "MeetingCore/MeetingError.hpp"
#include "MeetingCore/SummaryArtifact.hpp"
#include "MeetingCore/TranscriptEdits.hpp"
#include "MeetingCore/TranscriptStorage.hpp"
#include "MeetingCore/UnicodeText.hpp"

#include "support/RecordedMeeting.hpp"
#include "support/Failures.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace varnelo {
namespace {

using test::RecordedMeeting;

// Each call draws a fresh random id, so segments built here never share an id unless a test copies
// one on purpose.
TranscriptSegment segment(double start, double end, AudioSource source, std::string text,
                          std::optional<std::string> recognisedSpeaker = std::nullopt) {
    return {Uuid::random(), start, end, source, std::move(recognisedSpeaker), std::move(text)};
}

// One line per shown segment: start, track, speaker, text and label.
std::vector<std::string> shown(const TranscriptDocument& document) {
    std::vector<std::string> lines;
    for (const auto& segment : document.segments) {
        std::ostringstream line;
        // A missing speaker prints as "-". The label comes from the document's speakerLabel, so it
        // reflects diarization and names rather than the segment alone.
        line << segment.startSeconds << " " << storedName(segment.source) << " "
             << segment.speakerID.value_or("-") << " \"" << segment.text << "\" " << document.speakerLabel(segment);
        lines.push_back(line.str());
    }
    return lines;
}

// A meeting of two tracks, 0-20 s each, transcribed in two windows, with its speaker
// assignment and the user's edits:
//
//   meeting track    1-3 "Hallo zusammen"  turn "0" 0-5            → "0", named Anna
//                    4-6 "Wie geht's?"     midpoint 5 = end of "0", start of "1" → "1"
//                    12-14 "Gut, danke."   two turns of "0" overlap the midpoint → none
//   microphone track 2-4 "Ich bin da"      turn "mic:0"; the source-less turn "2" at
//                                          2.5-3.5 is a meeting-track turn   → "mic:0", named Ich
//                    12-14 "Los geht's"    turn "mic:1", text corrected to "" → "mic:1"
//                    15-16 "Ende"          no turn; correction under a lower-case id ignored
struct MeetingWithSpeakers {
    // The recorded meeting that every window, diarization and edit of the fixture is written
    // through and loaded from.
    RecordedMeeting data;
    // The diarization run id. edits() stores the same id as speakerGeneration, which is what lets
    // the names Anna and Ich appear. Saving a diarization under another id hides them.
    Uuid generation = Uuid::random();
    std::vector<TranscriptSegment> meetingSegments = {
        segment(1, 3, AudioSource::meeting, "Hallo zusammen", "9"),  // the recogniser's speaker is never used
        segment(4, 6, AudioSource::meeting, "Wie geht's?"),
        segment(12, 14, AudioSource::meeting, "Gut, danke."),
    };
    std::vector<TranscriptSegment> microphoneSegments = {
        segment(2, 4, AudioSource::microphone, "Ich bin da"),
        segment(12, 14, AudioSource::microphone, "Los geht's"),
        segment(15, 16, AudioSource::microphone, "Ende"),
    };

    // Commits chunks 0 and 1 of the track, starting at 0 s and 10 s with 160,000 samples each,
    // which gives the 0-20 s span in the table above. Every call commits new chunks, so the
    // constructor calls it once per track.
    std::vector<AudioChunk> track(AudioSource source) {
        return {data.commit(source, 0, 0.0, 160'000), data.commit(source, 1, 10.0, 160'000)};
    }

    // The turns stay in the written order, including the "0" turn at 10-14 placed after the one at
    // 12-20. The damage cases below rely on it: turns[0] is "0" at 0-5, turns[2] is "0" at 12-20,
    // and turns[6] is "mic:1" at 12-14.
    DiarizationResult diarization(Uuid run) const {
        return DiarizationResult(data.meeting, run, true,
                                 {SpeakerTurn("0", 0, 5, AudioSource::meeting), SpeakerTurn("1", 5, 10, AudioSource::meeting),
                                  SpeakerTurn("0", 12, 20, AudioSource::meeting), SpeakerTurn("0", 10, 14, AudioSource::meeting),
                                  SpeakerTurn("2", 2.5, 3.5, std::nullopt),
                                  SpeakerTurn("mic:0", 0, 10, AudioSource::microphone),
                                  SpeakerTurn("mic:1", 12, 14, AudioSource::microphone)});
    }

    // Corrections are keyed by the segment id's text. The empty correction is kept and shown as
    // empty text. The third key is lower-cased, so it matches no segment and "Ende" stays
    // unchanged.
    TranscriptEdits edits() const {
        TranscriptEdits value;
        value.correctedText[meetingSegments[1].id.text()] = "Wie geht es euch?";
        value.correctedText[microphoneSegments[1].id.text()] = "";
        value.correctedText[UnicodeText::lowercased(microphoneSegments[2].id.text())] = "Schluss";
        value.speakerNames = {{"0", "Anna"}, {"mic:0", "Ich"}};
        value.speakerGeneration = generation;
        return value;
    }

    MeetingWithSpeakers() {
        // The microphone job is older although its id sorts after the meeting job's id.
        data.completeWindow(track(AudioSource::microphone), microphoneSegments, 1'700'000'000);
        data.completeWindow(track(AudioSource::meeting), meetingSegments, 1'700'000'100);
        // Saved under the fixture's generation, so it matches the edits' speakerGeneration. The
        // windows are completed before this, so the load sees results and speakers together.
        data.save(diarization(generation), DiarizationResult::fileName);
        data.save(edits(), TranscriptEdits::fileName);
    }
};

// Each test gets a freshly built MeetingWithSpeakers, so damage done by one test never reaches
// another.
class TranscriptLoad : public ::testing::Test, protected MeetingWithSpeakers {};

}  // namespace

// Lines follow start time. At 12 s the microphone line comes before the meeting line, which
// matches the older microphone job rather than the sort order of the job ids. Unnamed speakers get
// "Sprecher N", with " · Mikrofon" on the microphone track. A segment without a speaker shows
// "Meeting-Ton" on the meeting track and "Mikrofon · unklar" on the microphone track.
TEST_F(TranscriptLoad, AssemblesSegmentsSpeakersCorrectionsAndLabels) {
    const TranscriptDocument document = data.load();
    EXPECT_EQ(shown(document), (std::vector<std::string>{
                                   "1 meeting 0 \"Hallo zusammen\" Anna",
                                   "2 microphone mic:0 \"Ich bin da\" Ich",
                                   "4 meeting 1 \"Wie geht es euch?\" Sprecher 1",
                                   "12 microphone mic:1 \"\" Sprecher 1 · Mikrofon",
                                   "12 meeting - \"Gut, danke.\" Meeting-Ton",
                                   "15 microphone - \"Ende\" Mikrofon · unklar",
                               }));
    // rawSegments must equal the input exactly, keeping the recogniser's "9" and the uncorrected
    // texts. The shown segments keep the same ids and end times in the same order.
    ASSERT_EQ(document.rawSegments.size(), document.segments.size());
    const std::vector<TranscriptSegment> expectedRaw = {meetingSegments[0], microphoneSegments[0], meetingSegments[1],
                                                        microphoneSegments[1], meetingSegments[2], microphoneSegments[2]};
    for (std::size_t index = 0; index < expectedRaw.size(); ++index) {
        EXPECT_EQ(toJsonText(document.rawSegments[index]), toJsonText(expectedRaw[index])) << index;
        EXPECT_EQ(document.segments[index].id, expectedRaw[index].id) << index;
        EXPECT_EQ(document.segments[index].endSeconds, expectedRaw[index].endSeconds) << index;
    }
    EXPECT_TRUE(document.requiresMicrophoneDiarization);
    // A saved diarization is present here, so nothing is pending, unlike the folderless meeting
    // further down.
    EXPECT_FALSE(document.diarizationPending());
    EXPECT_EQ(toJsonText(document.edits), toJsonText(edits()));
    ASSERT_TRUE(document.diarization.has_value());
    EXPECT_EQ(toJsonText(*document.diarization), toJsonText(diarization(generation)));
}

TEST_F(TranscriptLoad, NamesGivenForAnotherDiarizationRunAreNotShown) {
    // The fingerprint is taken while the names still apply, before a diarization of a new run
    // replaces the saved one.
    const std::string namedFingerprint = SummaryArtifact::fingerprint(data.load());
    data.save(diarization(Uuid::random()), DiarizationResult::fileName);
    const TranscriptDocument document = data.load();
    EXPECT_EQ(shown(document), (std::vector<std::string>{
                                   "1 meeting 0 \"Hallo zusammen\" Sprecher 0",
                                   "2 microphone mic:0 \"Ich bin da\" Sprecher 0 · Mikrofon",
                                   "4 meeting 1 \"Wie geht es euch?\" Sprecher 1",
                                   "12 microphone mic:1 \"\" Sprecher 1 · Mikrofon",
                                   "12 meeting - \"Gut, danke.\" Meeting-Ton",
                                   "15 microphone - \"Ende\" Mikrofon · unklar",
                               }));
    EXPECT_EQ(document.edits.speakerNames.size(), 2u) << "the names stay in the file";
    // A summary made from the named transcript no longer matches.
    EXPECT_NE(SummaryArtifact::fingerprint(document), namedFingerprint);
}

// The document's fingerprint must equal that of a NamedTranscript built from the shown segments
// and the labels in the same order. The empty document's fingerprint is pinned to a fixed string,
// so any change in how the fingerprint is computed fails here.
TEST_F(TranscriptLoad, TranscriptFingerprintHashesTheShownSegmentsWithTheirLabels) {
    const TranscriptDocument document = data.load();
    const NamedTranscript expected{document.segments,
                                   {"Anna", "Ich", "Sprecher 1", "Sprecher 1 · Mikrofon", "Meeting-Ton",
                                    "Mikrofon · unklar"}};
    EXPECT_EQ(SummaryArtifact::fingerprint(document), SummaryArtifact::fingerprint(expected));
    EXPECT_EQ(SummaryArtifact::fingerprint(TranscriptDocument{}),
              "ff4854af67bf5076621d549d142ba7e2ff5f2a846e1c14b9a8332ff652e7a06e");
}

// Each case builds a fresh stored meeting, spoils exactly one record, and expects load to throw
// invalidData with that case's message.
TEST(TranscriptStorageLoad, AnyBadResultOrDiarizationFailsTheWholeLoad) {
    using Damage = std::function<void(MeetingWithSpeakers&)>;
    // Changes a copy of the fixture's valid diarization and saves it over the stored file.
    const auto diarizationWith = [](const std::function<void(DiarizationResult&)>& change) -> Damage {
        return [change](MeetingWithSpeakers& meeting) {
            DiarizationResult value = meeting.diarization(meeting.generation);
            change(value);
            meeting.data.save(value, DiarizationResult::fileName);
        };
    };
    // A further window of the meeting track, 20-21 s, with the result made for it.
    const auto laterResult = [](const std::function<SpeechResult(MeetingWithSpeakers&, const TranscriptionWindow&)>& make) -> Damage {
        // Commits chunk 2 at 20.0 s with 16,000 samples and completes its window with a result
        // made from that window, so the result carries the window's own id.
        return [make](MeetingWithSpeakers& meeting) {
            meeting.data.completeWindow({meeting.data.commit(AudioSource::meeting, 2, 20.0, 16'000)},
                                        [&](const TranscriptionWindow& window) { return make(meeting, window); },
                                        1'700'000'200);
        };
    };
    struct Case {
        const char* name;
        Damage damage;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"diarization of another meeting", diarizationWith([](DiarizationResult& d) { d.sessionID = Uuid::random(); }),
         "Falsche Diarisierungssitzung."},
        {"diarization version 3", diarizationWith([](DiarizationResult& d) { d.version = 3; }),
         "Falsche Diarisierungssitzung."},
        {"turn starting at -0.01", diarizationWith([](DiarizationResult& d) { d.turns[2].startSeconds = -0.01; }),
         "Ungültige Sprecherzeitmarken."},
        {"turn ending before it starts", diarizationWith([](DiarizationResult& d) { d.turns[6].endSeconds = 11; }),
         "Ungültige Sprecherzeitmarken."},
        {"turn without a speaker", diarizationWith([](DiarizationResult& d) { d.turns[0].speakerID.clear(); }),
         "Ungültige Sprecherzeitmarken."},
        {"result of version 3",
         laterResult([](MeetingWithSpeakers&, const TranscriptionWindow& window) {
             // A result with no segments and no words, so only its version can be wrong.
             return SpeechResult(window.id(), {}, {}, 3);
         }),
         "Unbekannte Transkriptversion."},
        {"a segment id in two results",
         laterResult([](MeetingWithSpeakers& meeting, const TranscriptionWindow& window) {
             // Reuses the id of the first meeting segment from the earlier window. Each result is
             // valid on its own, so the duplicate shows only when all results are assembled.
             return SpeechResult(window.id(),
                                 {TranscriptSegment{meeting.meetingSegments[0].id, 20.0, 20.5, AudioSource::meeting,
                                                    std::nullopt, "Noch einmal"}},
                                 {});
         }),
         "Doppelte Transkriptsegmente."},
        {"diarization above 64 MiB",
         [](MeetingWithSpeakers& meeting) {
             // Sparse: its size alone must refuse it.
             std::filesystem::resize_file(meeting.data.folder() / DiarizationResult::fileName,
                                          TranscriptStorage::resultFileLimit + 1);
         },
         "Ergebnisdatei ist zu groß."},
    };
    for (const Case& testCase : cases) {
        MeetingWithSpeakers meeting;
        testCase.damage(meeting);
        // meetingErrorOf gives the message of the MeetingError of the named kind thrown by the
        // call, which is compared with the case's message.
        EXPECT_EQ(test::meetingErrorOf(MeetingError::Kind::invalidData, [&] { meeting.data.load(); }), testCase.message)
            << testCase.name;
    }
}

// The edits lack speakerNames, so decoding them fails. The load passes the decoder's
// JsonCodingError on rather than turning it into a MeetingError.
TEST(TranscriptStorageLoad, UnreadableEditsOrResultsFailWithTheDecodersError) {
    RecordedMeeting data;
    // Created by hand because save creates no folders, as the storage tests check.
    std::filesystem::create_directories(data.folder());
    TranscriptStorage::save(Json{{"correctedText", Json::object()}}, data.folder() / TranscriptEdits::fileName);
    EXPECT_THROW(data.load(), JsonCodingError);
}

TEST(TranscriptStorageLoad, MeetingWithoutFolderLoadsFromTheDatabaseAlone) {
    RecordedMeeting data;
    const auto chunk = data.commit(AudioSource::meeting, 0, 0.0, 16'000);
    data.completeWindow({chunk}, {segment(0.1, 0.9, AudioSource::meeting, "Hallo")}, 1'700'000'000);
    // With the folder gone, the database alone must still give the segment, with no diarization
    // and empty edits.
    std::filesystem::remove_all(data.folder());
    const TranscriptDocument document = data.load();
    EXPECT_EQ(shown(document), (std::vector<std::string>{"0.1 meeting - \"Hallo\" Meeting-Ton"}));
    EXPECT_FALSE(document.diarization.has_value());
    EXPECT_TRUE(document.edits.correctedText.empty() && document.edits.speakerNames.empty());
    EXPECT_TRUE(document.diarizationPending()) << "meeting-track speech waits for its speakers";

    // An unknown meeting id loads as an empty document with nothing pending.
    const TranscriptDocument nothing = TranscriptStorage::load(Uuid::random(), data.root.path(), data.database);
    EXPECT_TRUE(nothing.segments.empty() && nothing.rawSegments.empty());
    EXPECT_FALSE(nothing.diarizationPending());
}

}  // namespace varnelo
