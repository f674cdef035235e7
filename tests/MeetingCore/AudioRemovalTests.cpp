/*
 * Tests AudioRemoval::moveToTrash. The function moves a meeting's audio items (the chunk files and
 * the Audio folder) into a staging folder and hands that folder to an injected trash operation. It
 * writes the audio-removed.json marker, retires the meeting's pending jobs, and drops its chunk
 * registrations. Each test builds MeetingWithAudio and snapshots the meeting folders and the trash
 * with disk(), then compares the snapshot after a success, after a fault injected at any
 * file-system step, or after a failing trash. The transcript edits, the Versions folder, and
 * session.json must stay in every case.
 */
#include "MeetingCore/AudioRemoval.hpp"
#include "MeetingCore/DurableChunkStore.hpp"
#include "MeetingCore/DurableFiles.hpp"
#include "MeetingCore/MeetingError.hpp"
#include "MeetingCore/MeetingFolder.hpp"

#include "support/Failures.hpp"
#include "support/FaultInjectingFileSystem.hpp"
#include "support/FileTree.hpp"
#include "support/SampleChunks.hpp"
#include "support/StoreWithSession.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <map>
#include <string>
#include <system_error>
#include <vector>

namespace varnelo {
namespace {

using test::fileContent;
using test::fileTree;

// A fixed id, so that the meeting's folder name, used as a key in disk(), is known ahead of time.
const Uuid meeting = *Uuid::parse("E621E1F8-C36C-495A-93FC-0C247A3E6E5F");
const std::string trashError = "Papierkorb nicht erreichbar";

void writeText(const std::filesystem::path& file, const std::string& text) {
    DurableFiles::replaceAtomically(file, bytesOf(text));
}

// A finished meeting with five audio items (four chunks and the full-track folder), its text
// files and one unfinished job, in a data folder with a trash folder beside it.
struct MeetingWithAudio : test::StoreWithSession {
    // Four committed and registered chunks, plus the Audio folder, make the five audio items. The
    // edits file and the Versions folder are the text that must stay, and the queued transcribe
    // job is the one pending job.
    MeetingWithAudio() : StoreWithSession(meeting) {
        for (std::int64_t sequence = 0; sequence < 4; ++sequence) {
            const AudioChunk chunk = test::sampleChunk(meeting, sequence);
            store.commit(chunk, test::samplesOf(chunk));
            database.registerChunk(chunk);
        }
        std::filesystem::create_directory(meetingFolder() / "Audio");
        writeText(meetingFolder() / "Audio" / "microphone.wav", "RIFF");
        writeText(meetingFolder() / "transcript-edits.json", R"({"edits":[]})");
        std::filesystem::create_directory(meetingFolder() / "Versions");
        database.enqueue({"window-1", meeting, "transcribe", "{}"});
        std::filesystem::create_directory(trashFolder);
    }

    std::filesystem::path root() const { return folder.path(); }
    std::filesystem::path meetingFolder() const { return varnelo::meetingFolder(root(), meeting); }

    // Moves into the trash folder, as the desktop's trash does.
    AudioRemoval::TrashOperation trash() const {
        // The operation gets the staging folder's path and moves that folder into trashFolder
        // under its own name.
        return [this](const std::filesystem::path& staged) {
            std::filesystem::rename(staged, trashFolder / staged.filename());
        };
    }

    void remove(const AudioRemoval::TrashOperation& operation, FileSystem& files = FileSystem::real()) {
        AudioRemoval::moveToTrash(meeting, root(), database, operation, files);
    }

    // The meeting folders and the trash (the job database is looked at through its store).
    std::map<std::string, std::string> disk() const {
        // Trash entries get a "Trash/" prefix, so one map covers both places and a single
        // comparison checks everything.
        std::map<std::string, std::string> tree = fileTree(folder / "Meetings");
        for (const auto& [path, content] : fileTree(trashFolder)) tree["Trash/" + path] = content;
        return tree;
    }

    std::vector<std::string> audioItems() const {
        std::vector<std::string> names;
        for (const std::string& name : test::entryNames(meetingFolder())) {
            // An audio item is any ".chunk" entry or the "Audio" folder.
            if (name.ends_with(".chunk") || name == "Audio") names.push_back(name);
        }
        return names;
    }

    // Kept in the same temporary folder; both members are initialised before the constructor body
    // uses them.
    SQLiteJobStore database{folder / "varnelo.sqlite"};
    std::filesystem::path trashFolder = folder / "Trash";
};

// Throws EIO with trashError as its text, the exact message one test expects to see passed
// through.
[[noreturn]] void failTrash(const std::filesystem::path&) {
    throw std::system_error(EIO, std::generic_category(), trashError);
}

}  // namespace

TEST(AudioRemoval, TheAudioGoesToTheTrashWithTheMarkerWrittenAndTheTextKept) {
    MeetingWithAudio meetingData;
    const std::vector<std::string> audio = meetingData.audioItems();
    ASSERT_EQ(audio.size(), 5u);
    // Collects every path under an audio item, keyed by its path relative to the meeting folder,
    // to compare with the staging folder's contents.
    std::map<std::string, std::string> audioTree;
    for (const auto& [path, content] : fileTree(meetingData.meetingFolder())) {
        const std::string first = path.substr(0, path.find('/'));
        if (std::find(audio.begin(), audio.end(), first) != audio.end()) audioTree[path] = content;
    }

    meetingData.remove(meetingData.trash());

    EXPECT_EQ(test::entryNames(meetingData.meetingFolder()),
              (std::vector<std::string>{"Versions", "audio-removed.json", "session.json", "transcript-edits.json"}));
    // The regex checks only the shape of the UTC timestamp, not its value.
    EXPECT_THAT(fileContent(meetingData.meetingFolder() / "audio-removed.json"),
                ::testing::MatchesRegex(R"(\{"removedAt":"20[0-9][0-9]-[01][0-9]-[0-3][0-9]T[0-2][0-9]:[0-5][0-9]:[0-6][0-9]Z"\})"));
    EXPECT_EQ(test::permissionsOf(meetingData.meetingFolder() / "audio-removed.json"), 0600u);

    const std::vector<std::string> trashed = test::entryNames(meetingData.trashFolder);
    ASSERT_EQ(trashed.size(), 1u);
    EXPECT_TRUE(trashed[0].starts_with(".Audio-entfernen-"));
    EXPECT_EQ(fileTree(meetingData.trashFolder / trashed[0]), audioTree) << "every audio item, whole";

    const std::map<std::string, int> jobs = meetingData.database.jobStats(meeting);
    // With no job left pending, jobStats has no "pending" key at all.
    EXPECT_EQ(jobs.count("pending"), 0u) << "the meeting's unfinished jobs are retired";
    EXPECT_EQ(meetingData.database.registeredChunkCount(), 0);

    const auto before = meetingData.disk();
    // The marker is present and no audio remains, so the removal returns without calling the
    // failing trash.
    meetingData.remove(failTrash);
    EXPECT_EQ(meetingData.disk(), before) << "removed before: nothing to do, the trash is not asked";
}

TEST(AudioRemoval, AFolderWithoutAudioIsRefusedAndGetsNoMarker) {
    MeetingWithAudio meetingData;
    for (const std::string& name : meetingData.audioItems()) std::filesystem::remove_all(meetingData.meetingFolder() / name);
    const auto before = fileTree(meetingData.meetingFolder());

    // Without audio items, the removal fails with a storage error before anything is written.
    EXPECT_EQ(test::meetingErrorOf(MeetingError::Kind::storage, [&] { meetingData.remove(meetingData.trash()); }),
              "Keine Audiodateien vorhanden.");
    EXPECT_EQ(fileTree(meetingData.meetingFolder()), before);
}

TEST(AudioRemoval, AFailureAtAnyStepBeforeTheTrashPutsEveryItemBackAndRemovesMarkerAndStagingFolder) {
    std::size_t failedMoves = 0;
    // Fails each file-system step in turn until a run completes without a fault.
    for (std::size_t step = 1;; ++step) {
        SCOPED_TRACE("failing step " + std::to_string(step));
        MeetingWithAudio meetingData;
        const auto before = meetingData.disk();
        test::FaultInjectingFileSystem files(step);

        const std::string outcome =
            test::failureOf<std::exception>([&] { meetingData.remove(meetingData.trash(), files); });

        if (!files.faultInjected()) {
            EXPECT_EQ(outcome, test::noFailure);
            EXPECT_TRUE(meetingData.audioItems().empty());
            break;
        }
        EXPECT_NE(outcome, test::noFailure);
        // Any fault before the trash takes the staging folder undoes everything, including the
        // pending job.
        EXPECT_EQ(meetingData.disk(), before) << "the meeting folder, the trash and the jobs as they were";
        EXPECT_EQ(meetingData.database.jobStats(meeting).at("pending"), 1);
        // Steps are counted from 1, so the failing operation sits at index step - 1; each
        // renameNoReplace that failed is one item's move into the staging folder.
        if (files.operations().at(step - 1) == "renameNoReplace") ++failedMoves;
    }
    EXPECT_EQ(failedMoves, 5u) << "each of the five moves failed once";
}

TEST(AudioRemoval, AFailingTrashRestoresEveryItem) {
    MeetingWithAudio meetingData;
    const auto before = meetingData.disk();

    // The trash's exception reaches the caller with its message unchanged.
    EXPECT_EQ(test::failureOf<std::exception>([&] { meetingData.remove(failTrash); }),
              std::system_error(EIO, std::generic_category(), trashError).what());

    EXPECT_EQ(meetingData.disk(), before);
    EXPECT_EQ(meetingData.database.jobStats(meeting).at("pending"), 1);
}

TEST(AudioRemoval, ATrashThatTookTheStagingFolderAndThenFailedLeavesTheMarker) {
    MeetingWithAudio meetingData;
    // The staging folder really reaches the trash before the error, so nothing can be moved back.
    const AudioRemoval::TrashOperation tookAndFailed = [&](const std::filesystem::path& staged) {
        meetingData.trash()(staged);
        failTrash(staged);
    };

    EXPECT_NE(test::failureOf<std::exception>([&] { meetingData.remove(tookAndFailed); }), test::noFailure);

    // Once the audio has gone, the marker stays even though the call failed.
    EXPECT_TRUE(std::filesystem::exists(meetingData.meetingFolder() / "audio-removed.json"))
        << "the audio has left the meeting folder";
    EXPECT_TRUE(meetingData.audioItems().empty());
}

// An earlier removal that could not move everything back leaves the marker with audio beside
// it (and in its staging folder). A later removal must not call that done: it finishes the
// removal, or fails and keeps what is there.
TEST(AudioRemoval, AMarkerWithLeftoverAudioIsNotTakenForSuccess) {
    MeetingWithAudio meetingData;
    const std::string blocked = meetingData.audioItems().at(1);
    // A file put where item 1 must return blocks its move back, so that item stays in the staging
    // folder while the other four return.
    const AudioRemoval::TrashOperation blockingAndFailing = [&](const std::filesystem::path& staged) {
        writeText(meetingData.meetingFolder() / blocked, "im Weg");
        failTrash(staged);
    };
    EXPECT_NE(test::failureOf<std::exception>([&] { meetingData.remove(blockingAndFailing); }), test::noFailure);
    // The blocker is removed, leaving four audio items beside the marker and one in the old
    // staging folder.
    std::filesystem::remove(meetingData.meetingFolder() / blocked);
    const auto leftOver = meetingData.disk();
    ASSERT_TRUE(leftOver.contains(meeting.text() + "/audio-removed.json"));
    EXPECT_EQ(meetingData.audioItems().size(), 4u) << "four items went back, one stays in the staging folder";

    EXPECT_NE(test::failureOf<std::exception>([&] { meetingData.remove(failTrash); }), test::noFailure)
        << "leftover audio is not reported as removed";
    EXPECT_EQ(meetingData.disk(), leftOver) << "the failed retry put everything back and kept the marker";

    // This retry succeeds and sends the four items, together with the earlier staging folder, to
    // the trash in one new staging folder.
    meetingData.remove(meetingData.trash());

    EXPECT_EQ(test::entryNames(meetingData.meetingFolder()),
              (std::vector<std::string>{"Versions", "audio-removed.json", "session.json", "transcript-edits.json"}));
    const std::vector<std::string> trashed = test::entryNames(meetingData.trashFolder);
    ASSERT_EQ(trashed.size(), 1u);
    EXPECT_EQ(test::entryNames(meetingData.trashFolder / trashed[0]).size(), 5u)
        << "the four items and the earlier staging folder with the fifth";
    EXPECT_EQ(meetingData.database.jobStats(meeting).count("pending"), 0u);
}

}  // namespace varnelo
