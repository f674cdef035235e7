/*
 * Drives the meeting detail view through ShownMeeting, which seeds a library, builds the view
 * model and shows one meeting at a time, and through RecordingSteps, which starts and answers fake
 * recordings. The tests check the header's texts, which menu items and audio buttons are enabled
 * in each state, and how notes and details travel from the editors to library.json. That happens
 * through the autosave, due 60 seconds after an edit on the harness's main queue, or through an
 * explicit save. Further tests check that stored text comes back character for character, that
 * badges fit their area, and that failed or slow writes and cancelled confirmations leave the
 * files alone.
 */
#include "VarneloApp/ui/meeting/MeetingViewTesting.hpp"

#include "VarneloApp/viewmodel/recorder/RecordingSteps.hpp"

#include "VarneloApp/capture/AudioDeadlineError.hpp"
#include "VarneloApp/ui/parts/ExactTextEdit.hpp"
#include "VarneloApp/ui/parts/GrowingTextField.hpp"
#include "VarneloApp/ui/meeting/MeetingContentTabs.hpp"
#include "VarneloApp/ui/details/MeetingMetadataEditorView.hpp"
#include "VarneloApp/ui/meeting/MeetingRenameSheet.hpp"
#include "VarneloApp/ui/meeting/MeetingNotesView.hpp"
#include "VarneloApp/ui/parts/QuietPanel.hpp"
#include "VarneloApp/ui/details/RemovableBadge.hpp"
#include "VarneloApp/ui/newmeeting/RecordingControlsView.hpp"
#include "VarneloApp/ui/parts/StatusNotice.hpp"
#include "VarneloApp/ui/newmeeting/TrackMeter.hpp"
#include "VarneloApp/ui/details/VocabularyEditorView.hpp"
#include "VarneloApp/ui/workspace/WorkspaceSidebar.hpp"
#include "VarneloApp/ui/workspace/WorkspaceView.hpp"
#include "VarneloApp/ui/parts/WrappedTextLabel.hpp"
#include "MeetingCore/WorkScheduler.hpp"
#include "support/FileTree.hpp"
#include "support/SlowSyncFileSystem.hpp"

#include <gtest/gtest.h>

#include <QAbstractTextDocumentLayout>
#include <QAccessible>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTextBlock>
#include <QTest>
#include <QToolButton>

#include <chrono>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace varnelo::test {
namespace {

using namespace std::chrono_literals;

// Converts a label's text to a std::string so it can be compared with literals.
std::string textOf(const QLabel* label) { return label->text().toStdString(); }

// Three meetings cover a finished one with a project, an interrupted one, and one whose duration
// is out of range.
TEST(MeetingDetailView, TheHeaderReadsAsStoredAndNeverAsMarkup) {
    ShownMeeting shown;
    const Uuid interrupted = Uuid::random();
    const Uuid damaged = Uuid::random();
    MeetingEntry entry = SeededMeetings::entryOf(interrupted, MeetingEntry::interrupted, {});
    // The tags, the ampersand and the %1 must all come back literally in the header.
    entry.title = "<b>x</b> & %1";
    entry.createdAt = Date::fromUnixSeconds(1797270090);
    // 3725.9 s is 3600 + 120 + 5.9, shown as 01:02:05, so the fraction of a second is dropped.
    entry.duration = 3725.9;
    shown.seed.enter(entry);
    // The same entry is stored again under a new id, so both meetings share the creation time and
    // differ only in title, state and duration.
    entry.id = damaged;
    entry.title = "Beschädigt";
    entry.state = "completed";
    // With a duration of 1e20 seconds the info line ends after the state, with no duration part.
    entry.duration = 1e20;
    shown.seed.enter(entry);

    const struct {
        Uuid meeting;
        std::string title;
        std::string info;
        bool project;
    } cases[] = {
        {shown.finished, "Kundengespräch Müller & Partner", "14. Dez. 2026, 18:41   ·   Aufnahme beendet   ·   00:00:25", true},
        {interrupted, "<b>x</b> & %1", "14. Dez. 2026, 18:41   ·   Unterbrochen · Audio prüfen   ·   01:02:05", false},
        {damaged, "Beschädigt", "14. Dez. 2026, 18:41   ·   Aufnahme beendet", false},
    };
    for (const auto& each : cases) {
        shown.show(each.meeting);
        MeetingHeaderView& header = *shown.view->header();
        EXPECT_EQ(textOf(header.title()), each.title);
        // Plain-text format keeps the title's tags from being rendered as markup.
        EXPECT_EQ(header.title()->textFormat(), Qt::PlainText);
        EXPECT_EQ(textOf(header.info()), each.info);
        EXPECT_EQ(header.projectLine()->isVisible(), each.project) << each.title;
        EXPECT_EQ(header.pinButton()->toolTip(), QStringLiteral("Anheften"));
        if (each.project) {
            EXPECT_EQ(textOf(header.projectName()), "Kunden");
        }
    }

    // A meeting being recorded: its entry says so, and the controls replace the audio buttons.
    shown.harness.model().newMeeting().setConsentConfirmed(true);
    ASSERT_TRUE(RecordingSteps::start(shown.harness));
    RecordingSteps::answerPreviews(shown.harness);
    // value_or keeps a missing session id from throwing; the info check below would then fail
    // instead.
    shown.show(shown.harness.model().recording().activeSessionID().value_or(Uuid()));
    // Only the state phrase is searched for, since the rest of the line depends on the start time.
    EXPECT_NE(textOf(shown.view->header()->info()).find("Aufnahme läuft"), std::string::npos);
    EXPECT_TRUE(shown.view->recordingPanel()->isVisible());
    EXPECT_FALSE(shown.view->audioRow()->isVisible());
}

TEST(MeetingDetailView, PinAndProjectChangeTheLibraryAndTheHeaderFollows) {
    ShownMeeting shown;
    shown.show(shown.finished);
    QTest::mouseClick(shown.view->header()->pinButton(), Qt::LeftButton);
    shown.settle();
    // The library file is read back from disk, so the pin must have been written there and not
    // only set in the model.
    EXPECT_TRUE(LibrarySnapshot::read(shown.harness.dataFolder() / "library.json").meeting(shown.finished)->pinned);
    EXPECT_EQ(shown.view->header()->pinButton()->toolTip(), QStringLiteral("Loslösen"));

    QAction* assign = shown.menuAction("Projekt zuweisen");
    ASSERT_NE(assign, nullptr);
    ASSERT_NE(assign->menu(), nullptr);
    // Picking the submenu's first entry leaves the meeting with no project, as the checks on
    // header and model show.
    assign->menu()->actions().at(0)->trigger();
    shown.settle();
    EXPECT_FALSE(shown.view->header()->projectLine()->isVisible());
    EXPECT_EQ(shown.harness.model().libraryState().meeting(shown.finished)->projectID, std::nullopt);

    // "Umbenennen" opens the rename sheet once; saving there renames the header too.
    shown.menuAction("Umbenennen")->trigger();
    shown.settle();
    auto* sheet = qobject_cast<MeetingRenameSheet*>(shown.view->renameSheet());
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->titleField()->text(), QStringLiteral("Kundengespräch Müller & Partner"));
    // Triggering "Umbenennen" again keeps the same sheet open rather than adding a second one.
    shown.menuAction("Umbenennen")->trigger();
    shown.settle();
    EXPECT_EQ(shown.view->renameSheet(), sheet);
    sheet->titleField()->selectAll();
    // The spaces around the title are trimmed on saving, and the markup is kept as text.
    QTest::keyClicks(sheet->titleField(), "  Angebot <i>Mueller</i> & %1  ");
    QTest::mouseClick(sheet->saveButton(), Qt::LeftButton);
    shown.settle();
    EXPECT_EQ(textOf(shown.view->header()->title()), "Angebot <i>Mueller</i> & %1");
    // After saving, the sheet is gone and the view's state no longer asks for it.
    EXPECT_EQ(shown.view->renameSheet(), nullptr);
    EXPECT_FALSE(shown.view->state().showRename());
}

TEST(MeetingDetailView, EditedDetailsWaitForTheAutosaveLikeNotes) {
    ShownMeeting shown;
    shown.show(shown.finished);
    MeetingNotesView* notes = shown.view->notes();
    ASSERT_NE(notes, nullptr);
    ASSERT_NE(notes->detailsEditor(), nullptr);
    MeetingMetadata details = notes->detailsEditor()->metadata();
    details.participants.push_back("Anna Nowak");
    // The signal is emitted directly, so this test covers the path from editor to autosave without
    // typing.
    Q_EMIT notes->detailsEditor()->metadataEdited(details);
    shown.settle();
    EXPECT_EQ(textOf(notes->saveStatus()), MeetingDetail::pendingSave);
    EXPECT_TRUE(notes->saveButton()->isEnabled());
    // 60 seconds on the main queue starts the autosave; runUntil waits until the library write has
    // finished.
    shown.harness.main.advance(60s);
    ASSERT_TRUE(shown.harness.runUntil([&] { return !shown.harness.model().isWritingLibrary(); }));
    shown.settle();
    EXPECT_EQ(textOf(notes->saveStatus()), MeetingDetail::savedAutomatically);
    EXPECT_EQ(notes->detailsEditor()->metadata().participants, std::vector<std::string>{"Anna Nowak"});
    EXPECT_EQ(LibrarySnapshot::read(shown.harness.dataFolder() / "library.json").meeting(shown.finished)->metadata->participants,
              std::vector<std::string>{"Anna Nowak"});
}

// Four idle meetings and then a running recording check every menu item and both audio buttons
// against their conditions.
TEST(MeetingDetailView, EveryMenuItemAndAudioButtonIsEnabledExactlyUnderItsConditions) {
    ShownMeeting shown;
    const Uuid removed = Uuid::random();
    const Uuid failing = Uuid::random();
    const Uuid silent = Uuid::random();
    const auto removedChunks = shown.seed.record(removed, {AudioSource::microphone}, 10);
    shown.seed.enter(SeededMeetings::entryOf(removed, MeetingEntry::completed, removedChunks));
    const auto failingChunks = shown.seed.record(failing, {AudioSource::microphone}, 10);
    // Each chunk of the failing meeting is queued as a job, and the loop claims and fails every
    // job, so the meeting still has its audio but only failed jobs.
    WorkScheduler::enqueue(failingChunks, shown.seed.database, true);
    while (const auto lease = shown.seed.database.claimNext(Date::now(), 600)) {
        shown.seed.database.fail(*lease, "Modell fehlt", Date::now());
    }
    shown.seed.enter(SeededMeetings::entryOf(failing, MeetingEntry::completed, failingChunks));
    shown.seed.enter(SeededMeetings::entryOf(silent, MeetingEntry::interrupted, {}));
    // Only the audio of removed goes to the trash; its entry stays in the library.
    shown.harness.make().audio().trashAudioOnly(removed);
    // The preparation must leave no error behind, or the states below would not be the intended
    // ones.
    ASSERT_EQ(shown.harness.model().errorMessage(), std::nullopt);

    const std::vector<std::string> everything{"Umbenennen", "Projekt zuweisen >", "Als Markdown exportieren …",
                                              "Als Text exportieren …", "Im Dateimanager zeigen", "Nur Audio entfernen …",
                                              "—", "In den Papierkorb …"};
    std::vector<std::string> withoutAudio = everything;
    // The parenthesised forms are what shown.menu() is expected to list for the items that must be
    // unavailable.
    withoutAudio[5] = "(Nur Audio entfernen …)";
    std::vector<std::string> nothingRemovable = withoutAudio;
    nothingRemovable[7] = "(In den Papierkorb …)";
    const struct {
        const char* name;
        Uuid meeting;
        std::vector<std::string> menu;
        bool fullAudio;
        bool reprocess;
    } idle[] = {
        {"finished", shown.finished, everything, true, true},
        {"failed jobs", failing, everything, true, true},
        {"audio removed", removed, withoutAudio, false, false},
        {"no audio", silent, withoutAudio, false, false},
    };
    for (const auto& each : idle) {
        shown.show(each.meeting);
        EXPECT_EQ(shown.menu(), each.menu) << each.name;
        EXPECT_EQ(shown.view->fullAudioButton()->isEnabled(), each.fullAudio) << each.name;
        EXPECT_EQ(shown.view->reprocessButton()->isEnabled(), each.reprocess) << each.name;
    }

    // While another meeting records, nothing may be processed again; the recording's own
    // meeting offers neither trash item.
    shown.harness.model().newMeeting().setConsentConfirmed(true);
    ASSERT_TRUE(RecordingSteps::start(shown.harness));
    RecordingSteps::answerPreviews(shown.harness);
    shown.show(shown.finished);
    EXPECT_EQ(shown.menu(), everything);
    EXPECT_TRUE(shown.view->fullAudioButton()->isEnabled());
    // While another meeting records, nothing may be processed again, though full audio still
    // plays.
    EXPECT_FALSE(shown.view->reprocessButton()->isEnabled());
    shown.show(*shown.harness.model().recording().activeSessionID());
    // The meeting being recorded offers neither of the two trash items.
    EXPECT_EQ(shown.menu(), nothingRemovable);
}

TEST(MeetingDetailView, NotesAreSavedByTheAutosaveOrAtOnceWithCtrlS) {
    ShownMeeting shown;
    shown.show(shown.finished);
    MeetingNotesView* notes = shown.view->notes();
    ASSERT_NE(notes, nullptr);
    EXPECT_EQ(notes->editor()->toPlainText(), QStringLiteral("Angebot bis Freitag"));
    EXPECT_FALSE(notes->saveButton()->isEnabled());
    // Reads library.json afresh at each call, so it shows what has actually been written.
    const auto onDisk = [&] {
        return LibrarySnapshot::read(shown.harness.dataFolder() / "library.json").meeting(shown.finished)->notes;
    };

    notes->editor()->moveCursor(QTextCursor::End);
    QTest::keyClicks(notes->editor(), " und Termin");
    shown.settle();
    EXPECT_EQ(textOf(notes->saveStatus()), MeetingDetail::pendingSave);
    EXPECT_TRUE(notes->saveButton()->isEnabled());
    // At 59 seconds nothing is written yet; one more second reaches the 60 and starts the
    // autosave.
    shown.harness.main.advance(59s);
    EXPECT_EQ(onDisk(), "Angebot bis Freitag");
    shown.harness.main.advance(1s);
    // The autosave writes on the library's own queue.
    ASSERT_TRUE(shown.harness.runUntil([&] { return !shown.harness.model().isWritingLibrary(); }));
    shown.settle();
    EXPECT_EQ(onDisk(), "Angebot bis Freitag und Termin");
    EXPECT_EQ(textOf(notes->saveStatus()), MeetingDetail::savedAutomatically);
    EXPECT_FALSE(notes->saveButton()->isEnabled());

    QTest::keyClicks(notes->editor(), "en");
    // Ctrl+S works only in the active window, so the test activates it and waits before pressing
    // the shortcut.
    shown.view->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(shown.view.get()));
    QTest::keyClick(notes->editor(), Qt::Key_S, Qt::ControlModifier);
    shown.settle();
    EXPECT_EQ(onDisk(), "Angebot bis Freitag und Terminen");
    EXPECT_EQ(textOf(notes->saveStatus()), MeetingDetail::savedByUser);
    EXPECT_FALSE(notes->saveButton()->isEnabled());
    // Nothing changed: Ctrl+S does nothing.
    const auto bytes = fileContent(shown.harness.dataFolder() / "library.json");
    QTest::keyClick(notes->editor(), Qt::Key_S, Qt::ControlModifier);
    shown.settle();
    EXPECT_EQ(fileContent(shown.harness.dataFolder() / "library.json"), bytes);
}

// How text reaches the notes: keys, an input method's commit (compose, emoji picker), the
// clipboard, or a screen reader's edit at the end.
enum class Entry { keys, inputMethod, paste, screenReader };

// Brings text into the editor by the chosen route, so the same notes can be built from a mix of
// keys, input-method commits, pastes and screen-reader inserts.
void enter(QTextEdit& editor, Entry entry, const QString& text) {
    switch (entry) {
        case Entry::keys:
            for (const QChar character : text) {
                // A newline is sent as a Return key press, as a user would type it.
                if (character == u'\n') QTest::keyClick(&editor, Qt::Key_Return);
                else QTest::keyClicks(&editor, QString(character));
            }
            return;
        case Entry::inputMethod: {
            // A commit inserts its whole string at once, as an input method does after composing
            // or picking an emoji.
            QInputMethodEvent commit;
            commit.setCommitString(text);
            QApplication::sendEvent(&editor, &commit);
            return;
        }
        case Entry::paste:
            // The clipboard is filled first and Ctrl+V pastes it, so the editor's own paste
            // handling is used.
            QApplication::clipboard()->setText(text);
            QTest::keyClick(&editor, Qt::Key_V, Qt::ControlModifier);
            return;
        case Entry::screenReader: {
            QAccessibleInterface* field = QAccessible::queryAccessibleInterface(&editor);
            // Inserting at characterCount appends the text at the end, as a screen reader's edit
            // would.
            field->editableTextInterface()->insertText(field->textInterface()->characterCount(), text);
            return;
        }
    }
}

// Reads the stored notes from the file on disk, not from the model.
std::string notesOnDisk(ShownMeeting& shown, const Uuid& meeting) {
    return LibrarySnapshot::read(shown.harness.dataFolder() / "library.json").meeting(meeting)->notes;
}

// Nothing is pending, nothing would be saved, and quitting would ask nothing.
void expectNothingPending(ShownMeeting& shown) {
    MeetingNotesView* notes = shown.view->notes();
    EXPECT_EQ(textOf(notes->saveStatus()), "");
    EXPECT_FALSE(notes->saveButton()->isEnabled());
    bool proceeded = false;
    // With nothing pending, confirmUnsavedNotes must let the caller proceed without asking a
    // question.
    shown.harness.model().confirmUnsavedNotes([&](bool proceed) { proceeded = proceed; });
    EXPECT_TRUE(proceeded);
    EXPECT_EQ(shown.harness.dialogs.unsavedDetailsQuestions, 0);
}

// The notes are built from pieces full of separators, control characters and emoji, entered by
// every route, and must survive editing, saving, reloading and copying unchanged.
TEST(MeetingDetailView, NotesAreStoredExactlyAsTypedAndComeBackSoAfterARestart) {
    ShownMeeting shown;
    shown.show(shown.finished);
    ExactTextEdit* editor = shown.view->notes()->editor();
    QAccessibleInterface* field = QAccessible::queryAccessibleInterface(editor);
    EXPECT_EQ(field->role(), QAccessible::EditableText);
    EXPECT_EQ(field->text(QAccessible::Name), QStringLiteral("Meeting-Notizen"));
    // The seeded notes are cleared by key presses, so the test starts from an empty editor.
    editor->setFocus();
    editor->selectAll();
    QTest::keyClick(editor, Qt::Key_Delete);
    const struct {
        Entry entry;
        const char* text;
    } typed[] = {
        {Entry::keys, "Budget 5"},
        {Entry::inputMethod, "\u00A0000 € \u2013 fix"},
        {Entry::keys, "\nListe:\n"},
        {Entry::paste, "Tab\there\u2029Absatz\u0085NEL\vVT\fFF\r\nCRLF\rCR\u2028LS\u0001\u001B\u007F\uFDD0."},
        {Entry::inputMethod, "😀 👩‍💻 🇩🇪"},
        {Entry::paste, "\u00A0\u2029"},
        {Entry::screenReader, "vorgelesen\u00A0\u2013 ok\t"},
        {Entry::keys, "Ende\n"},
    };
    // The expectation is the concatenated UTF-8 of all pieces, so every separator and control
    // character must be kept exactly.
    std::string expected;
    for (const auto& piece : typed) {
        enter(*editor, piece.entry, QString::fromUtf8(piece.text));
        expected += piece.text;
    }
    shown.settle();
    // exactText is compared rather than toPlainText, which would not keep the separators as
    // entered.
    EXPECT_EQ(editor->exactText().toStdString(), expected);

    // Every paragraph, typed or pasted, has the notes' line spacing, and the layout keeps it.
    const QTextDocument& document = *editor->document();
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        EXPECT_EQ(block.blockFormat().lineHeightType(), QTextBlockFormat::LineDistanceHeight) << block.blockNumber();
        EXPECT_EQ(block.blockFormat().lineHeight(), MeetingNotesView::lineSpacing) << block.blockNumber();
    }
    const QRectF first = document.documentLayout()->blockBoundingRect(document.begin());
    const QRectF second = document.documentLayout()->blockBoundingRect(document.begin().next());
    // The gap between the first two paragraphs must be at least the font's line spacing plus the
    // notes' extra spacing, less one for rounding.
    EXPECT_GE(second.top() - first.top(), QFontMetricsF(editor->font()).lineSpacing() + MeetingNotesView::lineSpacing - 1);

    QTest::mouseClick(shown.view->notes()->saveButton(), Qt::LeftButton);
    shown.settle();
    EXPECT_EQ(notesOnDisk(shown, shown.finished), expected);

    // A new run on the same folder shows them as stored and leaves them alone.
    shown.view.reset();
    shown.harness.release();
    shown.show(shown.finished);
    EXPECT_EQ(shown.view->notes()->editor()->exactText().toStdString(), expected);
    const std::string bytes = fileContent(shown.harness.dataFolder() / "library.json");
    // 61 seconds passes the autosave; unchanged bytes show that loading the notes made no edit.
    shown.harness.main.advance(61s);
    shown.settle();
    EXPECT_EQ(fileContent(shown.harness.dataFolder() / "library.json"), bytes);
    expectNothingPending(shown);

    // Copying hands on the same characters.
    shown.view->notes()->editor()->selectAll();
    shown.view->notes()->editor()->copy();
    EXPECT_EQ(QApplication::clipboard()->text().toStdString(), expected);
}

// Each stored string goes into both the notes and a custom field value of its own meeting; opening
// each one must leave library.json byte for byte the same.
TEST(MeetingDetailView, OpeningMeetingsNeverChangesTheirStoredNotesOrFieldValues) {
    ShownMeeting shown;
    const MeetingFieldDefinition customer{Uuid::random(), "Kunde"};
    shown.harness.seedLibrary([&](LibrarySnapshot& library) {
        library.customFields = std::vector<MeetingFieldDefinition>{customer};
    });
    const struct {
        const char* name;
        const char* notes;
    } stored[] = {
        {"no-break space", "Budget 5\u00A0000 €"},
        {"paragraph separator", "eins\u2029zwei"},
        {"line separator", "eins\u2028zwei"},
        {"next line", "eins\u0085zwei"},
        {"vertical tab and form feed", "a\vb\fc"},
        {"carriage returns", "a\r\nb\rc\r"},
        {"tab and control characters", "\tA\u0001\u001B\u007F"},
        {"the document's frame markers", "\uFDD0x\uFDD1"},
        {"emoji", "👩‍💻 🇩🇪 😀"},
        {"empty lines around", "\n\nMitte\n\n"},
    };
    std::vector<Uuid> meetings;
    for (const auto& each : stored) {
        // The same awkward text is used for notes and field value, so both editors are checked
        // against the same expectation.
        meetings.push_back(shown.enter([&](MeetingEntry& entry) {
            entry.notes = each.notes;
            entry.metadata = MeetingMetadata{};
            entry.metadata->fields = {{customer.id, customer.name, each.notes}};
        }));
    }
    // make() runs after all meetings are entered, so the file's bytes are taken from the loaded
    // library.
    shown.harness.make();
    const std::string bytes = fileContent(shown.harness.dataFolder() / "library.json");
    for (std::size_t index = 0; index < meetings.size(); ++index) {
        SCOPED_TRACE(stored[index].name);
        shown.show(meetings[index]);
        EXPECT_EQ(shown.view->notes()->editor()->exactText().toStdString(), stored[index].notes);
        // The field input must keep the stored value exactly, just as the notes editor does.
        EXPECT_EQ(shown.view->notes()->detailsEditor()->fieldInputs().at(0)->exactText().toStdString(), stored[index].notes);
        expectNothingPending(shown);
    }
    shown.harness.main.advance(61s);
    shown.settle();
    EXPECT_EQ(fileContent(shown.harness.dataFolder() / "library.json"), bytes);
}

// Badges of various names are shown at the narrowest and the widest detail column; each must be
// wholly inside an area exactly as tall as its rows.
TEST(MeetingDetailView, EveryParticipantBadgeIsWhollyInsideAnAreaAsTallAsItsRows) {
    ShownMeeting shown;
    const std::vector<std::string> ordinary{"Anna Nowak",   "Ben Schulz",  "Carla Müller-Lüdenscheidt", "Deniz Yılmaz",
                                            "Eva Kowalski", "Frank Osei", "Greta Lindqvist-Åberg"};
    const struct {
        const char* name;
        std::vector<std::string> participants;
        bool wraps;
        // The name too long for two lines, cut with an ellipsis.
        std::string cut;
    } cases[] = {
        {"one name", {ordinary[0]}, false, ""},
        {"three names", {ordinary.begin(), ordinary.begin() + 3}, true, ""},
        {"seven names", ordinary, true, ""},
        {"a name of 100 characters", {ordinary[0], hundredCharacterName, ordinary[1]}, true, ""},
        {"100 characters without a break", {ordinary[0], std::string(100, 'W')}, true, std::string(100, 'W')},
    };
    std::vector<Uuid> meetings;
    for (const auto& each : cases) {
        meetings.push_back(shown.enter([&](MeetingEntry& entry) {
            entry.metadata = MeetingMetadata{};
            entry.metadata->participants = each.participants;
        }));
    }
    // The detail column beside the widest sidebar in the smallest window, and on a wide screen.
    for (const int width : {WorkspaceView::smallestSize.width() - WorkspaceSidebar::largestWidth,
                            1920 - WorkspaceSidebar::smallestWidth}) {
        for (std::size_t index = 0; index < meetings.size(); ++index) {
            SCOPED_TRACE(std::string(cases[index].name) + " at " + std::to_string(width));
            shown.show(meetings[index]);
            shown.view->resize(width, 1000);
            shown.settle();
            MeetingMetadataEditorView* details = shown.view->notes()->detailsEditor();
            const std::vector<RemovableBadge*> badges = details->participantBadges();
            ASSERT_EQ(badges.size(), cases[index].participants.size());
            QWidget* area = badges.front()->parentWidget();
            int bottom = 0;
            std::set<int> rows;
            for (RemovableBadge* badge : badges) {
                SCOPED_TRACE(badge->text().toStdString());
                EXPECT_TRUE(badge->isVisible());
                EXPECT_TRUE(area->rect().contains(badge->geometry()));
                // A badge lower than its heightForWidth would have its bottom line cut off.
                EXPECT_GE(badge->height(), badge->heightForWidth(badge->width())) << "its bottom is cut";
                bottom = std::max(bottom, badge->geometry().bottom() + 1);
                rows.insert(badge->y());
                const auto* name = badge->findChild<WrappedTextLabel*>();
                // Only the 100 W's without a break are cut; the 100-character name with spaces
                // wraps fully on two lines.
                EXPECT_EQ(name->isCut(name->width()), badge->text().toStdString() == cases[index].cut);
                // A tooltip with the name appears exactly when the name is cut.
                EXPECT_EQ(name->toolTip().contains(badge->text()), name->isCut(name->width()));
                EXPECT_EQ(name->accessibleName(), badge->text());
            }
            EXPECT_EQ(area->height(), bottom);
            // The number of distinct badge tops tells whether the badges wrapped.
            EXPECT_EQ(rows.size() > 1, cases[index].wraps);
            // Nothing below covers the area's last row.
            EXPECT_LE(area->mapTo(details, QPoint(0, area->height())).y(), details->vocabulary()->y());
        }
    }
}

TEST(MeetingDetailView, AFailedSaveKeepsTheTextAndShowsTheError) {
    ShownMeeting shown;
    shown.show(shown.finished);
    MeetingNotesView* notes = shown.view->notes();
    notes->editor()->setPlainText(QStringLiteral("Nicht verlieren"));
    const auto file = shown.harness.dataFolder() / "library.json";
    std::filesystem::remove(file);
    // A directory at the library file's path makes the save fail.
    std::filesystem::create_directories(file / "blockiert");

    QTest::mouseClick(notes->saveButton(), Qt::LeftButton);
    shown.settle();
    EXPECT_EQ(notes->editor()->toPlainText(), QStringLiteral("Nicht verlieren"));
    // The status stays on "pending", since nothing reached the file.
    EXPECT_EQ(textOf(notes->saveStatus()), MeetingDetail::pendingSave);
    EXPECT_TRUE(shown.view->errorNotice()->isVisible());
    // The notice shows the model's own error message.
    EXPECT_EQ(shown.view->errorNotice()->text().toStdString(), shown.harness.model().errorMessage().value_or(""));
    EXPECT_FALSE(shown.view->errorNotice()->text().isEmpty());

    // Switching tabs and back keeps what was typed.
    shown.view->tabs()->picked(QStringLiteral("Transkript"));
    shown.settle();
    EXPECT_EQ(shown.view->notes(), nullptr);
    EXPECT_EQ(shown.tab, "Transkript");
    shown.view->tabs()->picked(QStringLiteral("Notizen"));
    shown.settle();
    ASSERT_NE(shown.view->notes(), nullptr);
    EXPECT_EQ(shown.view->notes()->editor()->toPlainText(), QStringLiteral("Nicht verlieren"));
}

// The disk hangs while "Speichern" stores the notes: the window goes on, the button takes no
// second save until the notes are in the file, and only then says "Gespeichert".
TEST(MeetingDetailView, SpeichernWaitsForTheDiskWithoutTakingASecondSave) {
    // Declared before shown, so the disk outlives the harness, which keeps a pointer to it.
    SlowSyncFileSystem disk;
    ShownMeeting shown;
    // Set before the meeting is shown, so every library write goes through the slow disk.
    shown.harness.libraryFiles = &disk;
    shown.show(shown.finished);
    MeetingNotesView* notes = shown.view->notes();
    notes->editor()->setPlainText(QStringLiteral("Angebot bis Montag"));
    test::settle(shown.harness.main);
    // From here on, writes wait until release().
    disk.hold();

    QTest::mouseClick(notes->saveButton(), Qt::LeftButton);
    test::settle(shown.harness.main);
    EXPECT_FALSE(notes->saveButton()->isEnabled());
    // While the write waits, the status is empty, and the file still holds the old notes.
    EXPECT_EQ(textOf(notes->saveStatus()), "");
    EXPECT_EQ(notesOnDisk(shown, shown.finished), "Angebot bis Freitag");
    // Typing on meanwhile still takes no second save.
    notes->editor()->moveCursor(QTextCursor::End);
    QTest::keyClicks(notes->editor(), " morgens");
    test::settle(shown.harness.main);
    EXPECT_FALSE(notes->saveButton()->isEnabled());
    // Typing meanwhile marks the notes pending but does not re-enable the button.
    EXPECT_EQ(textOf(notes->saveStatus()), MeetingDetail::pendingSave);

    disk.release();
    shown.settle();
    EXPECT_EQ(notesOnDisk(shown, shown.finished), "Angebot bis Montag");
    // Once the first write lands, the button enables for the text typed in the meantime.
    EXPECT_TRUE(notes->saveButton()->isEnabled());
    QTest::mouseClick(notes->saveButton(), Qt::LeftButton);
    shown.settle();
    EXPECT_EQ(notesOnDisk(shown, shown.finished), "Angebot bis Montag morgens");
    EXPECT_EQ(textOf(notes->saveStatus()), MeetingDetail::savedByUser);
    EXPECT_FALSE(notes->saveButton()->isEnabled());
}

TEST(MeetingDetailView, CancelledConfirmationsLeaveEverythingOnDisk) {
    ShownMeeting shown;
    shown.show(shown.finished);
    const auto meetings = fileTree(shown.harness.dataFolder() / "Meetings");
    const auto library = fileContent(shown.harness.dataFolder() / "library.json");
    // Every confirmation is answered no, so none of the three actions may touch the Meetings
    // folder or library.json.
    shown.questions.confirmed = false;

    QTest::mouseClick(shown.view->reprocessButton(), Qt::LeftButton);
    shown.menuAction("Nur Audio entfernen …")->trigger();
    shown.menuAction("In den Papierkorb …")->trigger();
    shown.settle();

    std::vector<std::string> titles;
    for (const MeetingConfirmation& question : shown.questions.asked) titles.push_back(question.title);
    EXPECT_EQ(titles, (std::vector<std::string>{"Gespeichertes Audio erneut verarbeiten?", "Nur das Audio entfernen?",
                                                "Meeting in den Papierkorb verschieben?"}));
    // The first question asked is the one the view's state builds for reprocessing.
    EXPECT_EQ(shown.questions.asked[0], shown.view->state().reprocessConfirmation());
    EXPECT_EQ(fileTree(shown.harness.dataFolder() / "Meetings"), meetings);
    EXPECT_EQ(fileContent(shown.harness.dataFolder() / "library.json"), library);
    EXPECT_TRUE(shown.view->fullAudioButton()->isEnabled());

    // Confirmed, the meeting goes to the trash.
    shown.questions.confirmed = true;
    shown.menuAction("In den Papierkorb …")->trigger();
    shown.settle();
    EXPECT_EQ(shown.harness.model().libraryState().meeting(shown.finished), nullptr);
}

// Follows the controls through recording, pause, mute, a stop that fails and the retry that
// finalises.
TEST(MeetingDetailView, RecordingControlsFollowARecordingThroughAFailedStopAndItsRetry) {
    ShownMeeting shown;
    const Uuid meeting = RecordingSteps::recording(shown.harness);
    RecordingSteps::answerPreviews(shown.harness);
    shown.show(meeting);
    RecordingControlsView& controls = *shown.view->recordingControls();
    FakeRecordingCapture& capture = *shown.harness.capture();
    capture.commit(AudioSource::microphone, 0, 10);
    capture.emit(CaptureEvent::level(AudioSource::microphone, 0.6));
    shown.settle();
    EXPECT_EQ(textOf(controls.title()), "Aufnahme läuft");
    // The one committed chunk shows as "1 Abschnitte gesichert".
    EXPECT_EQ(textOf(controls.chunks()), "1 Abschnitte gesichert");
    EXPECT_TRUE(controls.pauseButton()->isVisible());
    EXPECT_FALSE(controls.retryButton()->isVisible());
    EXPECT_FALSE(controls.preparingRow()->isVisible());

    QTest::mouseClick(controls.pauseButton(), Qt::LeftButton);
    shown.settle();
    EXPECT_EQ(textOf(controls.title()), "Aufnahme pausiert");
    EXPECT_EQ(controls.pauseButton()->text(), QStringLiteral("Fortsetzen"));
    QTest::mouseClick(controls.pauseButton(), Qt::LeftButton);
    shown.settle();
    QTest::mouseClick(controls.muteButton(), Qt::LeftButton);
    shown.settle();
    EXPECT_EQ(textOf(controls.title()), "Aufnahme läuft");
    EXPECT_EQ(controls.muteButton()->text(), QStringLiteral("Mikrofon an"));

    // The capture stops answering at once, so the stop stays pending until the explicit answer
    // below.
    capture.answerAtOnce = false;
    QTest::mouseClick(controls.stopButton(), Qt::LeftButton);
    shown.settle();
    // While the stop waits, the control row is disabled and progress is shown.
    EXPECT_FALSE(controls.controlRow()->isEnabled());
    EXPECT_TRUE(controls.progress()->isVisible());
    shown.harness.main.advance(5s);
    // Answering the stop with an AudioDeadlineError makes it fail; the panel stays, with its title
    // back to preparing and retry in place of stop.
    capture.answer(std::make_exception_ptr(AudioDeadlineError("Beenden wurde nicht bestätigt.")));
    shown.settle();
    EXPECT_TRUE(shown.view->recordingPanel()->isVisible());
    EXPECT_EQ(textOf(controls.title()), "Aufnahme vorbereiten");
    EXPECT_TRUE(controls.retryButton()->isVisible());
    EXPECT_FALSE(controls.stopButton()->isVisible());

    capture.answerAtOnce = true;
    QTest::mouseClick(controls.retryButton(), Qt::LeftButton);
    // The finalisation reads the chunks back on the view model's queues.
    ASSERT_TRUE(
        shown.harness.runUntil([&] { return !shown.harness.model().recording().activeSessionID().has_value(); }));
    shown.settle();
    EXPECT_FALSE(shown.view->recordingPanel()->isVisible());
    EXPECT_TRUE(shown.view->audioRow()->isVisible());
    EXPECT_TRUE(shown.view->fullAudioButton()->isEnabled());
}

TEST(MeetingDetailView, CancellingAStartThatIsStillPreparing) {
    ShownMeeting shown;
    auto& model = RecordingSteps::ready(shown.harness);
    // The captures do not answer at once, so the start stays in its preparing phase.
    shown.harness.capturesAnswerAtOnce = false;
    model.recording().start();
    shown.settle();
    RecordingSteps::answerPreviews(shown.harness);
    ASSERT_TRUE(model.recording().activeSessionID().has_value());
    shown.show(*model.recording().activeSessionID());
    RecordingControlsView& controls = *shown.view->recordingControls();
    EXPECT_EQ(textOf(controls.title()), "Aufnahme vorbereiten");
    ASSERT_TRUE(controls.preparingRow()->isVisible());
    EXPECT_TRUE(controls.cancelStartButton()->isEnabled());

    QTest::mouseClick(controls.cancelStartButton(), Qt::LeftButton);
    // The pending answers are delivered after the cancel, which must still win: no recording
    // starts, and previews stay suppressed.
    RecordingSteps::answerAll(shown.harness, *shown.harness.capture());
    shown.settle();
    EXPECT_TRUE(model.recording().previewSuppressed());
    EXPECT_FALSE(model.recording().isStarting());
    EXPECT_FALSE(model.recording().isRecording());
}

}  // namespace
}  // namespace varnelo::test
