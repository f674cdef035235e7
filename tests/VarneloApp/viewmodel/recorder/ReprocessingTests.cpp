/*
 * Tests reprocessing a meeting that has already been transcribed. The earlier transcript, edits,
 * diarization and summary are kept as a version in the meeting's Versions folder, along with the
 * speech configuration used then. The meeting's configuration is rewritten with any vocabulary
 * from the unsaved details draft, its jobs are queued again, and a reprocessingRequested event is
 * logged. A fixture seeds the transcribed, corrected and summarised meeting and waits for the
 * asynchronous call. The refusal cases check that the error names the reason and that the
 * configuration, jobs and log stay as they were.
 */
#include "support/app/AwaitDone.hpp"
#include "support/app/RecorderHarness.hpp"
#include "support/app/SeededMeetings.hpp"

#include "support/StoreWithSession.hpp"
#include "MeetingCore/JsonCoding.hpp"
#include "MeetingCore/MeetingLibrary.hpp"
#include "MeetingCore/ModelCatalog.hpp"
#include "MeetingCore/ProcessingSnapshot.hpp"
#include "MeetingCore/SpeechConfiguration.hpp"
#include "MeetingCore/SummaryArtifact.hpp"
#include "MeetingCore/TranscriptEdits.hpp"
#include "MeetingCore/TranscriptStorage.hpp"
#include "MeetingCore/WorkScheduler.hpp"
#include "MeetingCore/WorkerLock.hpp"
#include "support/FileTree.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace varnelo::test {
namespace {

// Every refusal message starts with this prefix; the cases below add only the reason.
constexpr const char* refused = "Erneute Verarbeitung konnte nicht gestartet werden: ";

// A meeting transcribed and summarised, with a corrected segment, ready to be processed again.
struct TranscribedMeeting {
    // The steps run in a fixed order. Recording and transcription come first, so the first raw
    // segment and the summary's fingerprint can be taken from the stored transcript. The completed
    // library entry is added only after that.
    TranscribedMeeting() {
        chunks = seed.record(meeting, {AudioSource::microphone, AudioSource::meeting}, 70);
        seed.transcribe(meeting, chunks);
        const TranscriptDocument document = TranscriptStorage::load(meeting, seed.root, seed.database);
        TranscriptEdits edits;
        edits.correctedText[document.rawSegments.at(0).id.text()] = "Guten Morgen, zusammen!";
        TranscriptStorage::save(edits, seed.folder(meeting) / TranscriptEdits::fileName);
        TranscriptStorage::save(SummaryArtifact(SummaryArtifact::fingerprint(document), {}, std::nullopt),
                                seed.folder(meeting) / SummaryArtifact::fileName);
        seed.enter(SeededMeetings::entryOf(meeting, MeetingEntry::completed, chunks));
    }

    // The chosen recogniser's model file, as large as the catalog says (a sparse file).
    void installModel() const {
        // The lookup is dereferenced without a check, so the catalog must know this recogniser's
        // id.
        const auto model = *ModelCatalog::model(ModelCatalog::nemotronASRID);
        std::ofstream(harness.models / model.filename).close();
        std::filesystem::resize_file(harness.models / model.filename, static_cast<std::uintmax_t>(model.bytes));
    }

    bool reprocess() {
        // The result only says whether the done callback arrived. Success or refusal has to be
        // read from the view model's error message afterwards.
        return awaitDone(harness, [&](RecorderViewModel::Done done) {
            harness.model().audio().reprocessAudio(meeting, std::move(done));
        });
    }

    std::vector<std::string> versions() const {
        const auto folder = seed.folder(meeting) / "Versions";
        // An empty list when the Versions folder was never created, so the refusal cases can
        // expect zero files.
        return std::filesystem::exists(folder) ? entryNames(folder) : std::vector<std::string>{};
    }
    std::vector<SessionEvent> events() const { return MeetingLibrary::events(seed.folder(meeting)); }
    std::filesystem::path configurationFile() const { return SpeechConfiguration::sessionURL(meeting, seed.root); }

    RecorderHarness harness;
    SeededMeetings seed{harness};
    // Each fixture gets a fresh meeting id, so no two loop iterations share a folder.
    Uuid meeting = Uuid::random();
    std::vector<AudioChunk> chunks;
};

TEST(Reprocessing, KeepsTheEarlierResultsAsAVersionAndQueuesTheJobsAgain) {
    TranscribedMeeting fixture;
    fixture.installModel();
    const TranscriptDocument before = TranscriptStorage::load(fixture.meeting, fixture.seed.root, fixture.seed.database);
    auto& model = fixture.harness.make();
    // The inference revision must go up by exactly one when jobs are queued again, and stay the
    // same after a refusal.
    const auto revision = model.inference().revision();
    // Vocabulary typed into the details but not saved yet.
    MeetingMetadata details;
    details.transcriptionPhrases = std::vector<std::string>{"Acme"};
    model.drafts().setMetadataDraft(fixture.meeting, details);

    ASSERT_TRUE(fixture.reprocess());

    EXPECT_EQ(model.errorMessage(), std::nullopt);
    EXPECT_FALSE(model.recording().isBusy());
    EXPECT_EQ(model.inference().revision(), revision + 1);
    const auto versions = fixture.versions();
    ASSERT_EQ(versions.size(), 2u);
    // Both files of a version share a leading 36-character id. After it the names differ in one
    // character, where "-" sorts before ".".
    const std::string version = versions[0].substr(0, 36);
    EXPECT_EQ(versions, (std::vector<std::string>{version + "-speech.json", version + ".json"}));
    // The Versions folder is created readable by its owner only.
    EXPECT_EQ(permissionsOf(fixture.seed.folder(fixture.meeting) / "Versions"), 0700u);

    const auto snapshot =
        *TranscriptStorage::readOptional<ProcessingSnapshot>(fixture.seed.folder(fixture.meeting) / "Versions" / (version + ".json"));
    // The version holds the raw segments exactly as they were before, plus the corrected text and
    // the single edit behind it.
    EXPECT_EQ(encodeJson(snapshot.rawSegments()), encodeJson(before.rawSegments));
    EXPECT_EQ(snapshot.correctedSegments().at(0).text, "Guten Morgen, zusammen!");
    EXPECT_EQ(snapshot.edits().correctedText.size(), 1u);
    EXPECT_TRUE(snapshot.diarization());
    EXPECT_TRUE(snapshot.summary());
    // Recorded before meetings kept their own configuration: the version names what was used then.
    EXPECT_EQ(SpeechConfiguration::fromJson(*TranscriptStorage::readOptionalJson(
                  fixture.seed.folder(fixture.meeting) / "Versions" / (version + "-speech.json"))),
              SpeechConfiguration::legacy());
    // The meeting's new configuration is the initial defaults with the draft's phrase added, not
    // the legacy configuration the version records.
    EXPECT_EQ(SpeechConfiguration::forSession(fixture.meeting, fixture.seed.root),
              SpeechConfiguration::initialDefaults().addingMeetingPhrases({"Acme"}));
    // The phrases were saved with the details before they were used.
    EXPECT_EQ(model.libraryState().meeting(fixture.meeting)->metadata->transcriptionPhrases,
              std::vector<std::string>{"Acme"});
    // The draft is cleared once its phrases have been saved with the meeting's details.
    EXPECT_TRUE(model.drafts().metadataDrafts().empty());

    // All four of the meeting's jobs are back to pending, while the database still holds four
    // completed results.
    const int windows = 4;
    EXPECT_EQ(fixture.seed.database.jobStats(fixture.meeting), (std::map<std::string, int>{{"pending", windows}}));
    EXPECT_EQ(fixture.seed.database.completedResults(fixture.meeting).size(), static_cast<std::size_t>(windows));
    ASSERT_FALSE(fixture.events().empty());
    EXPECT_EQ(fixture.events().back().kind(), "reprocessingRequested");
    EXPECT_EQ(fixture.events().back().detail(), std::nullopt);

    // A second run keeps another version pair and appends a second event; the earlier version is
    // not overwritten.
    ASSERT_TRUE(fixture.reprocess());
    EXPECT_EQ(fixture.versions().size(), 4u);
    EXPECT_EQ(fixture.events().size(), 2u);
}

// Without the recogniser's model file, the run is refused only after the version files have been
// written. The configuration, jobs, log and revision stay as they were.
TEST(Reprocessing, WithTheChosenModelMissingOnlyTheVersionFilesAreNew) {
    TranscribedMeeting fixture;
    const SpeechConfiguration previous{SpeechModel::parakeet, "auto", {"Altbegriff"}, 1.5f};
    TranscriptStorage::save(previous, fixture.configurationFile());
    auto& model = fixture.harness.make();
    const auto revision = model.inference().revision();
    const auto jobs = fixture.seed.database.jobStats(fixture.meeting);

    ASSERT_TRUE(fixture.reprocess());

    EXPECT_EQ(model.errorMessage(), std::string(refused) + "Das ausgewählte Transkriptionsmodell fehlt.");
    EXPECT_EQ(fixture.versions().size(), 2u);
    EXPECT_EQ(SpeechConfiguration::forSession(fixture.meeting, fixture.seed.root), previous);
    EXPECT_EQ(fixture.seed.database.jobStats(fixture.meeting), jobs);
    EXPECT_TRUE(fixture.events().empty());
    EXPECT_EQ(model.inference().revision(), revision);
    EXPECT_FALSE(model.recording().isBusy());
}

// Each case prepares one obstacle on a fresh fixture that has the model installed and an earlier
// configuration saved. The version files exist afterwards only in the leased-job case, so that
// check comes after the version is written. In every case the previous configuration is back in
// place.
TEST(Reprocessing, RefusesWhenTheAudioOrTheQueueIsNotReadyAndPutsTheConfigurationBack) {
    const struct {
        const char* situation;
        std::function<void(TranscribedMeeting&)> prepare;
        std::string message;
        bool versionWritten;
    } cases[] = {
        {"a damaged chunk in another meeting",
         [](TranscribedMeeting& fixture) {
             const Uuid other = Uuid::random();
             const auto chunks = fixture.seed.record(other, {AudioSource::microphone}, 10);
             // The chunk is cut to 10 bytes in a different meeting, and the run is still refused,
             // so the audio check is not limited to the meeting being reprocessed.
             std::filesystem::resize_file(fixture.seed.store.chunkDirectory(chunks[0]) / "audio.wav", 10);
         },
         "Gesichertes Audio fehlt oder ist beschädigt.", false},
        {"a worker holds the data folder", {}, "Eine lokale KI-Verarbeitung läuft bereits für diese Bibliothek.", false},
        {"a job of the meeting is still leased",
         [](TranscribedMeeting& fixture) {
             // A chunk after the 70 s of audio is queued with its tail flushed, then claimed with
             // a 600 s lease, so one of the meeting's jobs is held when the run starts.
             const auto late = fixture.seed.commit(fixture.meeting, AudioSource::microphone, 70, 5);
             WorkScheduler::enqueue({late}, fixture.seed.database, true);
             ASSERT_TRUE(fixture.seed.database.claimNext(Date::now(), 600));
         },
         "Ein Auftrag ist noch belegt. Bitte nach Ablauf der Sperre erneut versuchen.", true},
        {"more than 100 phrases",
         [](TranscribedMeeting& fixture) {
             MeetingMetadata details;
             details.transcriptionPhrases.emplace();
             // 101 phrases, one more than the limit of 100 that the message names.
             for (int index = 0; index < 101; ++index) details.transcriptionPhrases->push_back("Begriff " + std::to_string(index));
             fixture.harness.model().drafts().setMetadataDraft(fixture.meeting, details);
         },
         "Bitte Deutsch oder Automatisch, Stärke 1–3 und höchstens 100 Begriffe wählen.", false},
    };
    for (const auto& example : cases) {
        SCOPED_TRACE(example.situation);
        TranscribedMeeting fixture;
        fixture.installModel();
        const SpeechConfiguration previous{SpeechModel::parakeet, "auto", {"Altbegriff"}, 1.5f};
        TranscriptStorage::save(previous, fixture.configurationFile());
        auto& model = fixture.harness.make();
        // The lock is held in an optional declared in the loop body, so it stays taken through the
        // reprocess call and is released when the iteration ends.
        std::optional<WorkerLock> worker;
        if (example.prepare) {
            example.prepare(fixture);
        } else {
            worker.emplace(fixture.seed.root, WorkerLock::Purpose::inference);
        }
        // The job counts are read after the case's preparation, so a queued and leased job is part
        // of the baseline.
        const auto jobs = fixture.seed.database.jobStats(fixture.meeting);

        ASSERT_TRUE(fixture.reprocess());

        EXPECT_EQ(model.errorMessage(), refused + example.message);
        EXPECT_EQ(SpeechConfiguration::forSession(fixture.meeting, fixture.seed.root), previous);
        EXPECT_EQ(fixture.versions().size(), example.versionWritten ? 2u : 0u);
        EXPECT_TRUE(fixture.events().empty());
        EXPECT_FALSE(model.recording().isBusy());
        if (!example.versionWritten) {
            EXPECT_EQ(fixture.seed.database.jobStats(fixture.meeting), jobs);
        }
    }
}

// The run must not use phrases that are not in the file: when the details cannot be stored,
// it stops with the library's error before anything of the meeting changes.
TEST(Reprocessing, DetailsThatCannotBeStoredStopItBeforeAnythingChanges) {
    TranscribedMeeting fixture;
    fixture.installModel();
    const SpeechConfiguration previous{SpeechModel::parakeet, "auto", {"Altbegriff"}, 1.5f};
    TranscriptStorage::save(previous, fixture.configurationFile());
    auto& model = fixture.harness.make();
    const auto jobs = fixture.seed.database.jobStats(fixture.meeting);
    MeetingMetadata details;
    details.transcriptionPhrases = std::vector<std::string>{"Acme"};
    model.drafts().setMetadataDraft(fixture.meeting, details);
    // A folder where the library file goes: the details cannot be written.
    const auto file = fixture.harness.dataFolder() / "library.json";
    std::filesystem::remove(file);
    std::filesystem::create_directories(file / "blockiert");

    ASSERT_TRUE(fixture.reprocess());

    ASSERT_TRUE(model.errorMessage().has_value());
    EXPECT_THAT(*model.errorMessage(), ::testing::StartsWith("Die Datei „"));
    EXPECT_FALSE(model.recording().isBusy());
    EXPECT_TRUE(fixture.versions().empty());
    EXPECT_EQ(SpeechConfiguration::forSession(fixture.meeting, fixture.seed.root), previous);
    EXPECT_EQ(fixture.seed.database.jobStats(fixture.meeting), jobs);
    EXPECT_TRUE(fixture.events().empty());
    // The unsaved phrase stays in the draft, so the details still count as changed after the
    // refusal.
    EXPECT_TRUE(model.drafts().hasDetailChanges(*model.libraryState().meeting(fixture.meeting)));
}

// A meeting with no chunks, and a meeting whose full audio is being built, both come back without
// an error and without a Versions folder.
TEST(Reprocessing, AMeetingWithoutAudioOrABusyModelIsLeftAlone) {
    TranscribedMeeting fixture;
    fixture.installModel();
    const Uuid silent = Uuid::random();
    fixture.seed.store.createSession(consentedSession(silent));
    fixture.seed.enter(SeededMeetings::entryOf(silent, MeetingEntry::failed, {}));
    auto& model = fixture.harness.make();

    ASSERT_TRUE(
        awaitDone(fixture.harness, [&](RecorderViewModel::Done done) { model.audio().reprocessAudio(silent, done); }));
    EXPECT_FALSE(std::filesystem::exists(fixture.seed.folder(silent) / "Versions"));

    bool joined = false;
    // The full-audio build is started first and waited on only after the reprocess call, so the
    // reprocess overlaps it.
    model.audio().showFullAudio(fixture.meeting, [&] { joined = true; });
    ASSERT_TRUE(fixture.reprocess());
    ASSERT_TRUE(fixture.harness.runUntil([&] { return joined; }));
    EXPECT_TRUE(fixture.versions().empty());
    EXPECT_EQ(model.errorMessage(), std::nullopt);
}

}  // namespace
}  // namespace varnelo::test
