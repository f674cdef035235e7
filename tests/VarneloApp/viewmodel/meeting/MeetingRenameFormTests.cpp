/*
 * Checks MeetingRenameForm against a harness whose library holds one completed meeting that still
 * awaits an automatic title. A save trims the text, stores the user's title, ends the wait for an
 * automatic title and writes library.json. A failure keeps the typed text and the stored entry and
 * shows a German reason. Saves answer on the harness's main thread, so the save helper drives that
 * thread until the form's callback has fired.
 */
#include "support/app/RecorderHarness.hpp"

#include "MeetingCore/WorkerLock.hpp"
#include "VarneloApp/viewmodel/meeting/MeetingRenameForm.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

namespace varnelo::test {
namespace {

// Saves and runs the main thread until the library has answered; whether the title is stored.
bool save(MeetingRenameForm& form, RecorderHarness& harness) {
    // Empty means no answer has come yet, which must stay distinct from a false answer.
    std::optional<bool> stored;
    form.save(harness.model(), [&stored](bool answer) { stored = answer; });
    // When the form did not start saving, no callback is awaited and the helper reports that
    // nothing was stored.
    if (!form.isSaving()) return false;
    EXPECT_FALSE(form.canSave()) << "one save at a time";
    // runUntil gives false if the answer never arrives; the && keeps the empty optional from being
    // dereferenced in that case.
    return harness.runUntil([&stored] { return stored.has_value(); }) && *stored;
}

class MeetingRename : public ::testing::Test {
protected:
    void SetUp() override {
        // The library is seeded before make(), so the view model loads it with the meeting already
        // present.
        harness.seedLibrary([&](LibrarySnapshot& library) {
            MeetingEntry waiting(MeetingSession(meeting, "Neues Meeting", "firefox", std::nullopt, true));
            waiting.state = "completed";
            library.meetings.push_back(waiting);
        });
        // The view model is owned by the harness; the fixture keeps only a pointer to it.
        model = &harness.make();
    }
    // Reads the in-memory library and dereferences without a check, so the meeting must still
    // exist there.
    const MeetingEntry& entry() const { return *model->libraryState().meeting(meeting); }
    // Re-reads the file, so tests can tell a change that reached disk from one that stayed in
    // memory.
    LibrarySnapshot onDisk() const { return LibrarySnapshot::read(harness.dataFolder() / "library.json"); }

    const Uuid meeting = Uuid::random();
    RecorderHarness harness;
    RecorderViewModel* model = nullptr;
};

TEST_F(MeetingRename, StoresTheTrimmedTitleAndEndsTheWaitForAnAutomaticTitle) {
    MeetingRenameForm form(entry());
    EXPECT_EQ(form.title(), "Neues Meeting");
    // The seeded meeting starts out waiting for an automatic title.
    EXPECT_TRUE(entry().needsAutomaticTitle());

    // Even the default title, typed by the user, is the user's.
    form.setTitle("  Neues Meeting \n");
    ASSERT_TRUE(save(form, harness));
    EXPECT_EQ(entry().title, "Neues Meeting");
    // After a user save the flag is an explicit false, not empty as it was before.
    EXPECT_EQ(entry().automaticTitlePending, false);
    EXPECT_FALSE(entry().needsAutomaticTitle());
    EXPECT_EQ(onDisk().meeting(meeting)->automaticTitlePending, false);

    // A form copies the entry's title when it is constructed, so a second rename needs a fresh
    // form.
    MeetingRenameForm again(entry());
    again.setTitle("\tKundentermin Nordwerk ");
    ASSERT_TRUE(save(again, harness));
    EXPECT_EQ(onDisk().meeting(meeting)->title, "Kundentermin Nordwerk");
    EXPECT_EQ(again.saveError(), std::nullopt);
}

TEST_F(MeetingRename, ABlankTitleStoresNothingAndShowsNothing) {
    MeetingRenameForm form(entry());
    form.setTitle(" \n\t");
    // Text made only of spaces, a newline and a tab counts as blank.
    EXPECT_FALSE(form.canSave());
    EXPECT_FALSE(save(form, harness));
    EXPECT_EQ(form.saveError(), std::nullopt);
    EXPECT_EQ(entry().title, "Neues Meeting");
    // The flag is still empty, which shows that no save reached the entry.
    EXPECT_EQ(entry().automaticTitlePending, std::nullopt);
}

TEST_F(MeetingRename, AFailedSaveKeepsTheTextShowsWhyAndChangesNothing) {
    MeetingRenameForm form(entry());
    form.setTitle("Planung");
    // A folder where the library file goes: the new file cannot take its place.
    const auto file = harness.dataFolder() / "library.json";
    // The file is replaced by a non-empty folder, so writing a new library file in its place has
    // to fail.
    std::filesystem::remove(file);
    std::filesystem::create_directories(file / "blockiert");
    EXPECT_FALSE(save(form, harness));
    ASSERT_TRUE(form.saveError().has_value());
    // Only the prefix with the path is fixed; the reason after the colon comes from the system.
    EXPECT_TRUE(form.saveError()->starts_with("Die Datei „" + file.string() + "“ konnte nicht gespeichert werden: ")) << *form.saveError();
    EXPECT_EQ(form.title(), "Planung");
    EXPECT_EQ(entry().title, "Neues Meeting");

    // The meeting went away meanwhile: the next failure replaces the message.
    MeetingEntry gone = entry();
    // A copy with a fresh id names no meeting in the library.
    gone.id = Uuid::random();
    MeetingRenameForm other(gone);
    other.setTitle("Planung");
    // The blocking folder is removed, so this save can fail only because the meeting is missing.
    std::filesystem::remove_all(file);
    EXPECT_FALSE(save(other, harness));
    EXPECT_EQ(other.saveError(), "Meeting nicht gefunden.");
}

TEST(MeetingRenameForm, WithoutALibraryTheSheetSaysSo) {
    RecorderHarness harness;
    std::filesystem::create_directories(harness.dataFolder());
    // Another holder of the application lock is in place before make(), so the view model has no
    // library to save into.
    const WorkerLock otherApp(harness.dataFolder(), WorkerLock::Purpose::application);
    RecorderViewModel& model = harness.make();
    MeetingEntry meeting(MeetingSession(Uuid::random(), "Planung", "firefox", std::nullopt, true));
    MeetingRenameForm form(meeting);
    EXPECT_FALSE(save(form, harness));
    EXPECT_EQ(form.saveError(), "Bibliothek nicht verfügbar.");
}

}  // namespace
}  // namespace varnelo::test
