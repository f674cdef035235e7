/*
 * Tests the meeting detail pane over a seeded library. Notes and details are saved automatically
 * 60 seconds after the first unsaved change, or at once by hand. A save never waits for a held
 * disk, and a failed write brings back the unsaved state along with an error. Drafts and the
 * shared tab survive closing the pane, the active tab decides what is exported, and the
 * confirmation questions change nothing unless answered yes. The fixture drives time through the
 * harness's main queue and waits for library writes through `written`.
 */
#include "VarneloApp/viewmodel/meeting/MeetingDetail.hpp"

#include "support/app/RecorderHarness.hpp"
#include "support/app/ScriptedMeetingQuestions.hpp"
#include "support/app/SeededMeetings.hpp"

#include "MeetingCore/SpeechConfiguration.hpp"
#include "support/FileTree.hpp"
#include "support/SlowSyncFileSystem.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace varnelo::test {
namespace {

using namespace std::chrono_literals;

// The status text while a change is not yet on disk.
constexpr const char* pending = MeetingDetail::pendingSave;

// Two finished meetings with audio in a library with one project, a pane over the first, and
// the workspace's tab it shares with every pane.
class MeetingDetailPane : public ::testing::Test {
protected:
    // "weekly" has microphone and meeting audio and the notes "Agenda", "review" has only meeting
    // audio, and the library file sits behind `disk`, so tests can hold its syncs or make them
    // fail.
    void SetUp() override {
        const auto recorded = seed.record(weekly, {AudioSource::microphone, AudioSource::meeting}, 20);
        MeetingEntry entry = SeededMeetings::entryOf(weekly, MeetingEntry::completed, recorded);
        entry.notes = "Agenda";
        seed.enter(entry);
        seed.enter(SeededMeetings::entryOf(review, MeetingEntry::completed, seed.record(review, {AudioSource::meeting}, 10)));
        harness.seedLibrary([&](LibrarySnapshot& library) { library.projects.push_back(project); });
        harness.libraryFiles = &disk;
        model = &harness.make();
        pane = open(weekly);
    }

    // The pane reads and writes the tab through the fixture's `tab`, so every pane opened here
    // shares one tab.
    std::shared_ptr<MeetingDetail> open(const Uuid& id) {
        auto made = MeetingDetail::make(*model, *model->libraryState().meeting(id),
                                             {[this] { return tab; }, [this](const std::string& chosen) { tab = chosen; }},
                                             questions);
        made->appear();
        return made;
    }
    const MeetingEntry& stored(const Uuid& id) const { return *model->libraryState().meeting(id); }
    // Every library change the view model accepted is in the file.
    bool written() { return harness.runUntil([this] { return !model->isWritingLibrary(); }); }
    LibrarySnapshot onDisk() const { return LibrarySnapshot::read(harness.dataFolder() / "library.json"); }
    std::map<std::string, std::string> dataFolder() const { return fileTree(harness.dataFolder() / "Meetings"); }

    SlowSyncFileSystem disk;
    RecorderHarness harness;
    SeededMeetings seed{harness};
    ScriptedMeetingQuestions questions;
    Uuid weekly = Uuid::random();
    Uuid review = Uuid::random();
    MeetingProject project{Uuid::random(), "Kunden"};
    std::string tab = "Notizen";
    RecorderViewModel* model = nullptr;
    std::shared_ptr<MeetingDetail> pane;
};

TEST_F(MeetingDetailPane, NotesAreSavedOnceAtTheLatestOneDelayAfterTheFirstChange) {
    EXPECT_EQ(pane->draft(), "Agenda");
    EXPECT_EQ(pane->saveStatusText(), "");
    EXPECT_FALSE(pane->canSave());

    pane->setDraft("Agenda\n- Budget");
    EXPECT_EQ(pane->saveStatusText(), pending);
    EXPECT_TRUE(pane->canSave());
    // Typing on does not postpone the save.
    harness.main.advance(40s);
    pane->setDraft("Agenda\n- Budget\n- Termine");
    harness.main.advance(19s);
    EXPECT_EQ(onDisk().meeting(weekly)->notes, "Agenda");
    harness.main.advance(1s);
    ASSERT_TRUE(written());

    EXPECT_EQ(onDisk().meeting(weekly)->notes, "Agenda\n- Budget\n- Termine");
    EXPECT_EQ(pane->saveStatusText(), MeetingDetail::savedAutomatically);
    EXPECT_FALSE(pane->canSave());
    const auto saved = fileContent(harness.dataFolder() / "library.json");
    // With nothing pending, ten more minutes write nothing; the file is compared byte for byte.
    harness.main.advance(10min);
    EXPECT_EQ(fileContent(harness.dataFolder() / "library.json"), saved);

    // The next edit starts a new period; typing the stored text back cancels it.
    pane->setDraft("Agenda\n- Budget");
    EXPECT_EQ(pane->saveStatusText(), pending);
    pane->setDraft("Agenda\n- Budget\n- Termine");
    // Back at the stored text, the status clears and the pending save is dropped, so the file is
    // the same two minutes later.
    EXPECT_EQ(pane->saveStatusText(), "");
    harness.main.advance(2min);
    EXPECT_EQ(fileContent(harness.dataFolder() / "library.json"), saved);
}

TEST_F(MeetingDetailPane, SavingByHandStoresAtOnceUntilTheNextEdit) {
    // An empty draft is still a change from "Agenda" and is saved as empty notes.
    pane->setDraft("");
    pane->save();
    ASSERT_TRUE(written());

    EXPECT_EQ(onDisk().meeting(weekly)->notes, "");
    EXPECT_EQ(pane->saveStatusText(), MeetingDetail::savedByUser);
    EXPECT_FALSE(pane->canSave());
    // A successful save leaves the model with no draft for the meeting.
    EXPECT_TRUE(model->drafts().noteDrafts().empty());
    pane->setDraft("Neu");
    EXPECT_EQ(pane->saveStatusText(), pending);
    pane->setDraft("");
    EXPECT_EQ(pane->saveStatusText(), "");
    // Nothing pending: no autosave follows.
    harness.main.advance(2min);
    EXPECT_TRUE(model->drafts().automaticallySavedMeetings().empty());
}

TEST_F(MeetingDetailPane, DetailsEditedAloneAreSavedLikeNotes) {
    MeetingMetadata details = pane->metadata();
    details.participants.push_back("Anna");
    pane->setMetadata(details);
    EXPECT_EQ(pane->saveStatusText(), pending);
    EXPECT_TRUE(pane->canSave());
    harness.main.advance(60s);
    ASSERT_TRUE(written());
    EXPECT_EQ(onDisk().meeting(weekly)->metadata->participants, std::vector<std::string>{"Anna"});
    EXPECT_EQ(pane->saveStatusText(), MeetingDetail::savedAutomatically);
}

TEST_F(MeetingDetailPane, AFailedSaveKeepsTheTextAndSaysWhy) {
    const auto file = harness.dataFolder() / "library.json";
    pane->setDraft("Nicht verlieren");
    // A folder where the library file goes: the library cannot be written.
    std::filesystem::rename(file, harness.temp / "library.json");
    std::filesystem::create_directories(file / "blockiert");

    pane->save();
    ASSERT_TRUE(harness.runUntil([this] { return model->errorMessage().has_value(); }));
    EXPECT_EQ(pane->draft(), "Nicht verlieren");
    EXPECT_EQ(model->drafts().noteDrafts().at(weekly), "Nicht verlieren");
    EXPECT_EQ(pane->saveStatusText(), pending);
    EXPECT_TRUE(pane->canSave());
    EXPECT_FALSE(model->errorMessage()->empty());
    model->clearErrorMessage();
    // After the error is cleared, the autosave 60 seconds later tries again and fails again, and
    // the draft stays pending.
    harness.main.advance(60s);
    EXPECT_TRUE(harness.runUntil([this] { return model->errorMessage().has_value(); }));
    EXPECT_EQ(pane->saveStatusText(), pending);

    // With the file back in place, a save by hand succeeds with the kept text.
    std::filesystem::remove_all(file);
    std::filesystem::rename(harness.temp / "library.json", file);
    pane->save();
    ASSERT_TRUE(written());
    EXPECT_EQ(onDisk().meeting(weekly)->notes, "Nicht verlieren");
    EXPECT_EQ(pane->saveStatusText(), MeetingDetail::savedByUser);
}

// The disk hangs when the autosave comes or the user saves: the notes are the entry's at once
// and reach the file once the disk is back, and only then is the save said to be done; a save
// by hand takes no second click meanwhile. When that write fails, the notes are unsaved again,
// as after a save that failed at once, the error says why and the file keeps what it held.
TEST_F(MeetingDetailPane, SavingNeverWaitsForAHangingDisk) {
    const struct {
        const char* situation;
        bool byHand;
        bool writeFails;
    } cases[] = {
        {"the autosave's write succeeds", false, false},
        {"the autosave's write fails", false, true},
        {"the user's save is written", true, false},
        {"the user's save fails", true, true},
    };
    for (const auto& example : cases) {
        SCOPED_TRACE(example.situation);
        const std::string text = std::string("Stand: ") + example.situation;
        const std::string before = stored(weekly).notes;
        pane->setDraft(text);
        // hold() keeps syncs from finishing, and failNextSync makes the held one fail once it is
        // released. All cases share one pane and library, so each starts from the notes the
        // previous case left.
        disk.hold();
        if (example.writeFails) disk.failNextSync();
        if (example.byHand) {
            pane->save();
            EXPECT_FALSE(pane->canSave()) << "no second save while the first is under way";
        } else {
            harness.main.advance(60s);
        }
        EXPECT_EQ(stored(weekly).notes, text) << "the entry holds the notes in the same turn";
        EXPECT_TRUE(model->drafts().noteDrafts().empty());
        EXPECT_EQ(pane->saveStatusText(), "") << "not saved before the disk has it";
        EXPECT_EQ(onDisk().meeting(weekly)->notes, before) << "the disk took nothing yet";
        disk.release();

        if (!example.writeFails) {
            ASSERT_TRUE(written());
            EXPECT_EQ(onDisk().meeting(weekly)->notes, text);
            EXPECT_EQ(pane->saveStatusText(),
                      example.byHand ? MeetingDetail::savedByUser : MeetingDetail::savedAutomatically);
            EXPECT_FALSE(pane->canSave());
            continue;
        }
        // A failed write puts the earlier notes back in the entry and the text back into the
        // drafts, as after a save that fails at once.
        ASSERT_TRUE(harness.runUntil([this] { return model->errorMessage().has_value(); }));
        EXPECT_THAT(*model->errorMessage(), ::testing::StartsWith("Die Datei „"));
        // Waits for the writer to finish before the file is read.
        ASSERT_TRUE(written());
        EXPECT_EQ(pane->draft(), text);
        EXPECT_EQ(model->drafts().noteDrafts().at(weekly), text);
        EXPECT_EQ(pane->saveStatusText(), pending);
        EXPECT_TRUE(pane->canSave());
        EXPECT_EQ(stored(weekly).notes, before);
        EXPECT_EQ(onDisk().meeting(weekly)->notes, before);
        model->clearErrorMessage();
        // A save by hand with the disk free stores the text, so the next case starts from it.
        pane->save();
        ASSERT_TRUE(written());
        EXPECT_EQ(onDisk().meeting(weekly)->notes, text);
        EXPECT_EQ(pane->saveStatusText(), MeetingDetail::savedByUser);
    }
}

// Typing on while the disk still holds a save: the text typed meanwhile stays unsaved, and the
// earlier save's answer does not call it saved.
TEST_F(MeetingDetailPane, AnEditWhileTheSaveIsUnderWayIsNotCalledSaved) {
    pane->setDraft("Erster Teil");
    disk.hold();
    pane->save();
    // The save in flight carries only the first text, and canSave stays false until it answers.
    pane->setDraft("Erster Teil, zweiter Teil");
    EXPECT_FALSE(pane->canSave());
    disk.release();
    ASSERT_TRUE(written());

    EXPECT_EQ(onDisk().meeting(weekly)->notes, "Erster Teil");
    // The status stays pending because the draft now differs from what was written.
    EXPECT_EQ(pane->saveStatusText(), pending);
    EXPECT_TRUE(pane->canSave());
    // Typing the stored text back leaves nothing to show.
    pane->setDraft("Erster Teil");
    EXPECT_EQ(pane->saveStatusText(), "");
}

TEST_F(MeetingDetailPane, AnUnsavedDraftComesBackWithTheMeetingAndTheTabCarriesOver) {
    pane->setDraft("Halb fertig");
    pane->setActiveTab("Transkript");
    // Closing the pane keeps the unsaved draft in the model, keyed by meeting.
    pane.reset();

    // The tab comes from the fixture's shared `tab`, while the draft and the status belong to each
    // meeting.
    const auto other = open(review);
    EXPECT_EQ(other->activeTab(), "Transkript");
    EXPECT_EQ(other->draft(), "");
    EXPECT_EQ(other->saveStatusText(), "");

    pane = open(weekly);
    EXPECT_EQ(pane->draft(), "Halb fertig");
    EXPECT_EQ(pane->saveStatusText(), pending);
}

TEST_F(MeetingDetailPane, ExportsWhatTheChosenTabShows) {
    using Content = MeetingExport::Content;
    const struct {
        const char* tab;
        Content content;
        bool notes;
        bool summary;
    } cases[] = {
        {"Notizen", Content::all, true, false},
        {"Transkript", Content::transcript, false, false},
        {"Zusammenfassung", Content::summary, false, true},
        {"Irgendwas", Content::all, false, true},
    };
    // An unknown tab exports everything, like the notes tab, yet shows the summary instead of the
    // notes.
    for (const auto& each : cases) {
        pane->setActiveTab(each.tab);
        EXPECT_EQ(MeetingDetail::exportContent(each.tab), each.content) << each.tab;
        EXPECT_EQ(pane->showsNotes(), each.notes) << each.tab;
        EXPECT_EQ(pane->showsSummary(), each.summary) << each.tab;
    }

    // The text export while the transcript shows: a file with the transcript and no summary.
    pane->setActiveTab("Transkript");
    harness.dialogs.exportPath = harness.temp / "export.txt";
    // The action asks the dialogs for a path once, as plain text, and writes the export there.
    pane->perform({.title = "Als Text exportieren …", .action = MeetingActions::Action::exportText});
    ASSERT_EQ(harness.dialogs.exportQuestions.size(), 1u);
    EXPECT_TRUE(harness.dialogs.exportQuestions[0].plain);
    const std::string text = fileContent(harness.temp / "export.txt");
    EXPECT_NE(text.find("Transkript"), std::string::npos) << text;
    EXPECT_EQ(text.find("Zusammenfassung"), std::string::npos) << text;
}

TEST_F(MeetingDetailPane, PinAndProjectAreStoredInTheLibrary) {
    EXPECT_EQ(pane->header().pinHelp(), "Anheften");
    pane->togglePin();
    ASSERT_TRUE(written());
    EXPECT_TRUE(onDisk().meeting(weekly)->pinned);
    EXPECT_EQ(pane->header().pinHelp(), "Loslösen");

    const auto menu = pane->menu();
    // The second menu entry is the project submenu: first no project, then the library's one
    // project.
    const auto& assign = menu.at(1);
    ASSERT_EQ(assign.submenu.size(), 2u);
    pane->perform(assign.submenu[1]);
    ASSERT_TRUE(written());
    EXPECT_EQ(onDisk().meeting(weekly)->projectID, project.id);
    EXPECT_EQ(pane->header().project, "Kunden");
    pane->perform(assign.submenu[0]);
    ASSERT_TRUE(written());
    EXPECT_EQ(onDisk().meeting(weekly)->projectID, std::nullopt);
    EXPECT_EQ(pane->header().project, std::nullopt);

    // The first entry opens the rename sheet; renameClosed hides it again.
    pane->perform(menu.at(0));
    EXPECT_TRUE(pane->showRename());
    pane->renameClosed();
    EXPECT_FALSE(pane->showRename());
}

TEST_F(MeetingDetailPane, TheReprocessingQuestionNamesTheRecogniserAndItsTerms) {
    const std::string tail =
        " bevorzugte Begriffe. Der bisherige Transkriptstand mit Korrekturen und Zusammenfassung wird als Version "
        "gesichert. Neue Erkennungsergebnisse können abweichen; Sprecherbenennungen müssen danach erneut geprüft "
        "werden. Das Audio bleibt unverändert.";
    // With the default speech settings the count of terms is 0.
    EXPECT_EQ(pane->reprocessConfirmation(),
              (MeetingConfirmation{"Gespeichertes Audio erneut verarbeiten?", "Verwendet: Nemotron 3.5 ASR, 0" + tail,
                                   "Erneut verarbeiten", false}));

    model->inference().saveSpeechConfiguration({SpeechModel::nemotron, "de-DE", {"Varnelo", "Acme"}, 2.0f});
    MeetingMetadata details = pane->metadata();
    // Unsaved terms count; a repeat in other letter case does not.
    details.transcriptionPhrases = std::vector<std::string>{"acme", " Nordwerk ", ""};
    pane->setMetadata(details);
    EXPECT_EQ(pane->reprocessConfirmation().message, "Verwendet: Nemotron 3.5 ASR, 3" + tail);

    // Terms the merge refuses count as none; the recogniser without terms gets none at all.
    details.transcriptionPhrases = std::vector<std::string>(101, "zu viele");
    pane->setMetadata(details);
    EXPECT_EQ(pane->reprocessConfirmation().message, "Verwendet: Nemotron 3.5 ASR, 0" + tail);
    model->inference().saveSpeechConfiguration({SpeechModel::parakeet, "auto", {"Varnelo"}, 2.0f});
    details.transcriptionPhrases = std::vector<std::string>{"Nordwerk"};
    pane->setMetadata(details);
    // Parakeet gets no terms, so saved and unsaved terms together still give 0.
    EXPECT_EQ(pane->reprocessConfirmation().message, "Verwendet: Parakeet TDT v3, 0" + tail);
}

TEST_F(MeetingDetailPane, CancellingAConfirmationChangesNothingOnDisk) {
    const auto before = dataFolder();
    const auto library = fileContent(harness.dataFolder() / "library.json");
    const struct {
        const char* name;
        // Each case holds the member that opens its question and the flag that shows it open, both
        // called through member pointers on the one pane.
        void (MeetingDetail::*ask)();
        bool (MeetingDetail::*flag)() const;
        MeetingConfirmation question;
    } cases[] = {
        {"reprocess", &MeetingDetail::askReprocess, &MeetingDetail::reprocessConfirm,
         pane->reprocessConfirmation()},
        {"audio", &MeetingDetail::askTrashAudio, &MeetingDetail::deleteAudioConfirm,
         {"Nur das Audio entfernen?",
          "Alle vollständigen Tonspuren und Audioabschnitte werden in den Papierkorb verschoben. Transkript, Notizen und "
          "bisherige Versionen bleiben. Eine erneute Spracherkennung ist danach nicht mehr möglich. Noch nicht erkannte "
          "Inhalte gehen mit dem Audio verloren.",
          "Audio in den Papierkorb", true}},
        {"meeting", &MeetingDetail::askTrashMeeting, &MeetingDetail::deleteConfirm,
         {"Meeting in den Papierkorb verschieben?",
          "Die Aufnahme und Notizen werden aus deiner Bibliothek entfernt. Die Dateien bleiben zunächst im Papierkorb.",
          "In den Papierkorb", true}},
    };
    for (const auto& each : cases) {
        questions.asked.clear();
        ((*pane).*each.ask)();
        EXPECT_TRUE(((*pane).*each.flag)()) << each.name;
        // Asking again while the question is open asks nothing more.
        ((*pane).*each.ask)();
        ASSERT_EQ(questions.asked, std::vector<MeetingConfirmation>{each.question}) << each.name;
        // Declines the open question; the true result shows that one was waiting.
        ASSERT_TRUE(questions.answer(false));
        EXPECT_FALSE(((*pane).*each.flag)()) << each.name;
        EXPECT_FALSE(model->recording().isBusy());
    }
    // Runs queued work, so any write a declined question could have started lands before the
    // folder tree and the library file are compared.
    harness.main.runUntilIdle();
    EXPECT_EQ(dataFolder(), before);
    EXPECT_EQ(fileContent(harness.dataFolder() / "library.json"), library);
    EXPECT_EQ(model->errorMessage(), std::nullopt);
}

TEST_F(MeetingDetailPane, ConfirmedTrashActionsRemoveTheAudioAndThenTheMeeting) {
    // With `confirmed` set, the scripted questions answer yes, and the test checks the results
    // right after each ask.
    questions.confirmed = true;
    pane->askTrashAudio();
    EXPECT_EQ(model->errorMessage(), std::nullopt);
    EXPECT_FALSE(model->audio().hasAudio(weekly));
    EXPECT_FALSE(pane->canShowFullAudio());
    EXPECT_FALSE(pane->canReprocess());
    EXPECT_EQ(stored(weekly).notes, "Agenda");

    pane->askTrashMeeting();
    EXPECT_EQ(model->errorMessage(), std::nullopt);
    // Trashing the meeting removes both its library entry and its folder.
    EXPECT_EQ(model->libraryState().meeting(weekly), nullptr);
    EXPECT_FALSE(std::filesystem::exists(seed.folder(weekly)));
    // The pane still knows what it showed until the workspace closes it.
    EXPECT_EQ(pane->meeting().id, weekly);
    EXPECT_FALSE(pane->deleteConfirm());
}

TEST_F(MeetingDetailPane, AnAnswerAfterThePaneClosedDoesNothing) {
    pane->askTrashMeeting();
    pane.reset();
    // The answer arrives after the pane is gone, and the meeting stays in the library.
    ASSERT_TRUE(questions.answer(true));
    EXPECT_NE(model->libraryState().meeting(weekly), nullptr);
}

}  // namespace
}  // namespace varnelo::test
