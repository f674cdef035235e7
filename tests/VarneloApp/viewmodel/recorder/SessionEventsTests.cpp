/*
 * Tests how the view model records the active meeting's events and state. Events are appended to
 * events.json in the meeting's folder through the library's writer, and state words are written
 * into the meeting's library entry in library.json. The fixture seeds a chunk-store session and a
 * library entry in the recording state, then marks that meeting active through the probe. The
 * probe's event call lets write failures throw, while logEvent and recordState turn them into
 * warnings. The cases cover no active meeting, a damaged or blocked file, and a view model without
 * a store or library.
 */
#include "support/app/RecorderHarness.hpp"
#include "support/app/RecorderViewModelProbe.hpp"

#include "MeetingCore/JsonCodingError.hpp"
#include "support/FileTree.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>

namespace varnelo::test {
namespace {

using Probe = RecorderViewModelProbe;

// A data folder with one meeting being recorded: its folder in the chunk store and its entry
// in the library, and the view model treating it as the active recording.
class SessionEvents : public ::testing::Test {
protected:
    // The session folder and the library entry exist before the view model is made, so it loads
    // them; the active session is set only afterwards.
    void SetUp() override {
        DurableChunkStore(harness.dataFolder() / "Meetings").createSession(session);
        harness.seedLibrary([&](LibrarySnapshot& library) {
            MeetingEntry entry(session);
            entry.state = "recording";
            library.meetings.push_back(entry);
        });
        model = &harness.make();
        Probe::setActiveSession(*model, session.id);
    }

    std::filesystem::path folder() const { return harness.dataFolder() / "Meetings" / session.id.text(); }
    // The log once the appends handed to the library's writer are done.
    std::vector<SessionEvent> log() {
        // Appends finish on the writer, so the log is read only once the writer is idle.
        EXPECT_TRUE(harness.runUntil([this] { return Probe::writerIdle(*model); }));
        return MeetingLibrary::events(folder());
    }
    bool warned() {
        // The condition waits for both the writer to go idle and the warning to appear.
        return harness.runUntil([this] { return Probe::writerIdle(*model) && model->warning().has_value(); });
    }
    LibrarySnapshot onDisk() const { return LibrarySnapshot::read(harness.dataFolder() / "library.json"); }
    bool libraryWritten() {
        return harness.runUntil([this] { return !model->isWritingLibrary(); });
    }
    // The inode number tells a library file that was written anew apart from one left alone. If
    // stat fails, the zeroed struct gives 0.
    ino_t libraryFileIdentity() const {
        struct stat info {};
        ::stat((harness.dataFolder() / "library.json").c_str(), &info);
        return info.st_ino;
    }

    const MeetingSession session{Uuid::random(), "Wochenrunde", "firefox", std::nullopt, true};
    RecorderHarness harness;
    RecorderViewModel* model = nullptr;
};

TEST_F(SessionEvents, EventsAreAppendedToTheMeetingsLogInOrderEachWithItsOwnId) {
    const Date before = Date::now();
    Probe::event(*model, SessionEventKind::starting, std::nullopt);
    Probe::logEvent(*model, SessionEventKind::stopFailed, "Das System hat das Beenden nicht bestätigt.");

    const auto events = log();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].kind(), "starting");
    EXPECT_EQ(events[0].detail(), std::nullopt);
    EXPECT_EQ(events[1].kind(), "stopFailed");
    EXPECT_EQ(events[1].detail(), "Das System hat das Beenden nicht bestätigt.");
    // Each event gets its own id. The dates rise within the test's time span, and the log file is
    // readable and writable by its owner only.
    EXPECT_NE(events[0].id(), events[1].id());
    EXPECT_LE(before, events[0].date());
    EXPECT_LE(events[0].date(), events[1].date());
    EXPECT_LE(events[1].date(), Date::now());
    EXPECT_EQ(permissionsOf(folder() / "events.json"), 0600u);
    EXPECT_EQ(model->warning(), std::nullopt);
}

TEST_F(SessionEvents, EveryKindIsStoredByItsExactWord) {
    const std::vector<std::string_view> kinds{
        SessionEventKind::starting,  SessionEventKind::started,     SessionEventKind::startFailed,
        SessionEventKind::warning,   SessionEventKind::interrupted, SessionEventKind::paused,
        SessionEventKind::resumed,   SessionEventKind::muted,       SessionEventKind::unmuted,
        SessionEventKind::stopped,   SessionEventKind::stopFailed,  SessionEventKind::reprocessingRequested,
        SessionEventKind::audioMovedToTrash, SessionEventKind::audioAutomaticallyMovedToTrash,
    };
    for (const auto kind : kinds) Probe::event(*model, kind, std::nullopt);
    std::vector<std::string> stored;
    for (const auto& event : log()) stored.push_back(event.kind());
    // The retention sweep reads these words back from the file.
    EXPECT_EQ(stored, (std::vector<std::string>{"starting", "started", "startFailed", "warning", "interrupted",
                                                 "paused", "resumed", "muted", "unmuted", "stopped", "stopFailed",
                                                 "reprocessingRequested", "audioMovedToTrash",
                                                 "audioAutomaticallyMovedToTrash"}));
}

// With no active meeting, none of the three calls writes anything: no log file appears, the
// library keeps its inode, and no warning is raised.
TEST_F(SessionEvents, WithoutAMeetingBeingRecordedNothingIsWrittenAndNothingFails) {
    Probe::setActiveSession(*model, std::nullopt);
    const ino_t library = libraryFileIdentity();
    EXPECT_NO_THROW(Probe::event(*model, SessionEventKind::starting, std::nullopt));
    Probe::logEvent(*model, SessionEventKind::warning, "x");
    Probe::recordState(*model, "failed");

    EXPECT_FALSE(std::filesystem::exists(folder() / "events.json"));
    EXPECT_EQ(libraryFileIdentity(), library);
    EXPECT_EQ(model->warning(), std::nullopt);
}

TEST_F(SessionEvents, ALogThatCannotBeWrittenFailsTheEventAndBecomesAWarningForALoggedOne) {
    // A damaged log is left as it is for the user to look at.
    std::ofstream(folder() / "events.json") << "[kaputt";
    // A log that cannot be parsed makes the event call throw the JSON decoding error. The logged
    // variant turns the same failure into a warning, and the damaged content is left untouched.
    EXPECT_THROW(Probe::event(*model, SessionEventKind::starting, std::nullopt), JsonCodingError);
    Probe::logEvent(*model, SessionEventKind::paused, std::nullopt);
    ASSERT_TRUE(warned());
    EXPECT_TRUE(model->warning()->starts_with("Ereignis konnte nicht gespeichert werden: ")) << *model->warning();
    EXPECT_EQ(fileContent(folder() / "events.json"), "[kaputt");

    // A log whose place is taken by a folder.
    std::filesystem::remove(folder() / "events.json");
    std::filesystem::create_directories(folder() / "events.json/x");
    // The warning is cleared first, so warned() waits for the second failure rather than returning
    // on the first warning.
    model->clearWarning();
    Probe::logEvent(*model, SessionEventKind::resumed, std::nullopt);
    ASSERT_TRUE(warned());
    EXPECT_TRUE(model->warning()->starts_with("Ereignis konnte nicht gespeichert werden: ")) << *model->warning();
}

TEST_F(SessionEvents, TheStateWordLandsInTheLibraryEntryOfTheMeetingBeingRecorded) {
    int libraryChanges = 0;
    // The subscription counts library notifications. One state change must give exactly one.
    const auto subscription = model->observe(RecorderChange::library, [&] { ++libraryChanges; });
    // The new state is visible in memory before the write finishes; the file is checked only after
    // the writer is done.
    Probe::recordState(*model, MeetingEntry::paused);
    EXPECT_EQ(model->libraryState().meeting(session.id)->state, "paused");
    ASSERT_TRUE(libraryWritten());
    EXPECT_EQ(onDisk().meeting(session.id)->state, "paused");
    EXPECT_EQ(libraryChanges, 1);

    // A meeting the library does not hold: the library is written unchanged.
    const LibrarySnapshot before = model->libraryState();
    const ino_t file = libraryFileIdentity();
    // A meeting the library does not hold still triggers a write, so the file gets a new inode
    // while its content stays the same.
    Probe::setActiveSession(*model, Uuid::random());
    Probe::recordState(*model, MeetingEntry::completed);
    ASSERT_TRUE(libraryWritten());
    EXPECT_NE(libraryFileIdentity(), file);
    EXPECT_EQ(onDisk(), before);
    EXPECT_EQ(model->libraryState(), before);
    EXPECT_EQ(model->warning(), std::nullopt);
}

// The state is shown at once and written behind the main thread's back; when the write fails,
// the warning says why, the file's place is left as it was, and the state stays accepted for
// the next write.
TEST_F(SessionEvents, AStateThatCannotBeStoredBecomesAWarningAndTheFileStaysAsItWas) {
    const auto file = harness.dataFolder() / "library.json";
    std::filesystem::remove(file);
    std::filesystem::create_directories(file / "blockiert");

    // The state is accepted in memory even though the file write fails. Writing stays pending, and
    // the folder blocking the file's path is left in place.
    Probe::recordState(*model, MeetingEntry::completed);
    EXPECT_EQ(model->libraryState().meeting(session.id)->state, "completed");
    ASSERT_TRUE(harness.runUntil([this] { return model->warning().has_value(); }));
    EXPECT_TRUE(model->warning()->starts_with("Die Datei „" + file.string() + "“ konnte nicht gespeichert werden: ")) << *model->warning();
    EXPECT_TRUE(std::filesystem::is_directory(file / "blockiert"));
    EXPECT_TRUE(model->isWritingLibrary()) << "the state is not in the file yet";

    std::filesystem::remove_all(file);
    // Once the blocking folder is removed, recording the same state again gets the pending state
    // into the file.
    Probe::recordState(*model, MeetingEntry::completed);
    ASSERT_TRUE(libraryWritten());
    EXPECT_EQ(onDisk().meeting(session.id)->state, "completed");
}

TEST(SessionEventsWithoutStorage, WithoutAChunkStoreNothingIsLoggedAndWithoutALibraryTheStateWarns) {
    RecorderHarness owner;
    owner.make();
    RecorderHarness second;
    // The second view model opens a data folder another view model already uses, and gets no chunk
    // store.
    auto& model = second.make(owner.dataFolder());
    ASSERT_EQ(model.store(), nullptr);
    Probe::setActiveSession(model, Uuid::random());

    // Without a store, events are skipped without throwing or warning, but a state change warns at
    // once that the library is not available.
    EXPECT_NO_THROW(Probe::event(model, SessionEventKind::started, std::nullopt));
    Probe::logEvent(model, SessionEventKind::started, std::nullopt);
    EXPECT_EQ(model.warning(), std::nullopt);
    Probe::recordState(model, MeetingEntry::recording);
    EXPECT_EQ(model.warning(), "Bibliothek nicht verfügbar.");
}

}  // namespace
}  // namespace varnelo::test
