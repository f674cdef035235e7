/*
 * Tests that trashing a meeting's audio on request moves its chunk folders and built audio archive
 * into the trash as one entry. It keeps the transcript versions, the summary and the speaker data,
 * and updates the library and job database. MeetingWithAudio seeds a transcribed meeting with an
 * archive, a summary and a Versions folder before the view model is made. A failed removal shows
 * an error built from prefix, cause and suffix, and restores the folder. A meeting without audio,
 * or one the library does not hold, is skipped without a message.
 */
#include "support/app/RecorderHarness.hpp"
#include "support/app/SeededMeetings.hpp"

#include "MeetingCore/AudioArchive.hpp"
#include "MeetingCore/AudioRemoval.hpp"
#include "MeetingCore/MeetingLibrary.hpp"
#include "MeetingCore/SummaryArtifact.hpp"
#include "MeetingCore/TranscriptStorage.hpp"
#include "MeetingCore/WorkerLock.hpp"
#include "support/FileTree.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

namespace varnelo::test {
namespace {

using testing::ElementsAre;
using testing::StartsWith;

// Failure messages put the cause between this prefix and the suffix below.
constexpr const char* prefix = "Audio konnte nicht vollständig in den Papierkorb verschoben werden: ";
constexpr const char* suffix = ". Dateien bitte im Meeting-Ordner prüfen.";

// A transcribed meeting with its full audio files, a summary and a kept version.
struct MeetingWithAudio {
    MeetingWithAudio() {
        chunks = seed.record(meeting, {AudioSource::microphone, AudioSource::meeting}, 25);
        seed.transcribe(meeting, chunks);
        // Builds the meeting's Audio archive next to its chunk folders.
        AudioArchive::build(meeting, chunks, seed.root);
        // A summary file that must survive the removal unchanged.
        TranscriptStorage::save(SummaryArtifact("0", {}, std::nullopt), seed.folder(meeting) / SummaryArtifact::fileName);
        // An empty Versions folder, standing for the kept text versions.
        std::filesystem::create_directories(seed.folder(meeting) / "Versions");
        seed.enter(SeededMeetings::entryOf(meeting, MeetingEntry::completed, chunks));
    }

    std::filesystem::path trashFiles() const { return harness.trash.folder() / "files"; }
    // What the user's trash holds (nothing while it was never used).
    std::vector<std::string> trashed() const {
        return std::filesystem::exists(trashFiles()) ? entryNames(trashFiles()) : std::vector<std::string>{};
    }

    RecorderHarness harness;
    SeededMeetings seed{harness};
    Uuid meeting = Uuid::random();
    std::vector<AudioChunk> chunks;
};

TEST(AudioTrash, MovesEveryAudioItemToTheTrashAndKeepsTheText) {
    MeetingWithAudio fixture;
    auto& model = fixture.harness.make();
    const auto revision = model.inference().revision();
    const auto text = fileTree(fixture.seed.folder(fixture.meeting) / "Versions");
    const auto summary = fileContent(fixture.seed.folder(fixture.meeting) / SummaryArtifact::fileName);
    const auto diarization = fileContent(fixture.seed.folder(fixture.meeting) / "diarization.json");

    // The removal has finished when this call returns; the checks that follow do not run the
    // harness loop.
    model.audio().trashAudioOnly(fixture.meeting);

    EXPECT_EQ(model.errorMessage(), std::nullopt);
    EXPECT_FALSE(model.recording().isBusy());
    const auto folder = fixture.seed.folder(fixture.meeting);
    EXPECT_TRUE(std::filesystem::exists(folder / AudioRemoval::markerName));
    for (const auto& name : entryNames(folder)) {
        // No chunk folder, archive or staging folder with the removal prefix is left in the
        // meeting folder.
        EXPECT_FALSE(name.ends_with(".chunk") || name == "Audio" || name.starts_with(".Audio-entfernen-")) << name;
    }
    const auto trashed = fixture.trashed();
    ASSERT_EQ(trashed.size(), 1u);
    EXPECT_THAT(trashed[0], StartsWith(".Audio-entfernen-"));
    // The single trash entry holds every chunk plus the archive: chunks.size() + 1 items.
    EXPECT_EQ(entryNames(fixture.trashFiles() / trashed[0]).size(), fixture.chunks.size() + 1);
    // The trash info folder holds a matching .trashinfo file for the entry.
    EXPECT_THAT(entryNames(fixture.harness.trash.folder() / "info"), ElementsAre(trashed[0] + ".trashinfo"));

    EXPECT_EQ(model.libraryState().meeting(fixture.meeting)->chunkCount, 0);
    EXPECT_EQ(model.inference().revision(), revision + 1);
    const auto events = MeetingLibrary::events(folder);
    // The fixture logs no events, so the removal's event is the only one.
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].kind(), "audioMovedToTrash");
    EXPECT_EQ(events[0].detail(), "Transkript, Notizen und Versionen erhalten.");
    EXPECT_FALSE(model.audio().hasAudio(fixture.meeting));
    // The job database forgets the meeting's chunks as well.
    EXPECT_EQ(fixture.seed.database.registeredChunkCount(), 0);

    EXPECT_EQ(fileTree(folder / "Versions"), text);
    EXPECT_EQ(fileContent(folder / SummaryArtifact::fileName), summary);
    EXPECT_EQ(fileContent(folder / "diarization.json"), diarization);
}

TEST(AudioTrash, AFailedRemovalSaysSoAndPutsEverythingBack) {
    const struct {
        const char* situation;
        bool trashFails;
        bool workerHoldsTheFolder;
        bool audioMissing;
        std::string message;
    } cases[] = {
        {"the trash fails", true, false, false, "trash: Input/output error"},
        {"a worker holds the data folder", false, true, false,
         "Eine lokale KI-Verarbeitung läuft bereits für diese Bibliothek."},
        {"the library counts chunks the folder does not hold", false, false, true, "Keine Audiodateien vorhanden."},
    };
    for (const auto& example : cases) {
        SCOPED_TRACE(example.situation);
        MeetingWithAudio fixture;
        const auto folder = fixture.seed.folder(fixture.meeting);
        // Deleting the chunk folders and archive leaves a library that still counts chunks the
        // folder does not hold.
        if (example.audioMissing) {
            for (const auto& name : entryNames(folder)) {
                if (name.ends_with(".chunk") || name == "Audio") std::filesystem::remove_all(folder / name);
            }
        }
        auto& model = fixture.harness.make();
        // The trash is set to fail only after the view model is made.
        fixture.harness.trash.failing = example.trashFails;
        std::optional<WorkerLock> worker;
        if (example.workerHoldsTheFolder) worker.emplace(fixture.seed.root, WorkerLock::Purpose::inference);
        const auto before = fileTree(folder);
        const auto library = model.libraryState();

        model.audio().trashAudioOnly(fixture.meeting);

        // Each cause is wrapped in the same prefix and suffix.
        EXPECT_EQ(model.errorMessage(), prefix + example.message + suffix);
        // Whatever was moved is put back, so the folder matches its earlier tree.
        EXPECT_EQ(fileTree(folder), before);
        EXPECT_EQ(model.libraryState(), library);
        EXPECT_FALSE(model.recording().isBusy());
        EXPECT_TRUE(fixture.trashed().empty());
    }
}

TEST(AudioTrash, AMeetingWithoutAudioIsLeftAloneWithoutAWord) {
    MeetingWithAudio fixture;
    auto& model = fixture.harness.make();
    // The first call takes the audio; the tree after it is the baseline.
    model.audio().trashAudioOnly(fixture.meeting);
    const auto folder = fixture.seed.folder(fixture.meeting);
    const auto removed = fileTree(folder);

    // A second removal on the same meeting, and one on an unknown meeting, change nothing and show
    // no error.
    model.audio().trashAudioOnly(fixture.meeting);
    model.audio().trashAudioOnly(Uuid::random());

    EXPECT_EQ(fileTree(folder), removed);
    EXPECT_EQ(model.errorMessage(), std::nullopt);
    // The trash still holds only the entry from the first removal.
    EXPECT_EQ(fixture.trashed().size(), 1u);
}

}  // namespace
}  // namespace varnelo::test
