/*
 * Tests moving a meeting to the trash through the recorder view model. The meeting's folder goes
 * to the harness trash together with a copy of its library entry, the library file loses the
 * entry, and the job database forgets the meeting's jobs. A failure at any step leaves all of this
 * as it was. A fixture records and transcribes three meetings and writes the library through a
 * SlowSyncFileSystem, so tests can hold, release or fail its syncs. The removal keeps the
 * recording session busy until it ends, and the tests wait for that and for writes to settle.
 */
#include "support/app/AwaitDone.hpp"
#include "support/app/RecorderHarness.hpp"
#include "support/app/SeededMeetings.hpp"

#include "MeetingCore/LibrarySnapshot.hpp"
#include "MeetingCore/MeetingEntry.hpp"
#include "MeetingCore/SQLiteConnection.hpp"
#include "support/FileTree.hpp"
#include "support/SlowSyncFileSystem.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace varnelo::test {
namespace {

using testing::ElementsAre;

// Every removal failure message starts with this text; some cases also check the exact rest of it.
constexpr const char* prefix = "Meeting konnte nicht entfernt werden: ";

// Three transcribed meetings; the one in the middle has notes and details. The library is
// written to `disk`.
struct ThreeMeetings {
    ThreeMeetings() {
        // Set before any test makes the model, so the model's library writes go through disk.
        harness.libraryFiles = &disk;
        for (const Uuid& meeting : {first, middle, last}) {
            const auto chunks = seed.record(meeting, {AudioSource::microphone}, 10);
            seed.transcribe(meeting, chunks);
            MeetingEntry entry = SeededMeetings::entryOf(meeting, MeetingEntry::completed, chunks);
            // Only the middle meeting carries notes and details, so the entry copy found in the
            // trash shows them.
            if (meeting == middle) {
                entry.notes = "Vertraulich";
                entry.metadata = MeetingMetadata{{"Anna"}, {}, std::nullopt};
            }
            seed.enter(entry);
        }
    }

    // Trashed folders land under the trash's files folder, named by the meeting's id text, as the
    // tests below check.
    std::filesystem::path trashFiles() const { return harness.trash.folder() / "files"; }
    std::vector<std::string> trashed() const {
        // An absent files folder means nothing has been trashed yet.
        return std::filesystem::exists(trashFiles()) ? entryNames(trashFiles()) : std::vector<std::string>{};
    }
    std::string libraryFile() const { return fileContent(harness.dataFolder() / "library.json"); }
    // Removes the meeting and runs the main thread until the removal has ended and every write
    // it made has answered.
    bool trash(const Uuid& meeting) {
        harness.model().trashMeeting(meeting);
        // Both steps must succeed: the removal has ended once recording is no longer busy, and
        // only then are the pending library writes settled.
        return harness.runUntil([this] { return !harness.model().recording().isBusy(); }) && harness.settleWrites();
    }

    // Declared before harness, so it is destroyed after the harness that points at it.
    SlowSyncFileSystem disk;
    RecorderHarness harness;
    SeededMeetings seed{harness};
    Uuid first = Uuid::random(), middle = Uuid::random(), last = Uuid::random();
};

TEST(MeetingTrash, MovesTheWholeFolderToTheTrashAndForgetsTheMeeting) {
    ThreeMeetings fixture;
    auto& model = fixture.harness.make();
    // A copy taken before the removal, to compare with the entry written into the trash.
    const MeetingEntry stored = *model.libraryState().meeting(fixture.middle);
    const auto folder = fixture.seed.folder(fixture.middle);
    const auto content = fileTree(folder);
    // A draft with an autosave planned; the removal must drop both.
    model.drafts().setNoteDraft(fixture.middle, "Noch nicht gespeichert");
    // Recorded so the test can check that the removal leaves the inference revision unchanged.
    const auto revision = model.inference().revision();

    ASSERT_TRUE(fixture.trash(fixture.middle));

    EXPECT_EQ(model.errorMessage(), std::nullopt);
    EXPECT_EQ(model.libraryState().meeting(fixture.middle), nullptr);
    EXPECT_EQ(LibrarySnapshot::read(fixture.harness.dataFolder() / "library.json").meetings.size(), 2u);
    EXPECT_FALSE(std::filesystem::exists(folder));
    const auto inTrash = fixture.trashFiles() / fixture.middle.text();
    // Every file of the folder arrives in the trash with the same bytes.
    for (const auto& [name, bytes] : content) EXPECT_EQ(fileTree(inTrash).at(name), bytes) << name;
    // The entry as the library held it, drafts left out, private like every file of ours.
    EXPECT_EQ(MeetingEntry::fromJson(parseJson(fileContent(inTrash / "library-entry.json"))), stored);
    // 0600 grants read and write to the owner only.
    EXPECT_EQ(permissionsOf(inTrash / "library-entry.json"), 0600u);
    // The trash keeps one info file, named after the meeting's id.
    EXPECT_THAT(entryNames(fixture.harness.trash.folder() / "info"), ElementsAre(fixture.middle.text() + ".trashinfo"));

    EXPECT_TRUE(fixture.seed.database.jobStats(fixture.middle).empty());
    EXPECT_EQ(fixture.seed.database.jobStats(fixture.first), (std::map<std::string, int>{{"completed", 1}}));
    // The failure test shows the count stays at 3 when the removal fails; here it drops to 2.
    EXPECT_EQ(fixture.seed.database.registeredChunkCount(), 2);
    EXPECT_TRUE(model.drafts().noteDrafts().empty());
    EXPECT_EQ(model.inference().revision(), revision);
    // The autosave the draft had planned is gone with it.
    fixture.harness.main.advance(RecorderHarness::autosaveDelay);
    EXPECT_EQ(model.errorMessage(), std::nullopt);
}

TEST(MeetingTrash, AFailureLeavesTheMeetingItsFolderAndItsJobsAsTheyWere) {
    // Each case breaks one step of the removal before it runs. A non-empty message is the exact
    // text expected after the prefix.
    const struct {
        const char* situation;
        std::function<void(ThreeMeetings&)> breakIt;
        std::string message;
    } cases[] = {
        {"the library cannot be written",
         [](ThreeMeetings& fixture) {
             // A directory at library.json's path makes writing the library file fail.
             std::filesystem::remove(fixture.harness.dataFolder() / "library.json");
             std::filesystem::create_directories(fixture.harness.dataFolder() / "library.json/in-the-way");
         },
         ""},
        {"the jobs cannot be forgotten",
         [](ThreeMeetings& fixture) {
             // A trigger that aborts every delete on the jobs table makes forgetting the jobs
             // fail.
             SQLiteConnection(fixture.harness.dataFolder() / SQLiteJobStore::fileName, std::chrono::seconds(5))
                 .execute("CREATE TRIGGER locked BEFORE DELETE ON jobs BEGIN SELECT RAISE(ABORT, 'gesperrt'); END");
         },
         ""},
        {"the disk fails the write", [](ThreeMeetings& fixture) { fixture.disk.failNextSync(); }, ""},
        {"the trash fails", [](ThreeMeetings& fixture) { fixture.harness.trash.failing = true; },
         "trash: Input/output error"},
    };
    for (const auto& example : cases) {
        SCOPED_TRACE(example.situation);
        // A fresh fixture for each case, so one broken state never carries over into the next.
        ThreeMeetings fixture;
        auto& model = fixture.harness.make();
        const std::string library = fixture.libraryFile();
        const auto state = model.libraryState();
        const auto folder = fixture.seed.folder(fixture.middle);
        auto content = fileTree(folder);
        const auto jobs = fixture.seed.database.jobStats(std::nullopt);
        // Everything above is captured before breaking, so the checks compare against the
        // untouched meeting.
        example.breakIt(fixture);

        ASSERT_TRUE(fixture.trash(fixture.middle));

        ASSERT_TRUE(model.errorMessage());
        EXPECT_TRUE(model.errorMessage()->starts_with(prefix)) << *model.errorMessage();
        if (!example.message.empty()) {
            EXPECT_EQ(model.errorMessage(), prefix + example.message);
        }
        EXPECT_EQ(model.libraryState(), state);
        // Compared only while library.json is still a regular file, since in the first case a
        // directory sits at that path.
        if (std::filesystem::is_regular_file(fixture.harness.dataFolder() / "library.json")) {
            EXPECT_EQ(fixture.libraryFile(), library);
        }
        // The folder is where it was, holding the entry it would have taken along.
        content["library-entry.json"] = fileContent(folder / "library-entry.json");
        EXPECT_EQ(fileTree(folder), content);
        // Nothing reached the trash.
        EXPECT_TRUE(fixture.trashed().empty());
        EXPECT_EQ(fixture.seed.database.jobStats(std::nullopt), jobs);
        // All three meetings' chunks stay registered.
        EXPECT_EQ(fixture.seed.database.registeredChunkCount(), 3);
    }
}

TEST(MeetingTrash, AMeetingWithoutAFolderStaysInTheLibrary) {
    ThreeMeetings fixture;
    auto& model = fixture.harness.make();
    // Without its folder the meeting cannot go to the trash, so the removal must fail and keep
    // both the entry and the jobs.
    std::filesystem::remove_all(fixture.seed.folder(fixture.middle));

    ASSERT_TRUE(fixture.trash(fixture.middle));

    ASSERT_TRUE(model.errorMessage());
    EXPECT_TRUE(model.errorMessage()->starts_with(prefix));
    EXPECT_NE(model.libraryState().meeting(fixture.middle), nullptr);
    EXPECT_EQ(fixture.seed.database.jobStats(fixture.middle), (std::map<std::string, int>{{"completed", 1}}));
}

// The window never waits for the disk: the meeting is gone from the list at once, its folder in
// the trash; its jobs go only once the file has lost it, and until then no worker starts.
TEST(MeetingTrash, TheMeetingLeavesTheListAtOnceAndItsJobsOnlyOnceTheFileHasLostIt) {
    ThreeMeetings fixture;
    auto& model = fixture.harness.make();
    const std::string library = fixture.libraryFile();
    const std::map<std::string, int> jobs{{"completed", 1}};
    model.drafts().setNoteDraft(fixture.middle, "Noch nicht gespeichert");
    // Holding the disk keeps the library write from completing, so the test can look at the state
    // in between.
    fixture.disk.hold();

    // Called without running the main thread, so the checks below see the state from the same
    // turn.
    model.trashMeeting(fixture.middle);

    EXPECT_EQ(model.libraryState().meeting(fixture.middle), nullptr) << "gone from the list in the same turn";
    EXPECT_FALSE(std::filesystem::exists(fixture.seed.folder(fixture.middle)));
    EXPECT_EQ(fixture.libraryFile(), library) << "the disk took nothing yet";
    EXPECT_EQ(fixture.seed.database.jobStats(fixture.middle), jobs);
    // The removal stays busy until the held library write has gone through.
    EXPECT_TRUE(model.recording().isBusy());
    EXPECT_TRUE(model.inference().maintenanceActive()) << "no worker takes up the meeting's jobs meanwhile";
    fixture.disk.release();
    // Releasing the disk lets the held write complete; the removal then forgets the jobs and ends.
    ASSERT_TRUE(fixture.harness.runUntil([&] { return !model.recording().isBusy(); }));

    EXPECT_EQ(model.errorMessage(), std::nullopt);
    EXPECT_EQ(LibrarySnapshot::read(fixture.harness.dataFolder() / "library.json").meeting(fixture.middle), nullptr);
    EXPECT_TRUE(fixture.seed.database.jobStats(fixture.middle).empty());
    EXPECT_TRUE(model.drafts().noteDrafts().empty());
    EXPECT_FALSE(model.inference().maintenanceActive());
}

TEST(MeetingTrash, NothingIsRemovedWhileALongOperationRuns) {
    ThreeMeetings fixture;
    auto& model = fixture.harness.make();
    bool joined = false;
    // Joining the full audio is a long operation, and the removal requested while it runs is
    // refused.
    model.audio().showFullAudio(fixture.first, [&] { joined = true; });

    model.trashMeeting(fixture.middle);
    ASSERT_TRUE(fixture.harness.runUntil([&] { return joined; }));

    EXPECT_NE(model.libraryState().meeting(fixture.middle), nullptr);
    EXPECT_TRUE(std::filesystem::exists(fixture.seed.folder(fixture.middle)));
    // The refusal sets no error message.
    EXPECT_EQ(model.errorMessage(), std::nullopt);
}

}  // namespace
}  // namespace varnelo::test
