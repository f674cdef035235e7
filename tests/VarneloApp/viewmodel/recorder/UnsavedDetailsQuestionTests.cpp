/*
 * Checks whether the recorder view model's confirmUnsavedNotes lets the app quit when note or
 * metadata drafts differ from the meeting library. Each test builds a ThreeEntries fixture, sets
 * drafts and the scripted dialog answer, then asks. The answer comes back through a callback, so
 * ask() runs the harness until it fires. The last test drives a SlowSyncFileSystem by hand with
 * hold, failNextSync and release to show the answer waits for the library file and stops at the
 * first failed write.
 */
#include "support/app/RecorderHarness.hpp"
#include "support/app/SeededMeetings.hpp"

#include "support/SlowSyncFileSystem.hpp"
#include "support/StoreWithSession.hpp"
#include "MeetingCore/MeetingLibrary.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace varnelo::test {
namespace {

using Answer = RecorderDialogs::UnsavedDetailsAnswer;

// Three meetings, each with a consented session and a library entry whose notes read
// "Gespeichert", which is the stored value every test compares drafts and results against.
struct ThreeEntries {
    // Runs after all members are built, which the member order allows: seed is built from harness
    // and the loop reads meetings, both declared before it.
    ThreeEntries() {
        for (const Uuid& meeting : meetings) {
            seed.store.createSession(consentedSession(meeting));
            MeetingEntry entry(consentedSession(meeting));
            entry.notes = "Gespeichert";
            seed.enter(entry);
        }
        // The harness keeps a pointer to disk; disk is declared first and so destroyed last, which
        // keeps the pointer valid for the harness's whole life.
        harness.libraryFiles = &disk;
    }

    // Asks and returns the answer the view model gave once the library has answered, if it
    // gave one.
    std::optional<bool> ask() {
        std::optional<bool> proceed;
        harness.model().confirmUnsavedNotes([&](bool answer) { proceed = answer; });
        // If the callback has not fired by the time runUntil returns, proceed is still empty and
        // the caller gets nullopt.
        harness.runUntil([&] { return proceed.has_value(); });
        return proceed;
    }
    std::string notesOnDisk(std::size_t index) const {
        // Reads library.json from the data folder, so it shows what reached the file, unlike
        // storedNotes, which reads the view model's library state; the meeting must be in the
        // file, since the lookup result is dereferenced unchecked.
        return LibrarySnapshot::read(harness.dataFolder() / "library.json").meeting(meetings[index])->notes;
    }

    const std::string& storedNotes(std::size_t index) {
        return harness.model().libraryState().meeting(meetings[index])->notes;
    }

    SlowSyncFileSystem disk;
    RecorderHarness harness;
    SeededMeetings seed{harness};
    std::vector<Uuid> meetings{Uuid::random(), Uuid::random(), Uuid::random()};
};

// A draft equal to the stored notes counts as no change, so the answer is true and the question is
// never shown.
TEST(UnsavedDetailsQuestion, QuitsWithoutAskingWhenNothingDiffersFromTheLibrary) {
    ThreeEntries fixture;
    auto& model = fixture.harness.make();
    model.drafts().setNoteDraft(fixture.meetings[0], "Gespeichert");
    EXPECT_EQ(fixture.ask(), true);
    EXPECT_EQ(fixture.harness.dialogs.unsavedDetailsQuestions, 0);
}

TEST(UnsavedDetailsQuestion, SavesInLibraryOrderAndStopsAtTheFirstMeetingThatCannotBeSaved) {
    ThreeEntries fixture;
    auto& model = fixture.harness.make();
    model.drafts().setNoteDraft(fixture.meetings[0], "Erstes");
    MeetingMetadata tooMany;
    // The test relies on a save with 101 participants being refused, which makes meeting 1 the
    // failing one between two valid note drafts.
    tooMany.participants.assign(101, "Gast");
    model.drafts().setMetadataDraft(fixture.meetings[1], tooMany);
    model.drafts().setNoteDraft(fixture.meetings[2], "Drittes");
    fixture.harness.dialogs.unsavedDetailsAnswer = Answer::saveAndQuit;

    EXPECT_EQ(fixture.ask(), false);

    EXPECT_EQ(fixture.harness.dialogs.unsavedDetailsQuestions, 1);
    EXPECT_EQ(fixture.storedNotes(0), "Erstes");
    // Meeting 2 keeps the seeded notes and its draft: saving stopped at meeting 1 and never
    // reached it.
    EXPECT_EQ(fixture.storedNotes(2), "Gespeichert");
    EXPECT_TRUE(model.errorMessage());
    EXPECT_EQ(model.drafts().noteDrafts().count(fixture.meetings[2]), 1u);
}

TEST(UnsavedDetailsQuestion, DiscardingQuitsWithTheDraftsUntouchedAndCancellingStays) {
    ThreeEntries fixture;
    auto& model = fixture.harness.make();
    model.drafts().setNoteDraft(fixture.meetings[1], "Ungespeichert");

    fixture.harness.dialogs.unsavedDetailsAnswer = Answer::discard;
    // Discarding answers true but leaves the draft in place, so the second question still has
    // something to cancel.
    EXPECT_EQ(fixture.ask(), true);
    fixture.harness.dialogs.unsavedDetailsAnswer = Answer::cancel;
    EXPECT_EQ(fixture.ask(), false);

    EXPECT_EQ(fixture.storedNotes(1), "Gespeichert");
    EXPECT_EQ(model.drafts().noteDrafts().at(fixture.meetings[1]), "Ungespeichert");
}

TEST(UnsavedDetailsQuestion, SavingEveryMeetingLetsTheAppQuit) {
    ThreeEntries fixture;
    auto& model = fixture.harness.make();
    model.drafts().setNoteDraft(fixture.meetings[0], "Neu");
    model.drafts().setNoteDraft(fixture.meetings[2], "Auch neu");
    fixture.harness.dialogs.unsavedDetailsAnswer = Answer::saveAndQuit;

    EXPECT_EQ(fixture.ask(), true);
    EXPECT_EQ(fixture.storedNotes(0), "Neu");
    EXPECT_EQ(fixture.storedNotes(2), "Auch neu");
    EXPECT_TRUE(model.drafts().noteDrafts().empty());
}

// The quit waits for the file, never the window: with the disk hanging, the first meeting's
// details are its entry at once and quitting is not allowed before they are in the file. When
// that write fails, the quit stops there with the error, the details are unsaved again and the
// next meeting is not attempted.
TEST(UnsavedDetailsQuestion, SavingAndQuittingGoesOnOnlyOnceTheFileHoldsEveryMeeting) {
    for (const bool writeFails : {false, true}) {
        SCOPED_TRACE(writeFails ? "the first write fails" : "every write succeeds");
        ThreeEntries fixture;
        auto& model = fixture.harness.make();
        model.drafts().setNoteDraft(fixture.meetings[0], "Erstes");
        model.drafts().setNoteDraft(fixture.meetings[1], "Zweites");
        fixture.harness.dialogs.unsavedDetailsAnswer = Answer::saveAndQuit;
        // Holds the disk's syncs until release; with failNextSync added, the first sync fails.
        fixture.disk.hold();
        if (writeFails) fixture.disk.failNextSync();

        std::optional<bool> proceed;
        // Called directly rather than through ask() so the state can be checked while the disk is
        // still held.
        model.confirmUnsavedNotes([&](bool answer) { proceed = answer; });
        EXPECT_FALSE(proceed.has_value());
        EXPECT_EQ(fixture.storedNotes(0), "Erstes");
        EXPECT_EQ(fixture.storedNotes(1), "Gespeichert") << "the next meeting waits for the first one's write";
        // Before release the first meeting's new notes are in memory only; the file still has the
        // old ones.
        EXPECT_EQ(fixture.notesOnDisk(0), "Gespeichert");
        fixture.disk.release();
        ASSERT_TRUE(fixture.harness.runUntil([&] { return proceed.has_value(); }));
        ASSERT_TRUE(fixture.harness.settleWrites());

        EXPECT_EQ(*proceed, !writeFails);
        if (!writeFails) {
            EXPECT_EQ(fixture.notesOnDisk(0), "Erstes");
            EXPECT_EQ(fixture.notesOnDisk(1), "Zweites");
            EXPECT_TRUE(model.drafts().noteDrafts().empty());
            continue;
        }
        ASSERT_TRUE(model.errorMessage().has_value());
        EXPECT_TRUE(model.errorMessage()->starts_with("Die Datei „")) << *model.errorMessage();
        // After the failed write, both in-memory entries are back to the stored notes and both
        // drafts return, listed as unsaved in meeting order.
        EXPECT_EQ(fixture.storedNotes(0), "Gespeichert");
        EXPECT_EQ(fixture.storedNotes(1), "Gespeichert");
        EXPECT_EQ(fixture.notesOnDisk(0), "Gespeichert");
        EXPECT_EQ(fixture.notesOnDisk(1), "Gespeichert");
        EXPECT_EQ(model.drafts().noteDrafts().at(fixture.meetings[0]), "Erstes");
        EXPECT_EQ(model.drafts().noteDrafts().at(fixture.meetings[1]), "Zweites");
        EXPECT_EQ(model.drafts().unsavedMeetings(), (std::vector<Uuid>{fixture.meetings[0], fixture.meetings[1]}));
    }
}

}  // namespace
}  // namespace varnelo::test
