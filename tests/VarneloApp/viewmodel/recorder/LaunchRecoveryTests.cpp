/*
 * Checks the recorder's launch recovery. It scans the data folder after a crash and reconciles
 * library entries with the chunks on disk. It also queues missing transcription windows and builds
 * full audio files, and it reports its findings as a warning without deleting or repairing any
 * file. SeededMeetings builds the damaged state, harness.make() opens the folder, and recover()
 * waits for completion. The tests cover a full crash scene, a second launch that changes nothing,
 * how the warning text is built, running only once per process and never while busy or locked out,
 * and failures that are reported yet still end the run.
 */
#include "support/app/AwaitDone.hpp"
#include "support/app/RecorderHarness.hpp"
#include "support/app/SeededMeetings.hpp"

#include "MeetingCore/MeetingLibrary.hpp"
#include "MeetingCore/WindowPlanner.hpp"
#include "MeetingCore/WorkScheduler.hpp"
#include "MeetingCore/WorkerLock.hpp"
#include "support/FileTree.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

namespace varnelo::test {
namespace {

using testing::ElementsAre;

// Recovery warnings start with this prefix, except the one that reports only audio files that
// could not be built.
constexpr const char* reportPrefix = "Wiederherstellung: ";
// Twenty seconds past a full day. A chunk committed at this offset makes a recording too long to
// join.
constexpr double dayAndMore = 86'400 + 20;

bool recover(RecorderHarness& harness) {
    return awaitDone(harness,
                     [&](RecorderViewModel::Done done) { harness.model().recovery().recover(std::move(done)); });
}

// A partial chunk folder, as a commit cut off by a crash leaves it.
std::filesystem::path leavePartialChunk(const std::filesystem::path& meetingFolder) {
    // A hidden folder named from two ids with a ".partial" suffix, holding a 3-byte audio.wav, as
    // a cut-off commit leaves it.
    const auto partial = meetingFolder / ("." + Uuid::random().text() + "." + Uuid::random().text() + ".partial");
    std::filesystem::create_directories(partial);
    std::ofstream(partial / "audio.wav") << "RIF";
    return partial;
}

void damage(const SeededMeetings& seed, const AudioChunk& chunk) {
    // Truncating the chunk's audio.wav to 100 bytes makes recovery report an integrity problem for
    // it.
    std::filesystem::resize_file(seed.store.chunkDirectory(chunk) / "audio.wav", 100);
}

bool hasFullAudio(const SeededMeetings& seed, const Uuid& meeting) {
    // Only the microphone track is checked, since every meeting seeded here records the
    // microphone.
    return std::filesystem::exists(seed.folder(meeting) / "Audio/microphone.wav");
}

ino_t inodeOf(const std::filesystem::path& file) {
    struct stat status {};
    // Returns 0 when stat fails. Comparing inodes shows whether a file was replaced by a new one,
    // which comparing contents would miss.
    return ::stat(file.c_str(), &status) == 0 ? status.st_ino : 0;
}

// The library as "library.json" holds it.
std::string libraryFile(const RecorderHarness& harness) { return fileContent(harness.dataFolder() / "library.json"); }

TEST(LaunchRecovery, BringsACrashedDataFolderBackAndASecondLaunchChangesNothing) {
    RecorderHarness harness;
    SeededMeetings seed(harness);

    // A sound meeting, transcribed first (the seed works every waiting job).
    const Uuid sound = Uuid::random();
    // 25 seconds on two tracks gives 3 chunks per track, 6 in all.
    const auto soundChunks = seed.record(sound, {AudioSource::microphone, AudioSource::meeting}, 25);
    seed.transcribe(sound, soundChunks);
    seed.enter(SeededMeetings::entryOf(sound, MeetingEntry::completed, soundChunks));

    // Cut off while recording: 75 seconds on both tracks, only the full windows queued, the
    // entry still "recording" without chunks, one chunk's commit never finished, and a worker
    // died holding one of its jobs.
    const Uuid crashed = Uuid::random();
    const auto crashedChunks = seed.record(crashed, {AudioSource::microphone, AudioSource::meeting}, 75);
    // Passing false queues only the full windows, as during a running recording.
    WorkScheduler::enqueue(crashedChunks, seed.database, false);
    // Claims one job with a time 600 seconds in the past. This is the job the dead worker held,
    // and recovery has to put it back to pending.
    ASSERT_TRUE(seed.database.claimNext(Date(Date::now().secondsSinceReferenceDate() - 600), 60));
    // The entry still says recording and counts no chunks, although 16 chunks are on disk.
    seed.enter(SeededMeetings::entryOf(crashed, MeetingEntry::recording, {}));
    const auto partial = leavePartialChunk(seed.folder(crashed));

    // Finished meetings: one with a damaged chunk, one recorded over more than a day.
    const Uuid damaged = Uuid::random();
    const auto damagedChunks = seed.record(damaged, {AudioSource::microphone}, 30);
    seed.enter(SeededMeetings::entryOf(damaged, MeetingEntry::completed, damagedChunks));
    damage(seed, damagedChunks[1]);
    const Uuid overlong = Uuid::random();
    auto overlongChunks = seed.record(overlong, {AudioSource::microphone}, 10);
    overlongChunks.push_back(seed.commit(overlong, AudioSource::microphone, dayAndMore, 10));
    seed.enter(SeededMeetings::entryOf(overlong, MeetingEntry::completed, overlongChunks));

    // The store's own scan gives the problem text the warning has to quote. That text must start
    // with the damaged chunk's id.
    const std::string damagedProblem = seed.store.recover().problems.at(0);
    ASSERT_TRUE(damagedProblem.starts_with(damagedChunks[1].id.text() + ".chunk: ")) << damagedProblem;

    auto& model = harness.make();
    ASSERT_TRUE(recover(harness));

    // The counts come first, then the note that nothing was deleted, then the problem text. The
    // overlong meeting's missing audio file is not mentioned, since findings outweigh it, as the
    // next test's last row shows.
    EXPECT_EQ(model.warning(), std::string(reportPrefix) +
                                   "1 unvollständige Abschnitte; 1 Integritätsprobleme. Dateien wurden nicht gelöscht. " +
                                   damagedProblem);
    EXPECT_EQ(model.errorMessage(), std::nullopt);
    EXPECT_FALSE(model.recording().isBusy());
    // 16 chunks of the crashed meeting, the damaged meeting's 2 intact chunks, the overlong
    // meeting's 2 and the sound meeting's 6. The damaged chunk is left out.
    EXPECT_EQ(model.recovery().recoveredChunks(), 16 + 2 + 2 + 6);

    const MeetingEntry* entry = model.libraryState().meeting(crashed);
    ASSERT_NE(entry, nullptr);
    // A meeting cut off while recording ends up interrupted, with its chunk count and duration
    // rebuilt from the 75 seconds on disk.
    EXPECT_EQ(entry->state, MeetingEntry::interrupted);
    EXPECT_EQ(entry->chunkCount, 16);
    EXPECT_DOUBLE_EQ(entry->duration, 75);
    // Every window is queued, both tracks' short last windows too, and the dead worker's job
    // is back in the queue.
    EXPECT_EQ(seed.database.jobStats(crashed), (std::map<std::string, int>{{"pending", 4}}));

    EXPECT_TRUE(hasFullAudio(seed, crashed));
    EXPECT_TRUE(hasFullAudio(seed, damaged));
    EXPECT_TRUE(hasFullAudio(seed, sound));
    // The overlong meeting gets no full audio file, because its recording spans more than a day.
    EXPECT_FALSE(hasFullAudio(seed, overlong));
    // Nothing is deleted or repaired.
    EXPECT_TRUE(std::filesystem::exists(partial / "audio.wav"));
    EXPECT_EQ(std::filesystem::file_size(seed.store.chunkDirectory(damagedChunks[1]) / "audio.wav"), 100u);

    // Snapshots the folder tree, the library file, a joined track's inode and all job counts, to
    // compare after a second launch.
    const auto meetingsBefore = fileTree(harness.dataFolder() / "Meetings");
    const std::string libraryBefore = libraryFile(harness);
    const ino_t soundTrack = inodeOf(seed.folder(sound) / "Audio/meeting.wav");
    const auto jobsBefore = seed.database.jobStats(std::nullopt);

    const auto warning = model.warning();
    // Releasing the model and making a new one is a second launch on the same data folder.
    harness.release();
    auto& again = harness.make();
    ASSERT_TRUE(recover(harness));

    // The second run finds the same partial and damaged chunks and reports them again. It rewrites
    // nothing: the same tree, library bytes, inode and jobs.
    EXPECT_EQ(again.warning(), warning);
    EXPECT_EQ(fileTree(harness.dataFolder() / "Meetings"), meetingsBefore);
    EXPECT_EQ(libraryFile(harness), libraryBefore);
    EXPECT_EQ(inodeOf(seed.folder(sound) / "Audio/meeting.wav"), soundTrack);
    EXPECT_EQ(seed.database.jobStats(std::nullopt), jobsBefore);
}

TEST(LaunchRecovery, TheWarningNamesWhatWasFoundAndLeftInPlace) {
    // In every findings warning this text follows the integrity problem count.
    const std::string found = " Integritätsprobleme. Dateien wurden nicht gelöscht. ";
    // Each row, in order: no findings give no warning; partial chunks are counted apart from
    // integrity problems; of three damaged chunks only the first two texts are named, joined with
    // " · "; a folder without session.json counts as one problem; overlong meetings alone give an
    // unprefixed message counting 2 of the 3 recorded meetings; and any finding outweighs that
    // message.
    const struct {
        const char* situation;
        int partialChunks;
        int damagedChunks;
        bool unreadableManifest;
        int overlongMeetings;
        // The warning after the prefix, with <1>, <2> standing for the first problem texts.
        std::string expected;
    } cases[] = {
        {"nothing", 0, 0, false, 0, ""},
        {"one partial chunk", 1, 0, false, 0, "1 unvollständige Abschnitte; 0" + found},
        {"three damaged chunks: two named", 2, 3, false, 0, "2 unvollständige Abschnitte; 3" + found + "<1> · <2>"},
        {"a meeting folder without a readable manifest, counted once", 0, 0, true, 0, "0 unvollständige Abschnitte; 1" + found + "<1>"},
        {"recordings longer than a day", 0, 0, false, 2,
         "Vollständige Audiodateien konnten noch nicht erstellt werden. Originalabschnitte bleiben erhalten: "
         "Keine Audioabschnitte oder Aufnahme länger als 24 Stunden. Betroffene Meetings: 2 von 3."},
        {"what was found outweighs the audio files", 1, 0, false, 1, "1 unvollständige Abschnitte; 0" + found},
    };
    for (const auto& example : cases) {
        SCOPED_TRACE(example.situation);
        RecorderHarness harness;
        SeededMeetings seed(harness);
        const Uuid meeting = Uuid::random();
        const auto chunks = seed.record(meeting, {AudioSource::microphone}, 40);
        seed.enter(SeededMeetings::entryOf(meeting, MeetingEntry::completed, chunks));
        // Partial folders and damaged chunks all go into the seeded 40-second meeting. Its four
        // chunks leave room for up to four damaged ones.
        for (int index = 0; index < example.partialChunks; ++index) leavePartialChunk(seed.folder(meeting));
        for (int index = 0; index < example.damagedChunks; ++index) damage(seed, chunks[static_cast<std::size_t>(index)]);
        if (example.unreadableManifest) {
            const Uuid broken = Uuid::random();
            seed.record(broken, {AudioSource::microphone}, 10);
            // Removing session.json leaves a meeting folder whose manifest cannot be read.
            std::filesystem::remove(seed.folder(broken) / "session.json");
        }
        for (int index = 0; index < example.overlongMeetings; ++index) {
            const Uuid overlong = Uuid::random();
            seed.record(overlong, {AudioSource::microphone}, 10);
            // Each overlong meeting gets a chunk more than a day after its start, which keeps its
            // full audio from being built.
            seed.commit(overlong, AudioSource::microphone, dayAndMore, 10);
        }
        // The store's scan gives the texts that replace <1> and <2> in the expected warning.
        const auto problems = seed.store.recover().problems;

        auto& model = harness.make();
        ASSERT_TRUE(recover(harness));

        std::string expected = example.expected;
        if (const auto at = expected.find("<1>"); at != std::string::npos) expected.replace(at, 3, problems.at(0));
        if (const auto at = expected.find("<2>"); at != std::string::npos) expected.replace(at, 3, problems.at(1));
        if (expected.empty()) {
            EXPECT_EQ(model.warning(), std::nullopt);
        } else if (expected.starts_with("Vollständige")) {
            EXPECT_EQ(model.warning(), expected);
        } else {
            EXPECT_EQ(model.warning(), reportPrefix + expected);
        }
        EXPECT_EQ(model.errorMessage(), std::nullopt);
        EXPECT_FALSE(model.recording().isBusy());
    }
}

TEST(LaunchRecovery, RunsOncePerProcessAndNotWhileBusyOrWithoutStorage) {
    RecorderHarness harness;
    SeededMeetings seed(harness);
    const Uuid meeting = Uuid::random();
    const auto chunks = seed.record(meeting, {AudioSource::microphone}, 20);
    seed.enter(SeededMeetings::entryOf(meeting, MeetingEntry::completed, chunks));
    auto& model = harness.make();

    // While a long operation runs, recovery does nothing and can still run later.
    bool joined = false;
    // Starting a join first makes the model busy, so the recovery call below completes without
    // doing any work.
    model.audio().showFullAudio(meeting, [&] { joined = true; });
    ASSERT_TRUE(model.recording().isBusy());
    ASSERT_TRUE(recover(harness));
    ASSERT_TRUE(harness.runUntil([&] { return joined; }));
    // No job was queued, which shows the skipped call did nothing.
    EXPECT_TRUE(seed.database.jobStats(meeting).empty());

    // Once the join has ended, recovery runs and queues the single window of the 20-second
    // meeting.
    ASSERT_TRUE(recover(harness));
    EXPECT_EQ(seed.database.jobStats(meeting), (std::map<std::string, int>{{"pending", 1}}));

    // A second call in the same process leaves a new crash alone.
    const Uuid later = Uuid::random();
    seed.record(later, {AudioSource::microphone}, 20);
    // The earlier run was this process's one recovery, so this call ignores the newly recorded
    // meeting: no entry and no jobs.
    ASSERT_TRUE(recover(harness));
    EXPECT_EQ(model.libraryState().meeting(later), nullptr);
    EXPECT_TRUE(seed.database.jobStats(later).empty());
}

TEST(LaunchRecovery, DoesNothingWithoutTheChunkStoreAndTheJobDatabase) {
    RecorderHarness harness;
    std::filesystem::create_directories(harness.dataFolder());
    // Another application lock on the data folder leaves the model without a chunk store and job
    // database. Recovery then completes without creating a Meetings folder.
    const WorkerLock otherApp(harness.dataFolder(), WorkerLock::Purpose::application);
    auto& model = harness.make();
    ASSERT_TRUE(recover(harness));
    EXPECT_FALSE(model.recording().isBusy());
    EXPECT_FALSE(std::filesystem::exists(harness.dataFolder() / "Meetings"));
}

TEST(LaunchRecovery, AFailureIsReportedAndStillEndsTheRecovery) {
    const struct {
        const char* situation;
        // Breaks the data folder after the view model opened it.
        std::function<void(SeededMeetings&, const std::vector<AudioChunk>&)> breakFolder;
        // Whether the entry was already set to interrupted before the failure. Only the job
        // conflict case fails after that step.
        bool reconciled;
    } cases[] = {
        {"the meetings folder cannot be listed",
         [](SeededMeetings& seed, const std::vector<AudioChunk>&) {
             // Moving Meetings aside and putting a file in its place makes listing the meetings
             // fail.
             std::filesystem::rename(seed.root / "Meetings", seed.root / "Meetings.saved");
             std::ofstream(seed.root / "Meetings") << "no folder";
         },
         false},
        {"the library cannot be written",
         [](SeededMeetings& seed, const std::vector<AudioChunk>&) {
             std::filesystem::remove(seed.root / "library.json");
             // A directory with a child at the library's path keeps the library file from being
             // written.
             std::filesystem::create_directories(seed.root / "library.json/in-the-way");
         },
         false},
        {"a window's job exists with other content",
         [](SeededMeetings& seed, const std::vector<AudioChunk>& chunks) {
             // Passing true plans the short last window too, the window recovery queues for a
             // 20-second recording. The item keeps that window's id but gets an empty JSON
             // payload.
             const auto window = WindowPlanner::plan(chunks, WorkScheduler::windowSeconds, true).at(0);
             WorkItem item = WorkScheduler::workItem(window);
             item.payloadJSON = "{}";
             seed.database.enqueue(item);
         },
         true},
    };
    for (const auto& example : cases) {
        SCOPED_TRACE(example.situation);
        RecorderHarness harness;
        SeededMeetings seed(harness);
        const Uuid meeting = Uuid::random();
        const auto chunks = seed.record(meeting, {AudioSource::microphone}, 20);
        // The entry stays in recording state with no chunks, so recovery has something to
        // reconcile.
        seed.enter(SeededMeetings::entryOf(meeting, MeetingEntry::recording, {}));
        auto& model = harness.make();
        example.breakFolder(seed, chunks);
        const auto jobsBefore = seed.database.jobStats(meeting);

        ASSERT_TRUE(recover(harness));

        // The error must start with the fixed failure prefix, followed by the cause.
        ASSERT_TRUE(model.errorMessage());
        EXPECT_TRUE(model.errorMessage()->starts_with("Wiederherstellung fehlgeschlagen: ")) << *model.errorMessage();
        EXPECT_FALSE(model.recording().isBusy());
        EXPECT_EQ(model.libraryState().meeting(meeting)->state,
                  example.reconciled ? MeetingEntry::interrupted : MeetingEntry::recording);
        // After a failure the job counts are as before and no full audio has been built.
        EXPECT_EQ(seed.database.jobStats(meeting), jobsBefore);
        EXPECT_FALSE(hasFullAudio(seed, meeting));
    }
}

}  // namespace
}  // namespace varnelo::test
