/*
 * Checks the recorder's full-audio operation. It joins a meeting's saved chunks, per track, into
 * one WAV file under the meeting's "Audio" folder and asks the shell to show the files.
 * SeededMeetings writes chunks and library entries before harness.make() builds the model.
 * showFullAudio drives each call through awaitDone. The tests pin down which meetings count as
 * having audio, the size of a joined file, reuse of already joined files, a join that fails on a
 * recording longer than a day, and refusal of a second join while one runs.
 */
#include "support/app/AwaitDone.hpp"
#include "support/app/RecorderHarness.hpp"
#include "support/app/SeededMeetings.hpp"

#include "MeetingCore/AudioRemoval.hpp"
#include "support/FileTree.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <vector>

namespace varnelo::test {
namespace {

using testing::ElementsAre;

// Starts a full-audio join for the meeting and waits through awaitDone for its completion handler.
bool showFullAudio(RecorderHarness& harness, const Uuid& meeting) {
    return awaitDone(harness, [&](RecorderViewModel::Done done) {
        harness.model().audio().showFullAudio(meeting, std::move(done));
    });
}

TEST(FullAudio, AMeetingHasAudioWhileTheLibraryCountsChunksAndNoRemovalMarkerSaysOtherwise) {
    RecorderHarness harness;
    SeededMeetings seed(harness);
    // Four recorded meetings: one counted normally, one whose entry counts no chunks, one with a
    // removal marker in its folder, and one with no library entry at all.
    const Uuid recorded = Uuid::random(), uncounted = Uuid::random(), removed = Uuid::random(),
               unlisted = Uuid::random();
    const auto chunks = seed.record(recorded, {AudioSource::microphone}, 10);
    seed.enter(SeededMeetings::entryOf(recorded, MeetingEntry::completed, chunks));
    seed.record(uncounted, {AudioSource::microphone}, 10);
    seed.enter(SeededMeetings::entryOf(uncounted, MeetingEntry::completed, {}));
    const auto removedChunks = seed.record(removed, {AudioSource::microphone}, 10);
    seed.enter(SeededMeetings::entryOf(removed, MeetingEntry::completed, removedChunks));
    // The marker file alone turns hasAudio false, although the meeting's chunks and count stay.
    std::ofstream(seed.folder(removed) / AudioRemoval::markerName) << R"({"removedAt":"2026-03-01T09:15:00Z"})";
    seed.record(unlisted, {AudioSource::microphone}, 10);

    auto& model = harness.make();
    EXPECT_TRUE(model.audio().hasAudio(recorded));
    EXPECT_FALSE(model.audio().hasAudio(uncounted));
    EXPECT_FALSE(model.audio().hasAudio(removed));
    EXPECT_FALSE(model.audio().hasAudio(unlisted));

    // The long operations leave a meeting without audio alone, without a word.
    for (const Uuid& meeting : {uncounted, removed, unlisted}) {
        // Each call must still complete, yet create no Audio folder, show no files and set no
        // error.
        ASSERT_TRUE(showFullAudio(harness, meeting));
        EXPECT_FALSE(std::filesystem::exists(seed.folder(meeting) / "Audio"));
    }
    EXPECT_TRUE(harness.shell.shownFiles.empty());
    EXPECT_EQ(model.errorMessage(), std::nullopt);
}

TEST(FullAudio, JoinsEachTrackIntoOneFileAndShowsThemSelected) {
    RecorderHarness harness;
    SeededMeetings seed(harness);
    const Uuid meeting = Uuid::random();
    const auto chunks = seed.record(meeting, {AudioSource::microphone, AudioSource::meeting}, 25);
    seed.enter(SeededMeetings::entryOf(meeting, MeetingEntry::completed, chunks));
    auto& model = harness.make();
    // The chunk folders are snapshotted before the join, so the end of the test can prove the join
    // left them untouched.
    const auto chunkFolders = fileTree(seed.folder(meeting));

    ASSERT_TRUE(showFullAudio(harness, meeting));
    const std::vector<std::filesystem::path> files{seed.folder(meeting) / "Audio/microphone.wav",
                                                   seed.folder(meeting) / "Audio/meeting.wav"};
    // Both tracks are shown as one selection, microphone first.
    EXPECT_THAT(harness.shell.shownFiles, ElementsAre(files));
    // 25 seconds of 16 kHz mono 16-bit samples behind a 44-byte header.
    EXPECT_EQ(std::filesystem::file_size(files[0]), 44u + 25 * 16'000 * 2);
    EXPECT_FALSE(model.recording().isBusy());

    // Nothing new: the same files stay and are shown again.
    const auto joined = fileTree(seed.folder(meeting) / "Audio");
    ASSERT_TRUE(showFullAudio(harness, meeting));
    EXPECT_THAT(harness.shell.shownFiles, ElementsAre(files, files));
    EXPECT_EQ(fileTree(seed.folder(meeting) / "Audio"), joined);
    for (const auto& [name, content] : chunkFolders) {
        EXPECT_EQ(fileTree(seed.folder(meeting)).at(name), content) << name;
    }
}

TEST(FullAudio, AJoinThatFailsSaysSoAndTheChunksStay) {
    RecorderHarness harness;
    SeededMeetings seed(harness);
    const Uuid meeting = Uuid::random();
    auto chunks = seed.record(meeting, {AudioSource::microphone}, 10);
    // A chunk committed at 86,400 seconds, a full day after the start, makes the recording too
    // long to join.
    chunks.push_back(seed.commit(meeting, AudioSource::microphone, 86'400, 10));
    seed.enter(SeededMeetings::entryOf(meeting, MeetingEntry::completed, chunks));
    auto& model = harness.make();

    ASSERT_TRUE(showFullAudio(harness, meeting));
    EXPECT_EQ(model.errorMessage(), "Audio konnte nicht zusammengefügt werden: Keine Audioabschnitte oder Aufnahme "
                                    "länger als 24 Stunden.. Originalabschnitte bleiben gespeichert.");
    EXPECT_TRUE(harness.shell.shownFiles.empty());
    EXPECT_FALSE(model.recording().isBusy());
    // A failed join deletes nothing: every chunk directory is still there.
    for (const AudioChunk& chunk : chunks) EXPECT_TRUE(std::filesystem::exists(seed.store.chunkDirectory(chunk)));
}

TEST(FullAudio, ASecondJoinWhileOneRunsIsRefused) {
    RecorderHarness harness;
    SeededMeetings seed(harness);
    const Uuid meeting = Uuid::random();
    const auto chunks = seed.record(meeting, {AudioSource::microphone}, 10);
    seed.enter(SeededMeetings::entryOf(meeting, MeetingEntry::completed, chunks));
    auto& model = harness.make();

    bool first = false;
    // The first join runs with its own handler. The second, started while the first runs,
    // completes without showing anything, so only one selection is shown after both end.
    model.audio().showFullAudio(meeting, [&] { first = true; });
    ASSERT_TRUE(showFullAudio(harness, meeting));
    ASSERT_TRUE(harness.runUntil([&] { return first; }));
    EXPECT_EQ(harness.shell.shownFiles.size(), 1u);
}

}  // namespace
}  // namespace varnelo::test
