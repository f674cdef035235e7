#include "support/app/RecorderHarness.hpp"
#include "support/app/SeededMeetings.hpp"

#include "support/StoreWithSession.hpp"
#include "MeetingCore/MeetingLibrary.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace varnelo::test {
namespace {

using Answer = RecorderDialogs::UnsavedDetailsAnswer;

struct ThreeEntries {
    ThreeEntries() {
        for (const Uuid& meeting : meetings) {
            seed.store.createSession(consentedSession(meeting));
            MeetingEntry entry(consentedSession(meeting));
            entry.notes = "Gespeichert";
            seed.enter(entry);
        }
    }

    // Asks and returns the answer the view model gave, if it gave one.
    std::optional<bool> ask() {
        std::optional<bool> proceed;
        harness.model().confirmUnsavedNotes([&](bool answer) { proceed = answer; });
        return proceed;
    }

    const std::string& storedNotes(std::size_t index) {
        return harness.model().libraryState().meeting(meetings[index])->notes;
    }

    RecorderHarness harness;
    SeededMeetings seed{harness};
    std::vector<Uuid> meetings{Uuid::random(), Uuid::random(), Uuid::random()};
};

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
    tooMany.participants.assign(101, "Gast");
    model.drafts().setMetadataDraft(fixture.meetings[1], tooMany);
    model.drafts().setNoteDraft(fixture.meetings[2], "Drittes");
    fixture.harness.dialogs.unsavedDetailsAnswer = Answer::saveAndQuit;

    EXPECT_EQ(fixture.ask(), false);

    EXPECT_EQ(fixture.harness.dialogs.unsavedDetailsQuestions, 1);
    EXPECT_EQ(fixture.storedNotes(0), "Erstes");
    EXPECT_EQ(fixture.storedNotes(2), "Gespeichert");
    EXPECT_TRUE(model.errorMessage());
    EXPECT_EQ(model.drafts().noteDrafts().count(fixture.meetings[2]), 1u);
}

TEST(UnsavedDetailsQuestion, DiscardingQuitsWithTheDraftsUntouchedAndCancellingStays) {
    ThreeEntries fixture;
    auto& model = fixture.harness.make();
    model.drafts().setNoteDraft(fixture.meetings[1], "Ungespeichert");

    fixture.harness.dialogs.unsavedDetailsAnswer = Answer::discard;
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

}  // namespace
}  // namespace varnelo::test
