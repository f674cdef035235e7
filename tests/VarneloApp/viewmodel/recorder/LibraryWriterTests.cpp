/*
 * Checks that LibraryWriter applies each change to the in-memory library at once but writes it to
 * disk later through the main executor. It also checks that changes queued behind a write go out
 * together, that completions are reported in call order, that a failed sync keeps the change
 * pending, that invalid changes are refused up front, and that destruction waits for held writes.
 * The fixture seeds the data folder directly, then opens a MeetingLibrary over a
 * SlowSyncFileSystem that tests can hold, release or fail. Tests drive the writer by running the
 * ManualExecutor until it stops writing.
 */
#include "VarneloApp/viewmodel/recorder/LibraryWriter.hpp"

#include "MeetingCore/LibrarySnapshot.hpp"
#include "MeetingCore/MeetingError.hpp"
#include "MeetingCore/MeetingSession.hpp"
#include "support/ManualExecutor.hpp"
#include "support/SlowSyncFileSystem.hpp"
#include "support/TempDirectory.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace varnelo::test {
namespace {

using namespace std::chrono_literals;

// A library with one meeting in a temporary data folder, written through a slow disk.
struct WriterFixture {
    // Seeds through a plain MeetingLibrary on the real folder, so the slow disk counts none of
    // these syncs. It returns true only so it can initialize the `seeded` member.
    static bool seed(const std::filesystem::path& root, const Uuid& meeting) {
        MeetingLibrary(root).update([&](LibrarySnapshot& snapshot) {
            snapshot.meetings.emplace_back(MeetingSession(meeting, "Planung", "firefox", std::nullopt, true));
        });
        return true;
    }

    // What the next launch would read.
    std::string storedTitle() const { return MeetingLibrary(temp.path()).snapshot().meeting(meeting)->title; }
    void rename(const std::string& title, Completion written = {}) {
        writer->updateMeeting(meeting, [&](MeetingEntry& entry) { entry.title = title; }, std::move(written));
    }
    // Returns false if the writer still has a pending write after 30 seconds of running the main
    // executor.
    bool settle() {
        return main.runUntil([this] { return !writer->isWriting(); }, 30s);
    }

    // Members initialize in this order, so the meeting is seeded before `library` opens the
    // folder. The writer is destroyed first, while the library, disk and executor it uses still
    // exist.
    TempDirectory temp;
    const Uuid meeting = Uuid::random();
    const bool seeded = seed(temp.path(), meeting);
    SlowSyncFileSystem disk;
    ManualExecutor main;
    MeetingLibrary library{temp.path(), disk};
    std::unique_ptr<LibraryWriter> writer = std::make_unique<LibraryWriter>(library, main);
};

TEST(LibraryWriter, ChangesMadeWhileAWriteRunsAreWrittenTogetherAsTheLatestInOrder) {
    WriterFixture fixture;
    // While the disk is held, the first write stays in its sync, so all later renames queue up
    // behind it.
    fixture.disk.hold();
    const int syncsBefore = fixture.disk.syncCount();
    std::vector<std::string> reports;
    for (int number = 1; number <= 20; ++number) {
        fixture.rename("Planung " + std::to_string(number), [&reports, number](std::exception_ptr error) {
            reports.push_back(std::to_string(number) + (error ? " failed" : ""));
        });
        EXPECT_EQ(fixture.library.snapshot().meeting(fixture.meeting)->title, "Planung " + std::to_string(number))
            << "the snapshot changes at once";
    }
    // Runs every queued task, but nothing completes because the held sync blocks the write.
    fixture.main.runUntilIdle();
    EXPECT_TRUE(reports.empty()) << "nothing is reported before the disk took it";
    EXPECT_EQ(fixture.storedTitle(), "Planung");

    fixture.disk.release();
    ASSERT_TRUE(fixture.settle());
    std::vector<std::string> expected;
    for (int number = 1; number <= 20; ++number) expected.push_back(std::to_string(number));
    // All twenty completions arrive in call order, and none carries an error.
    EXPECT_EQ(reports, expected);
    EXPECT_EQ(fixture.storedTitle(), "Planung 20");
    // The held write and one more for the changes behind it, each syncing its file and folder.
    EXPECT_LE(fixture.disk.syncCount() - syncsBefore, 4);
}

TEST(LibraryWriter, AFailedWriteIsReportedAndTheNextWriteHoldsItsChangeAgain) {
    // How the change of the failed write reaches the file afterwards.
    enum class Then { anotherChange, waitingForTheWriter };
    struct Case {
        const char* name;
        Then then;
    };
    for (const Case& c : {Case{"the next change", Then::anotherChange},
                          Case{"waiting for the writer", Then::waitingForTheWriter}}) {
        SCOPED_TRACE(c.name);
        WriterFixture fixture;
        // Only the first write's sync fails, so any later write can succeed.
        fixture.disk.failNextSync();
        std::optional<std::exception_ptr> report;
        fixture.rename("Planung neu", [&report](std::exception_ptr error) { report = error; });
        ASSERT_TRUE(fixture.main.runUntil([&] { return report.has_value(); }, 30s));
        ASSERT_TRUE(*report);
        EXPECT_EQ(fixture.library.snapshot().meeting(fixture.meeting)->title, "Planung neu") << "kept in memory";
        EXPECT_EQ(fixture.storedTitle(), "Planung") << "the file stays whole";
        // The writer still reports writing after the failure, because the change is in memory but
        // not yet in the file.
        EXPECT_TRUE(fixture.writer->isWriting()) << "the change is not in the file";

        const auto pin = [](LibrarySnapshot& snapshot) { snapshot.meetings.at(0).pinned = true; };
        // In one case a new change is written together with the failed one. In the other case the
        // writer writes the failed change again without being given a new one.
        if (c.then == Then::anotherChange) {
            fixture.writer->update(pin);
            ASSERT_TRUE(fixture.settle());
        } else {
            bool written = false;
            fixture.writer->whenWritten([&written] { written = true; });
            ASSERT_TRUE(fixture.main.runUntil([&] { return written; }, 30s));
        }
        EXPECT_FALSE(fixture.writer->isWriting());
        EXPECT_EQ(fixture.storedTitle(), "Planung neu");
    }
}

TEST(LibraryWriter, ARefusedChangeThrowsAtOnceAndChangesNothing) {
    WriterFixture fixture;
    const LibrarySnapshot before = fixture.library.snapshot();
    const int syncs = fixture.disk.syncCount();
    try {
        // A title of only whitespace makes the rename throw before anything is queued. The
        // snapshot is unchanged and no sync happens.
        fixture.rename(" \n");
        FAIL() << "a blank title is refused";
    } catch (const MeetingError& error) {
        EXPECT_STREQ(error.what(), "Ungültige Bibliotheksdaten.");
    }
    EXPECT_EQ(fixture.library.snapshot(), before);
    EXPECT_FALSE(fixture.writer->isWriting());
    fixture.main.runUntilIdle();
    EXPECT_EQ(fixture.disk.syncCount(), syncs);

    // A meeting the library does not hold: nothing changes, and whoever waits hears so.
    bool reported = false;
    // An unknown meeting changes nothing, yet the completion still runs, with a null error.
    fixture.writer->updateMeeting(Uuid::random(), [](MeetingEntry& entry) { entry.pinned = true; },
                                  [&reported](std::exception_ptr error) { reported = !error; });
    EXPECT_TRUE(fixture.main.runUntil([&] { return reported; }, 30s));
    EXPECT_EQ(fixture.library.snapshot(), before);
}

TEST(LibraryWriter, GoingAwayWaitsForWhatItHolds) {
    WriterFixture fixture;
    fixture.disk.hold();
    fixture.rename("Planung neu");
    fixture.rename("Planung zuletzt");
    // The main thread is about to block in the writer's destructor, so another thread has to
    // release the disk after a short delay. The file then holds the last of the two renames.
    std::thread disk([&fixture] {
        std::this_thread::sleep_for(100ms);
        fixture.disk.release();
    });
    fixture.writer.reset();
    disk.join();
    EXPECT_EQ(fixture.storedTitle(), "Planung zuletzt");
}

}  // namespace
}  // namespace varnelo::test
